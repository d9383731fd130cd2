#pragma once
// A press of one of the window's buttons made while a run works does
// nothing, whenever its click is delivered: a click reaches the button some
// time after its press (an accessibility action's click comes 100 ms later,
// a queued click when the event loop next runs, a release after the run),
// and a press made during a run would otherwise start a second run, unasked,
// once the first had ended. Every way of clicking a button (mouse, keyboard,
// click(), animateClick()) reports its press first.
class PressOutsideRuns {
public:
    // `run_under_way` tells whether a run works.
    explicit PressOutsideRuns(const bool& run_under_way) : run_under_way_(run_under_way) {}

    // At the button's press.
    void pressed() { pressed_in_run_ = run_under_way_; }
    // At its click: whether the click counts, its press made while no run worked.
    bool click_counts() const { return !pressed_in_run_ && !run_under_way_; }

private:
    const bool& run_under_way_;
    bool pressed_in_run_ = false;
};
