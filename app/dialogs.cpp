#include "app/dialogs.hpp"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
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

namespace {

// The typed text as a path: a leading "~" is the home folder, and a relative
// path is taken from the folder the chooser shows, as the chooser itself
// takes them.
QString typed_path(const QString& text, const QDir& shown) {
    QString path = text;
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/"))) path.replace(0, 1, QDir::homePath());
    return QDir::cleanPath(shown.absoluteFilePath(path));
}

// Qt's directory chooser, as getExistingDirectory() opens it, but a path
// typed and confirmed with Enter chooses exactly that path. While a path is
// typed, Qt's chooser selects in its list each folder the text names on the
// way (the root, then each folder down to the one typed); where its text
// field lacks the keyboard focus (the completion list open, a window never
// activated), it also writes those selected names over the typed text, and
// its choice comes from that selection: the root, or the folder above the
// one typed. Here the typed text stays as typed, and a text that names a
// folder is the choice.
class DirectoryChooser final : public QFileDialog {
public:
    DirectoryChooser(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        if (QLineEdit* text = typed_text()) keep_typed_text(*text);
    }

    // The chosen directory, or an empty text when the user cancelled.
    QString choose() {
        if (exec() != QDialog::Accepted) return {};
        return typed_choice_.isEmpty() ? selectedFiles().value(0) : typed_choice_;
    }

protected:
    void accept() override {
        const QLineEdit* text = typed_text();
        // ".." is the chooser's own way up; other texts it handles as before.
        if (text != nullptr && !text->text().isEmpty() && text->text() != QStringLiteral("..")) {
            const QString path = typed_path(text->text(), directory());
            if (QFileInfo(path).isDir()) {
                typed_choice_ = path;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    // The chooser's text field (a native chooser has none).
    QLineEdit* typed_text() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    // A user's edit is reported first as edited, then as changed; what the
    // chooser writes over it from the changes it makes on that change is
    // put back. Texts set otherwise (a folder clicked in the list, a
    // completion taken) stand.
    void keep_typed_text(QLineEdit& text) {
        QObject::connect(&text, &QLineEdit::textEdited, this, [this](const QString& edited) {
            guarded([&] {
                user_text_ = edited;
                in_user_edit_ = true;
            });
        });
        // Connected after the chooser's own handlers, so it runs after them.
        QObject::connect(&text, &QLineEdit::textChanged, this, [this, &text](const QString& now) {
            guarded([&] {
                if (!in_user_edit_) return;
                if (now == user_text_) {
                    in_user_edit_ = false;
                    return;
                }
                text.setText(user_text_);
            });
        });
    }

    // Qt carries no exception through its event loop. Where keeping the
    // typed text fails (memory), the chooser goes on as Qt's own.
    template <typename Handler>
    void guarded(Handler handler) {
        try {
            handler();
        } catch (...) {
            in_user_edit_ = false;
        }
    }

    QString typed_choice_;
    QString user_text_;
    bool in_user_edit_ = false;
};

}  // namespace

QString QtDialogs::choose_directory(QWidget* parent, const QString& title) {
    DirectoryChooser chooser(parent, title);
    return chooser.choose();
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
