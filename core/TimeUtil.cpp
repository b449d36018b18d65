/*
 * Divides seconds by 60 for minutes and zero-pads a remainder below 10, after flooring fractional
 * input: 65.9 becomes 65, then 1:05.
 */
#include "core/TimeUtil.h"

#include <cmath>

namespace gsd::TimeUtil {

std::string FormatMinutesSeconds(long long wholeSeconds) {
    const long long minutes = wholeSeconds / 60;
    const long long seconds = wholeSeconds % 60;
    return std::to_string(minutes) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

std::string ProcessTime(float time) { return FormatMinutesSeconds(static_cast<long long>(std::floor(time))); }

}  // namespace gsd::TimeUtil
