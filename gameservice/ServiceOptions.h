#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gameservice/FloodLimiter.h"

namespace gsd::gameservice {

// The command line of gridstrikeduels-gameservice.
struct ServiceOptions {
    std::string serverHost = "127.0.0.1";
    unsigned short serverPort = 5347;
    std::string domain = "gameservice.localhost";  // the component's address
    std::string servedDomain;                      // accounts it serves; the domain without its first label
    std::string mucDomain;                         // where match rooms are; conference.<served domain>
    std::filesystem::path secretFile;
    std::filesystem::path database = "gameservice.sqlite";
    std::size_t queueCapacity = 10000;
    FloodLimiter::Limits limits;

    static constexpr const char* USAGE =
        "usage: gridstrikeduels-gameservice --secret-file FILE [--server-host HOST] [--server-port PORT]\n"
        "       [--domain COMPONENT_DOMAIN] [--served-domain DOMAIN] [--muc-domain DOMAIN] [--database FILE]\n"
        "       [--queue-capacity N] [--rate REQUESTS_PER_SECOND] [--burst N] [--max-senders N]\n";

    // Empty and `error` set when the command line is wrong.
    static std::optional<ServiceOptions> Parse(const std::vector<std::string>& arguments, std::string& error);
};

// The first line of the file, without trailing blanks; empty with `error` set when it cannot be read.
std::string ReadSecret(const std::filesystem::path& file, std::string& error);

}  // namespace gsd::gameservice
