#pragma once
// A press of one of the window's buttons made while a run works does
// nothing, whenever its click is delivered: a click reaches the button some
// time after its press (an accessibility action's click comes 100 ms later,
// a queued click when the event loop next runs, a release after the run),
// and a press made during a run would otherwise start a second run, unasked,
// once the first had ended.
#include <functional>

class QAbstractButton;

// Calls `handler` on each click of `button` whose press came while
// `run_under_way` was false.
void connect_clicks_pressed_outside_runs(QAbstractButton& button, const bool& run_under_way,
                                         std::function<void()> handler);
