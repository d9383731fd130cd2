/*
 * Stands in for the user: each dialog is appended to one list in the order shown, and the
 * directory chooser takes its answers from a queue.
 */
#include "scripted_dialogs.hpp"

QString ScriptedDialogs::choose_directory(QWidget*, const QString& title) {
    // Recorded before the queue is looked at, so a cancelled chooser is in the list too.
    shown.push_back({ShownDialog::Kind::choose_directory, title, QString()});
    if (directory_answers.empty()) return QString();
    QString answer = directory_answers.front();
    directory_answers.pop_front();
    return answer;
}

void ScriptedDialogs::warning(QWidget*, const QString& title, const QString& text) {
    shown.push_back({ShownDialog::Kind::warning, title, text});
}

void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text) {
    shown.push_back({ShownDialog::Kind::information, title, text});
}

void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    shown.push_back({ShownDialog::Kind::error, title, text});
}
