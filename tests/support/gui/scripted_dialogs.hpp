#pragma once
// Answers the program's dialogs in tests and records what was shown.
#include <QString>
#include <deque>
#include <vector>

#include "app/dialogs.hpp"

struct ShownDialog {
    enum class Kind { choose_directory, warning, information, error };
    Kind kind;
    QString title;
    QString text;
    bool operator==(const ShownDialog&) const = default;
};

class ScriptedDialogs final : public Dialogs {
public:
    // Answers of the directory chooser, in order; an empty text is a cancel.
    std::deque<QString> directory_answers;
    std::vector<ShownDialog> shown;

    QString choose_directory(QWidget* parent, const QString& title) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
};
