/*
 * Searches the window's widgets anew on each call, so a result is the state at that moment; a
 * missing label throws, while no checked button gives an empty text.
 */
#include "window_state.hpp"

#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "app/status_label.hpp"

namespace {

// The label of that object name, of that class.
template <typename Label>
Label& label_named(const QWidget& window, const char* name) {
    // The cast gives null both when no label has the name and when the one found is of another
    // class, so both end in the throw.
    auto* label = dynamic_cast<Label*>(window.findChild<QLabel*>(QString::fromLatin1(name)));
    if (label == nullptr) throw std::runtime_error(std::string("the window has no ") + name);
    return *label;
}

}  // namespace

QString status_text(const QWidget& window) { return label_named<StatusLabel>(window, "status_label").text(); }

QString status_colour_name(const QWidget& window) {
    return label_named<StatusLabel>(window, "status_label").colour_name();
}

QString selected_path(const QWidget& window) { return label_named<QLabel>(window, "path_label").text(); }

QString selected_option(const QWidget& window) {
    // Covers buttons at any depth; the first checked one decides, and without the property it
    // gives an empty text too.
    for (const QRadioButton* radio : window.findChildren<QRadioButton*>())
        if (radio->isChecked()) return radio->property("option_value").toString();
    return QString();
}
