#pragma once
// The status line: a text in one of the named colours "blue", "green",
// "orange" or "red", drawn in a shade of it that reads on the label's
// background, also after the palette changes.
#include <QLabel>

class StatusLabel : public QLabel {
public:
    explicit StatusLabel(QWidget* parent = nullptr);
    void show_status(const QString& text, const QString& colour_name);
    QString colour_name() const { return colour_name_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void draw_in_readable_shade();

    QString colour_name_;
};
