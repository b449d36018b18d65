/*
 * Turns `key = value` text into a map of entries and answers lookups from it, with environment
 * variables taking precedence. Load reads the whole file and hands it to Parse, which goes line by
 * line and throws at the first malformed one. The getters pass through Lookup, which settles the
 * precedence and builds the origin text for messages. No method changes the entries or the
 * environment copy once Parse has returned.
 */
#include "platform/settings/Settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>  // environ

namespace gsd {

namespace {

constexpr std::string_view ENVIRONMENT_PREFIX = "GSD_SETTING_";
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr std::size_t QUOTED_LINE_LIMIT = 80;

std::string_view Trim(std::string_view text) {
    // '\r' counts as blank so that files with CRLF line ends parse the same: "a\r" gives "a".
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Upper case is refused because EnvironmentName folds case: two keys differing only in case would
// share one variable.
bool IsValidKey(std::string_view key) {
    if (key.empty()) return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string Quoted(std::string_view text) {
    // The limit counts bytes: an 81-byte line shows its first 80 and "...".
    std::string shown(text.substr(0, QUOTED_LINE_LIMIT));
    if (text.size() > QUOTED_LINE_LIMIT) shown += "...";
    return "'" + shown + "'";
}

}  // namespace

Settings::Environment Settings::ProcessEnvironment() {
    Environment variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        // Splits at the first '=', so a value may itself contain '='.
        const std::size_t equals = text.find('=');
        if (text.starts_with(ENVIRONMENT_PREFIX) && equals != std::string_view::npos)
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

Settings::Settings(std::string sourceName, Environment environment)
    : mSourceName(std::move(sourceName)), mEnvironment(std::move(environment)) {}

Settings Settings::Load(const std::filesystem::path& file, Environment environment) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Taken right after the failed open, before building the message can change errno.
        const std::error_code reason(errno, std::generic_category());
        throw SettingsError("settings file '" + file.string() + "' cannot be read: " + reason.message());
    }
    std::ostringstream text;
    // An empty file sets failbit on `text` alone, so it gives settings without entries.
    text << in.rdbuf();
    if (in.bad()) throw SettingsError("settings file '" + file.string() + "' cannot be read");
    return Parse(text.str(), file.string(), std::move(environment));
}

Settings Settings::Parse(std::string_view text, std::string sourceName, Environment environment) {
    Settings settings(std::move(sourceName), std::move(environment));
    // Left in place, the mark would join the first line and make its key invalid.
    if (text.starts_with(UTF8_BOM)) text.remove_prefix(UTF8_BOM.size());
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // The last line may lack '\n'; npos + 1 would wrap to 0 and parse the same text forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number matches the line in
        // the file.
        ++lineNumber;

        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = settings.mSourceName + ":" + std::to_string(lineNumber) + ": ";
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw SettingsError(where + "expected 'key = value', got " + Quoted(line));
        const std::string_view key = Trim(line.substr(0, equals));
        if (!IsValidKey(key))
            throw SettingsError(where + "invalid key " + Quoted(key) + " (use lower-case letters, digits and '_')");
        // try_emplace leaves an existing entry untouched, so for a duplicate `it` still holds the
        // earlier line number for the message.
        const auto [it, added] = settings.mEntries.try_emplace(std::string(key), Entry{std::string(Trim(line.substr(equals + 1))), lineNumber});
        if (!added)
            throw SettingsError(where + "'" + std::string(key) + "' is already set on line " + std::to_string(it->second.line));
    }
    return settings;
}

std::string Settings::EnvironmentName(std::string_view key) {
    std::string name(ENVIRONMENT_PREFIX);
    // toupper is undefined for negative values, hence the cast. "lan_tcp_port" gives
    // "GSD_SETTING_LAN_TCP_PORT".
    for (const char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::optional<Settings::Value> Settings::Lookup(std::string_view key) const {
    const std::string variable = EnvironmentName(key);
    // A variable set to an empty string still wins over the file's value.
    if (const auto it = mEnvironment.find(variable); it != mEnvironment.end())
        return Value{it->second, "environment variable " + variable};
    const auto it = mEntries.find(key);
    if (it == mEntries.end()) return std::nullopt;
    return Value{it->second.value, mSourceName + ":" + std::to_string(it->second.line)};
}

Settings::Value Settings::Require(std::string_view key) const {
    auto value = Lookup(key);
    if (!value)
        throw SettingsError("setting '" + std::string(key) + "' is missing from " + mSourceName + " and " +
                            EnvironmentName(key) + " is not set");
    return std::move(*value);
}

bool Settings::Has(std::string_view key) const { return Lookup(key).has_value(); }

std::string Settings::String(std::string_view key) const { return Require(key).text; }

double Settings::Number(std::string_view key) const {
    // Kept in a local because `text` is only a view into it.
    const Value value = Require(key);
    const std::string_view text = value.text;
    double number = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end check rejects trailing text, such as "30s", where parsing stops at 's'. from_chars
    // accepts "inf" and "nan", so isfinite has to refuse them.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(number))
        throw SettingsError(value.origin + ": setting '" + std::string(key) + "' must be a number, got " +
                            Quoted(text));
    return number;
}

std::string Settings::Origin(std::string_view key) const {
    const auto value = Lookup(key);
    // For a missing key the source name alone still tells the reader where to look.
    return value ? value->origin : mSourceName;
}

}  // namespace gsd
