#pragma once
// A label whose text is the directory path exactly (what assistive technology
// reads), drawn wrapped at a fixed width: at blanks and between path
// components where it can, anywhere where it must. Directory paths rarely
// hold a blank, and QLabel's word wrap needs one.
#include <QLabel>
#include <QStringList>

class PathLabel : public QLabel {
public:
    PathLabel(int wrap_length, QWidget* parent = nullptr);
    void set_path(const QString& path);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rewrap();

    int wrap_length_;
    QStringList lines_;
    QSize lines_size_;
};
