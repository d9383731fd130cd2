#include "app/dialogs.hpp"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

namespace {

// The texts hold names from outside, which may look like markup: read as
// rich text, a name would show as a live link or as a heading with its tags
// gone. So every box shows its text as plain text and opens no link.
void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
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
