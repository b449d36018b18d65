/*
 * Checks against the C maths library that SharedLibrary turns a name into a callable function
 * pointer, and that a failed load or lookup throws an error naming what was missing.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/system/SharedLibrary.h"

namespace gsd {
namespace {

TEST(SharedLibraryTest, BindsFunctionsByNameAndSaysWhichLibraryOrFunctionIsMissing) {
    const SharedLibrary math("libm.so.6");
    double (*cosine)(double) = nullptr;
    math.Bind("cos", cosine);
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    const auto error = [](auto attempt) {
        try {
            attempt();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string notLoaded = error([] { SharedLibrary("libgsd-no-such-library.so.0"); });
    // Finding the prefix at position 0 makes this a starts-with check, since the text after the
    // colon is not fixed here.
    EXPECT_EQ(notLoaded.rfind("libgsd-no-such-library.so.0 cannot be loaded: ", 0), 0u) << notLoaded;
    double (*missing)(double) = nullptr;
    EXPECT_EQ(error([&] { math.Bind("gsd_no_such_function", missing); }), "libm.so.6 lacks gsd_no_such_function");
}

}  // namespace
}  // namespace gsd
