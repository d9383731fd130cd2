#pragma once
// The text a widget draws, line by line, as its painting hands it to the
// paint engine: what reaches the screen, not what the widget holds.
#include <QStringList>

class QWidget;

// The widget painted once (without its children) onto a device that keeps
// the text items it is given: the items of one baseline joined left to
// right, the lines top to bottom.
QStringList drawn_text_lines(QWidget& widget);
