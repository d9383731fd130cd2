#include "app/path_label.hpp"

#include <QEvent>
#include <QStringList>
#include <QTextLayout>

PathLabel::PathLabel(int wrap_length, QWidget* parent) : QLabel(parent), wrap_length_(wrap_length) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void PathLabel::set_path(const QString& path) {
    path_ = path;
    rewrap();
}

void PathLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) rewrap();
}

// Breaks at word boundaries where it can and anywhere where it must.
void PathLabel::rewrap() {
    QTextLayout layout(path_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap_length_);
        lines << path_.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    setText(lines.join(QLatin1Char('\n')));
}
