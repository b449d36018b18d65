/*
 * Runs FitWindowSize over a table of wanted sizes and display areas, and checks the fitted size
 * and that portrait stays portrait.
 */
#include <gtest/gtest.h>

#include "platform/sdl/WindowFit.h"

namespace gsd {
namespace {

TEST(WindowFitTest, AWindowLargerThanTheDisplayShrinksToItKeepingItsShape) {
    // Sizes round down: 1080 x 1920 in a height of 1050 gives 1080 * 1050 / 1920 = 590.6, so 590.
    // For 1000 x 1001 in a width of 500 that yields 500 x 500, and the width drops to 499 to stay
    // portrait.
    const struct Case {
        const char* name;
        WindowSize wanted, area, fitted;
    } cases[] = {
        {"fits", {720, 1280}, {1920, 1400}, {720, 1280}},
        {"exactly the area", {1920, 1050}, {1920, 1050}, {1920, 1050}},
        {"too tall", {1080, 1920}, {1920, 1050}, {590, 1050}},
        {"too wide", {3840, 2160}, {1920, 1050}, {1866, 1050}},
        {"too wide only", {2400, 600}, {1920, 1050}, {1920, 480}},
        {"both sides too big, the width binds", {4000, 2000}, {1000, 900}, {1000, 500}},
        {"rounding would square a portrait window", {1000, 1001}, {500, 900}, {499, 500}},
        {"a square stays square", {2000, 2000}, {1280, 1000}, {1000, 1000}},
        {"unknown display", {8192, 8192}, {0, 0}, {8192, 8192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowSize fitted = FitWindowSize(c.wanted, c.area);
        EXPECT_EQ(fitted.width, c.fitted.width);
        EXPECT_EQ(fitted.height, c.fitted.height);
        EXPECT_EQ(fitted.width < fitted.height, c.wanted.width < c.wanted.height) << "the orientation is kept";
    }
}

}  // namespace
}  // namespace gsd
