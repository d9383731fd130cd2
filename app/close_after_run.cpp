/*
 * Filters the window's events: a close that arrives during a run is swallowed and remembered, and
 * run_ended() replays it.
 */
#include "app/close_after_run.hpp"

#include <QCloseEvent>
#include <QWidget>

CloseAfterRun::CloseAfterRun(QWidget& window, const bool& run_under_way)
    : window_(window), run_under_way_(run_under_way) {
    window_.installEventFilter(this);
}

bool CloseAfterRun::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::Close || !run_under_way_) return false;
    close_asked_ = true;
    event->ignore();
    return true;
}

void CloseAfterRun::run_ended() {
    if (!close_asked_) return;
    close_asked_ = false;
    // The run flag must already be false here, or the filter would swallow this close too.
    window_.close();
}
