#pragma once

#include <string>

namespace gsd::Debug {

// Log messages of the running scene (standard error when no scene runs).
void Log(std::string message);
void LogWarning(std::string message);
void LogError(std::string message);

}  // namespace gsd::Debug
