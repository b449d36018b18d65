#pragma once

#include <string>

namespace gsd::TimeUtil {

// Whole seconds as minutes:seconds, e.g. 62:05. Minutes are not limited and hours are not split off.
std::string FormatMinutesSeconds(long long wholeSeconds);

// Seconds rounded down, as minutes:seconds.
std::string ProcessTime(float time);

}  // namespace gsd::TimeUtil
