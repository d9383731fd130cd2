#pragma once
// A close request from the desktop (the title bar's button, Alt+F4) that
// comes while a run works is kept and carried out once the run has ended,
// after its box: the run is never cut short, and the request is not lost.
#include <QObject>

class QWidget;

class CloseAfterRun final : public QObject {
public:
    // Watches `window`'s close requests; `run_under_way` tells when to keep one.
    CloseAfterRun(QWidget& window, const bool& run_under_way);
    // Closes the window when a close was asked for during the run just ended.
    void run_ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    const bool& run_under_way_;
    bool close_asked_ = false;
};
