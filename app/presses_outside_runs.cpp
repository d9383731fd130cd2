/*
 * Runs a button's handler only when both the press and its click come outside a run. The press
 * handler copies the flag into a bool that both lambdas share, and the click handler tests that
 * copy and the current flag.
 */
#include "app/presses_outside_runs.hpp"

#include <QAbstractButton>
#include <memory>

void connect_clicks_pressed_outside_runs(QAbstractButton& button, const bool& run_under_way,
                                         std::function<void()> handler) {
    // Every way of clicking a button (mouse, keyboard, click(),
    // animateClick()) reports its press first.
    auto pressed_in_run = std::make_shared<bool>(false);
    QObject::connect(&button, &QAbstractButton::pressed, &button,
                     [pressed_in_run, &run_under_way] { *pressed_in_run = run_under_way; });
    QObject::connect(&button, &QAbstractButton::clicked, &button,
                     [pressed_in_run, &run_under_way, handler = std::move(handler)] {
                         if (*pressed_in_run || run_under_way) return;
                         handler();
                     });
}
