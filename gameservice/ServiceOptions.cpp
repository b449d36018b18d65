/*
 * Turns command-line arguments into settings and reads the component's secret from a file. Parse
 * walks the arguments as name and value pairs over the defaults, then derives the domains that
 * were not given. Both functions report a failure through their error parameter; it is not cleared
 * on success, so callers should go by the returned value.
 */
#include "gameservice/ServiceOptions.h"

#include <charconv>
#include <fstream>

namespace gsd::gameservice {

namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number minimum, Number maximum, Number& out) {
    Number value{};
    // from_chars skips no blanks and stops at the first character it cannot use, so it must have
    // reached the end of the text: 80x is refused. A port of 70000 does not fit its type and comes
    // back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

bool ParseDomain(const std::string& text, std::string& out) {
    // These characters would break an address put together as local@domain/resource.
    if (text.empty() || text.find_first_of("@/ ") != std::string::npos) return false;
    out = text;
    return true;
}

}  // namespace

std::optional<ServiceOptions> ServiceOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    ServiceOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Comes before the name is looked at, so an unknown last option is reported as missing its
        // value.
        if (i + 1 >= arguments.size()) {
            error = "missing value of " + name;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        bool ok = true;
        if (name == "--server-host") options.serverHost = value;
        else if (name == "--server-port") ok = ParseNumber<unsigned short>(value, 1, 65535, options.serverPort);
        else if (name == "--domain") ok = ParseDomain(value, options.domain);
        else if (name == "--served-domain") ok = ParseDomain(value, options.servedDomain);
        else if (name == "--muc-domain") ok = ParseDomain(value, options.mucDomain);
        else if (name == "--secret-file") options.secretFile = value;
        else if (name == "--database") options.database = value;
        else if (name == "--queue-capacity") ok = ParseNumber<std::size_t>(value, 2, 10000000, options.queueCapacity);
        else if (name == "--rate") ok = ParseNumber<double>(value, 0.01, 1e6, options.limits.ratePerSecond);
        else if (name == "--burst") ok = ParseNumber<double>(value, 1, 1e6, options.limits.burst);
        else if (name == "--max-senders") ok = ParseNumber<std::size_t>(value, 1, 10000000, options.limits.maxSenders);
        else {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value of " + name + ": " + value;
            return std::nullopt;
        }
    }
    if (options.secretFile.empty()) {
        error = "--secret-file is required";
        return std::nullopt;
    }
    // Waits until all arguments are read, since --domain may come last. gameservice.localhost
    // gives localhost, and from that conference.localhost for the rooms.
    if (options.servedDomain.empty()) {
        const auto dot = options.domain.find('.');
        if (dot == std::string::npos || dot + 1 == options.domain.size()) {
            error = "--served-domain is required when the component's domain has one label";
            return std::nullopt;
        }
        options.servedDomain = options.domain.substr(dot + 1);
    }
    if (options.mucDomain.empty()) options.mucDomain = "conference." + options.servedDomain;
    return options;
}

std::string ReadSecret(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    std::string secret;
    if (!in || !std::getline(in, secret)) {
        error = "cannot read the secret file " + file.string();
        return {};
    }
    // Drops the carriage return of a file with Windows line ends; blanks at the start stay part of
    // the secret.
    while (!secret.empty() && (secret.back() == ' ' || secret.back() == '\t' || secret.back() == '\r'))
        secret.pop_back();
    if (secret.empty()) error = "the secret file " + file.string() + " is empty";
    return secret;
}

}  // namespace gsd::gameservice
