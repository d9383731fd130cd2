/*
 * Splits the label's text into lines with QTextLayout and stores them with their total size, which
 * the size hints report and paintEvent() draws from. The stored lines go stale when the text or
 * font changes, so set_path() and changeEvent() both call rewrap().
 */
#include "app/path_label.hpp"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

PathLabel::PathLabel(int wrap_length, QWidget* parent) : QLabel(parent), wrap_length_(wrap_length) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    rewrap();
}

void PathLabel::set_path(const QString& path) {
    setText(path);
    rewrap();
}

void PathLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) rewrap();
}

// Breaks at word boundaries where it can and anywhere where it must; the
// text itself stays whole.
void PathLabel::rewrap() {
    const QString path = text();
    QTextLayout layout(path, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    lines_.clear();
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap_length_);
        lines_ << path.mid(line.textStart(), line.textLength());
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // The layout yields one line even for an empty text; dropping it makes the height zero.
    if (path.isEmpty()) lines_.clear();
    // The width is rounded up so that the widest line fits: 120.3 becomes 121. Three lines at a
    // spacing of 15 give a height of 45.
    lines_size_ =
        QSize(static_cast<int>(std::ceil(widest)), static_cast<int>(lines_.size()) * fontMetrics().lineSpacing());
    updateGeometry();
    update();
}

QSize PathLabel::sizeHint() const {
    const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    return lines_size_.grownBy(margins);
}

// With the minimum equal to the hint, a layout does not squeeze the label below its wrapped lines.
QSize PathLabel::minimumSizeHint() const { return sizeHint(); }

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    // Must be the spacing rewrap() used for the height, or the centring is off.
    const int line_spacing = fontMetrics().lineSpacing();
    // Centred in the height the row gives, like a label's own text.
    int top = area.top() + (area.height() - lines_size_.height()) / 2;
    for (const QString& line : lines_) {
        painter.drawText(QRect(area.left(), top, area.width(), line_spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += line_spacing;
    }
}
