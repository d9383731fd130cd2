#pragma once
// Every modal dialog of the program goes through this seam, so that tests can
// answer them without a modal box blocking the test.
#include <QString>

class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen directory, or an empty text when the user cancelled.
    virtual QString choose_directory(QWidget* parent, const QString& title) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Qt's standard dialogs. The boxes show their texts as plain text, which may
// hold names from outside, and open no link.
class QtDialogs final : public Dialogs {
public:
    QString choose_directory(QWidget* parent, const QString& title) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
};
