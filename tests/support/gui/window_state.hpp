#pragma once
// What the window shows, read from its widgets by their object names, as a
// user or assistive technology reads it: the status line and its colour, the
// chosen path and the checked option.
#include <QString>

class QWidget;

// The status line's text and the name of the colour it is drawn in
// ("blue", "green", "orange", "red").
QString status_text(const QWidget& window);
QString status_colour_name(const QWidget& window);
// The path the path label shows; empty before a directory is chosen.
QString selected_path(const QWidget& window);
// The option value of the checked radio button; empty when none is checked.
QString selected_option(const QWidget& window);
