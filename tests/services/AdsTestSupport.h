/*
 * Stands in for the error reporter in the ad tests: each report is flattened to one string and
 * kept in call order, so a test can search for part of it or read the list directly.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/ErrorReporter.h"

namespace gsd::testing {

// Keeps the error reports of a scene, as "Script.Method: message".
class RecordingReporter : public ErrorReporter {
public:
    void Report(std::string_view script, std::string_view method, std::string_view message, bool) override {
        reports.push_back(std::string(script) + "." + std::string(method) + ": " + std::string(message));
    }
    bool Has(std::string_view part) const {
        for (const std::string& report : reports)
            if (report.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> reports;
};

}  // namespace gsd::testing
