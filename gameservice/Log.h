#pragma once

#include <string_view>

namespace gsd::gameservice {

// One line on standard error, with the time in UTC.
void LogLine(std::string_view line);

}  // namespace gsd::gameservice
