#include "app/dialogs.hpp"

#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextOption>

namespace {

// Qt's label wraps plain text at word boundaries only, and sets that mode
// again whenever it lays its text out anew, so a long name without blanks
// would run out of the box. This lets the text also break inside a word
// that does not fit, for the label's layout as it now stands.
void allow_breaks_inside_words(QLabel& label) {
    label.heightForWidth(label.width());  // the layout that would reset the mode
    for (QTextDocument* text : label.findChildren<QTextDocument*>()) {
        QTextOption option = text->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        text->setDefaultTextOption(option);
    }
}

// Keeps the breaks inside words for every paint of the label.
class BreaksInsideWords final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) allow_breaks_inside_words(*static_cast<QLabel*>(watched));
        return false;
    }
};

// Qt sizes its box when it is shown, and again whenever its layout changes,
// each time for text that breaks at word boundaries only. Its labels keep
// the height their text needs with breaks inside words as their minimum.
class LongNameBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        layout()->activate();  // the labels' widths in the box as Qt sized it
        for (QLabel* label : findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;  // the icon
            label->installEventFilter(new BreaksInsideWords(label));
            allow_breaks_inside_words(*label);
            label->setMinimumHeight(label->heightForWidth(label->width()));
        }
    }
};

// The texts hold names from outside, which may look like markup: read as
// rich text, a name would show as a live link or as a heading with its tags
// gone. So every box shows its text as plain text and opens no link.
void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    LongNameBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : box.findChildren<QLabel*>()) label->setOpenExternalLinks(false);
    box.exec();
}

}  // namespace

QString QtDialogs::choose_directory(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Warning, title, text);
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Information, title, text);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Critical, title, text);
}
