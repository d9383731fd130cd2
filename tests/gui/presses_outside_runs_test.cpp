// Whether a click on one of the window's buttons counts, by when its press
// and its click came: only where both came while no run worked.
#include <gtest/gtest.h>

#include <string>

#include "app/presses_outside_runs.hpp"

namespace {

struct PressCase {
    const char* name;
    bool earlier_press_in_run;  // another press of the button, made during a run before this one
    bool pressed_in_run;
    bool clicked_in_run;
    bool counts;
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

const PressCase kPressCases[] = {
    {"pressed_and_clicked_outside_runs", false, false, false, true},
    {"pressed_in_a_run_clicked_after_it", false, true, false, false},
    {"pressed_before_a_run_clicked_in_it", false, false, true, false},
    {"pressed_and_clicked_in_a_run", false, true, true, false},
    {"after_an_earlier_press_in_a_run", true, false, false, true},
};

class PressOutsideRunsCase : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressOutsideRunsCase, CountsOnlyAClickWhosePressAndClickCameOutsideRuns) {
    const PressCase& c = GetParam();
    bool run_under_way = false;
    PressOutsideRuns press(run_under_way);
    if (c.earlier_press_in_run) {
        run_under_way = true;
        press.pressed();
        EXPECT_FALSE(press.click_counts());
        run_under_way = false;
    }
    run_under_way = c.pressed_in_run;
    press.pressed();
    run_under_way = c.clicked_in_run;
    EXPECT_EQ(press.click_counts(), c.counts);
}

INSTANTIATE_TEST_SUITE_P(, PressOutsideRunsCase, ::testing::ValuesIn(kPressCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
