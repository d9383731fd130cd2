#pragma once
// A label that wraps its text at a fixed width anywhere, not only at blanks:
// directory paths rarely hold a blank, and QLabel's word wrap needs one.
#include <QLabel>

class PathLabel : public QLabel {
public:
    PathLabel(int wrap_length, QWidget* parent = nullptr);
    void set_path(const QString& path);
    QString path() const { return path_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rewrap();

    int wrap_length_;
    QString path_;
};
