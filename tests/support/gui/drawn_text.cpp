/*
 * Renders a widget onto a paint device whose engine keeps text and discards the rest, then reads
 * the text back as lines. Rendering makes QPainter hand each text item to the engine, which files
 * it under its device position; the sorted maps then give reading order without a separate sort.
 */
#include "drawn_text.hpp"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>
#include <map>

namespace {

// Keeps each text item where it is drawn; draws nothing else.
class TextRecorder final : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating what an engine lacks, which could turn
    // text into paths that never reach drawTextItem.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QPointF on_device = painter()->transform().map(at);
        // Baselines share a line only when exactly equal, so items at 20 and 20.5 become two
        // lines; the multimap keeps both of two items with the same left edge.
        lines[on_device.y()].emplace(on_device.x(), item.text());
    }
    Type type() const override { return QPaintEngine::User; }

    // By baseline, then by left edge.
    std::map<qreal, std::multimap<qreal, QString>> lines;
};

class RecordingDevice final : public QPaintDevice {
public:
    static constexpr int kDotsPerInch = 96;

    explicit RecordingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &recorder; }
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        // Whole millimetres at 25.4 to the inch, in integer arithmetic: 960 pixels give 254.
        case PdmWidthMM:
            return size_.width() * 254 / (10 * kDotsPerInch);
        case PdmHeightMM:
            return size_.height() * 254 / (10 * kDotsPerInch);
        case PdmNumColors:
            return 0x7fffffff;
        default:
            return kDotsPerInch;
        }
    }

    mutable TextRecorder recorder;

private:
    QSize size_;
};

}  // namespace

QStringList drawn_text_lines(QWidget& widget) {
    RecordingDevice device(widget.size());
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    QStringList lines;
    for (const auto& [baseline, items] : device.recorder.lines) {
        QString line;
        for (const auto& [left, text] : items) line += text;
        lines << line;
    }
    return lines;
}
