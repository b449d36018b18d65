#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gsd {

// One error report as it is sent, and as it is kept while it cannot be sent. A missing field
// (std::nullopt) is left out of the report; it is kept as "".
struct ErrorReport {
    std::optional<std::string> script;
    std::optional<std::string> method;
    std::optional<std::string> message;
    std::optional<std::string> stackTrace;
    std::optional<std::string> gameInformation;
    std::optional<std::string> multiplayerInformation;
};

// The unsent-error records of the preference "error": records joined by "§", seven fields each
// joined by "|" (version, script, method, message, stack trace, game and multiplayer information).
class UnsentErrorStore {
public:
    static constexpr std::string_view kKey = "error";
    // While the endpoint stays unreachable only the newest records are kept.
    static constexpr std::size_t kMaxRecords = 50;

    static std::string EncodeRecord(std::string_view version, const ErrorReport& report);

    // The stored text with one more record, dropping the oldest beyond the limit.
    static std::string Append(std::string_view stored, std::string_view version, const ErrorReport& report);

    struct Contents {
        std::vector<ErrorReport> reports;   // records of this version, to send again
        std::vector<std::size_t> corrupt;  // field counts of this version's records that are not seven fields
    };
    // Records written by another version are dropped without a word.
    static Contents Read(std::string_view stored, std::string_view currentVersion);
};

}  // namespace gsd
