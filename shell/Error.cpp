#include "shell/Error.h"

#include <string>

#include "platform/engine/Debug.h"
#include "platform/engine/Scene.h"
#include "shell/ErrorReporter.h"

namespace gsd {

Error::Error(std::string_view script, std::string_view method, std::string_view message, bool showToast) {
    if (ErrorReporter* reporter = CurrentInstance<ErrorReporter>()) {
        reporter->Report(script, method, message, showToast);
        return;
    }
    // No reporter in this scene (headless runs): the log keeps the failure visible.
    Debug::LogWarning(std::string(script) + "." + std::string(method) + ": " + std::string(message));
}

}  // namespace gsd
