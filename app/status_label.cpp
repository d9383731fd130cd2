#include "app/status_label.hpp"

#include <QEvent>

#include "app/status_colour.hpp"

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {}

void StatusLabel::show_status(const QString& text, const QString& colour_name) {
    colour_name_ = colour_name;
    draw_in_readable_shade();
    setText(text);
}

void StatusLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) draw_in_readable_shade();
}

// The label draws no background of its own: the window's colour behind it is
// its palette's Window colour, inherited from the window.
void StatusLabel::draw_in_readable_shade() {
    if (colour_name_.isEmpty()) return;
    QPalette colours = palette();
    const QColor shade = status_colour::readable_shade(QColor(colour_name_), colours.color(QPalette::Window));
    // Setting the palette sends a PaletteChange of its own; it stops here.
    if (colours.color(QPalette::WindowText) == shade) return;
    colours.setColor(QPalette::WindowText, shade);
    setPalette(colours);
}
