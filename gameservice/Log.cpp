/*
 * Stamps a line with the time and flushes it to standard error at once.
 */
#include "gameservice/Log.h"

#include <cstdio>
#include <ctime>

namespace gsd::gameservice {

void LogLine(std::string_view line) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // A string_view need not end in a null, so the length is passed.
    std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

}  // namespace gsd::gameservice
