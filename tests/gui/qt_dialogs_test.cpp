// Qt's own boxes as the program opens them: texts holding names from outside
// are shown as they are, open nothing, and stay readable when long. Qt's
// own directory chooser: a path typed in it is the path chosen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <string>
#include <unistd.h>

#include "temp_dir.hpp"

#include "app/dialogs.hpp"

namespace {

using ShowBox = void (Dialogs::*)(QWidget*, const QString&, const QString&);

// Ties one method of Dialogs to the icon its box must carry, so that each test body can run
// unchanged for every kind.
struct BoxKind {
    const char* name;
    ShowBox show;
    QMessageBox::Icon icon;
};

// The names end up in the test names through the suite's name generator, so they must differ and
// hold only letters, digits and underscores.
const BoxKind kBoxKinds[] = {
    {"warning", &Dialogs::warning, QMessageBox::Warning},
    {"information", &Dialogs::information, QMessageBox::Information},
    {"error", &Dialogs::error, QMessageBox::Critical},
};

// GoogleTest finds this overload by the argument's type and prints the name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const BoxKind& kind, std::ostream* os) { *os << kind.name; }

// Shows the box of `kind` and, once it is open, hands it to `inspect`, then
// closes it with its button, so that the test never waits on a user.
void with_open_box(const BoxKind& kind, const QString& title, const QString& text,
                   const std::function<void(QMessageBox&)>& inspect) {
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    // The call that shows the box does not return until the box closes, so the inspection has to
    // run from a timer inside the box's own event loop. That is why the timer starts before the
    // call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The box is not up yet; the next tick looks again.
        if (modal == nullptr || !modal->isVisible()) return;
        // Stopped before `inspect` runs, so that events handled during the inspection cannot start
        // a second one.
        poll.stop();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            ADD_FAILURE() << "the open modal widget is no message box";
            // Whatever is open must still be closed, or the blocked call would hold up the whole
            // test program.
            modal->close();
            return;
        }
        opened = true;
        inspect(*box);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            ADD_FAILURE() << "the box has no OK button";
            box->done(0);
        }
    });
    poll.start();
    QtDialogs dialogs;
    (dialogs.*kind.show)(nullptr, title, text);
    // Also catches a call that returned without opening anything, in which case the timer never
    // reached `inspect`.
    EXPECT_TRUE(opened) << "no box was shown";
}

// The label that shows the box's text.
QLabel* text_label(QMessageBox& box, const QString& text) {
    // A box can hold labels without text, such as the one with its icon, so the first label that
    // has text is taken. Whether it is the right text is left to the caller; `text` only serves
    // the failure message.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) return label;
    }
    ADD_FAILURE() << "no label shows " << text.toStdString();
    return nullptr;
}

}  // namespace

// Catches every address that the program would hand to a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        // Qt calls the handler by the slot's name, so "open" must match the slot below, and the
        // class needs Q_OBJECT and the moc include at the end.
        for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handlers are registered for the whole process and would otherwise point to a destroyed
    // object.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

class QtDialogsBox : public ::testing::TestWithParam<BoxKind> {};

// In the first two texts the slashes of the address are written as the entity &#47;, so the text
// holds no slash, as a file name must not, and yet would become a full link if it were read as
// HTML.
const QString kMarkupTexts[] = {
    QStringLiteral("Wystąpił błąd podczas zmiany nazw: File exists: '<a href=https:&#47;&#47;example.org&#47;x>KLIKNIJ "
                   "TUTAJ' -> '<a href=https:&#47;&#47;example.org&#47;x>kliknij tutaj'"),
    QStringLiteral("<a href=https:&#47;&#47;example.org&#47;x>KLIKNIJ TUTAJ"),
    QStringLiteral("<H1>Raport</H1>.pdf"),
    QStringLiteral("<b>Zażółć</b> &amp; <i>gęślą</i><br>jaźń"),
};

TEST_P(QtDialogsBox, ShowsMarkupAsPlainTextAndOpensNoLink) {
    for (const QString& text : kMarkupTexts) {
        // A new catcher for each text, so that an opened address is blamed on the text that caused
        // it.
        UrlCatcher catcher;
        with_open_box(GetParam(), QStringLiteral("Błąd"), text, [&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), GetParam().icon);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Błąd"));
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            QLabel* label = text_label(box, text);
            // A failed ASSERT leaves only this lambda, so with_open_box still goes on to close the
            // box.
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), text);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_FALSE(label->openExternalLinks());
            EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
            EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
            // Where a link would stand: at the start of the text.
            const QPoint start = label->contentsRect().topLeft() + QPoint(8, label->fontMetrics().height() / 2);
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, start);
        });
        EXPECT_TRUE(catcher.opened.isEmpty()) << catcher.opened.value(0).toString().toStdString();
    }
}

// The size the label's text takes at the label's width, as the label lays it out.
QSizeF laid_out_text_size(QLabel& label) {
    label.grab();  // lays the text out as painted
    // A QLabel that lays its text out in a document has it among its children, and the document
    // knows its size. Otherwise the text is measured as plain text, with the label's own alignment
    // and wrapping.
    if (auto* text = label.findChild<QTextDocument*>()) return text->size();
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return label.fontMetrics().boundingRect(label.contentsRect(), flags, label.text()).size();
}

TEST_P(QtDialogsBox, ShowsALongNameWithoutBlanksWhole) {
    // The parts add up to 8 + 100 + 1 + 127 + 4 = 240 characters, with slashes as the only natural
    // places to break.
    const QString folders = QStringLiteral("/Muzyka/") + QString(100, QChar(u'ż')) + QStringLiteral("/") +
                            QString(127, QLatin1Char('x')) + QStringLiteral(".mp3");
    // Wide letters with no place to break at all, the harder case for the width.
    const QString letters = QString(240, QLatin1Char('W'));
    for (const QString& text : {folders, letters}) {
        ASSERT_GE(text.size(), 240);
        with_open_box(GetParam(), QStringLiteral("Błąd"), text, [&](QMessageBox& box) {
            QLabel* label = text_label(box, text);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), text);
            const QSizeF needed = laid_out_text_size(*label);
            // The laid out size can be fractional while the rectangle is in whole pixels, hence
            // the one pixel of tolerance here and for the height.
            EXPECT_LE(needed.width(), label->contentsRect().width() + 1);
            EXPECT_LE(needed.height(), label->contentsRect().height() + 1);
            EXPECT_LE(box.width(), box.screen()->availableGeometry().width());
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, QtDialogsBox, ::testing::ValuesIn(kBoxKinds),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The working directory for a test, and back.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path) {
        if (getcwd(before_, sizeof before_) == nullptr) before_[0] = '\0';
        changed_ = chdir(path.c_str()) == 0;
    }
    ~WorkingDirectory() {
        if (before_[0] != '\0' && chdir(before_) != 0) ADD_FAILURE() << "the working directory could not be restored";
    }
    bool changed() const { return changed_; }

private:
    char before_[4096];
    bool changed_;
};

struct TypedPathCase {
    const char* name;
    std::string typed;     // relative to the test's folder; a leading '/' makes it absolute there
    std::string expected;  // likewise
};

void PrintTo(const TypedPathCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

class DirectoryChooserTyped : public ::testing::TestWithParam<TypedPathCase> {};

// Qt's own chooser, opened as the program opens it, in the working
// directory "Muzyka"; the path is typed key by key as a user types it, the
// completion list is open, and Enter confirms it there.
TEST_P(DirectoryChooserTyped, ChoosesExactlyThePathTypedAndConfirmedWithEnter) {
    const TempDir dir;
    for (const char* folder : {"Muzyka", "Muzyka/Rock", "Muzyka/Rockowe", "Muzyka/Pop", "Muzyka/Rock/Stary"})
        dir.add_folder(folder);
    const WorkingDirectory in_music(dir.path_of("Muzyka"));
    ASSERT_TRUE(in_music.changed());
    const auto absolute = [&](const std::string& path) { return path[0] == '/' ? dir.path() + path : path; };
    const QString typed = QString::fromStdString(absolute(GetParam().typed));
    bool popup_open_at_enter = false;
    int typed_keys = 0;
    QTimer user;
    user.setInterval(10);  // the chooser loads its folders meanwhile, as while a user types
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr || !chooser->isVisible()) return;
        auto* text = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (text == nullptr) {
            ADD_FAILURE() << "the chooser has no text field";
            user.stop();
            chooser->reject();
            return;
        }
        QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : text;
        if (typed_keys < typed.size()) {
            QTest::keyClicks(keys, QString(typed[typed_keys++]));
            return;
        }
        user.stop();
        QCompleter* completer = text->completer();
        popup_open_at_enter = completer != nullptr && completer->popup()->isVisible();
        // Keys go to the open completion list, which hands Enter on.
        QTest::keyClick(popup_open_at_enter ? completer->popup() : keys, Qt::Key_Return);
        if (chooser->isVisible()) {
            ADD_FAILURE() << "Enter left the chooser open, its text " << text->text().toStdString();
            chooser->reject();
        }
    });
    user.start();
    QtDialogs dialogs;
    const QString chosen = dialogs.choose_directory(nullptr, QStringLiteral("Wybierz katalog z plikami"));
    EXPECT_TRUE(popup_open_at_enter) << "the completion list was not open";
    EXPECT_EQ(chosen.toStdString(), absolute(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    , DirectoryChooserTyped,
    ::testing::Values(TypedPathCase{"FullPathOfAFolderInTheShownOne", "/Muzyka/Rock", "/Muzyka/Rock"},
                      TypedPathCase{"FullPathTwoFoldersDown", "/Muzyka/Rock/Stary", "/Muzyka/Rock/Stary"},
                      TypedPathCase{"NameOfAFolderInTheShownOne", "Rock", "/Muzyka/Rock"}),
    [](const auto& info) { return std::string(info.param.name); });

#include "qt_dialogs_test.moc"
