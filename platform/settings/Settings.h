#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gsd {

// A settings file that cannot be read, a malformed line, a missing or ill-typed value.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The build's settings: a file of `key = value` lines, each of which an environment variable can
// override.
//
// File format (UTF-8):
//   - one setting per line: `key = value`; spaces around the key and the value are dropped;
//   - a key is lower-case letters, digits and '_', and appears at most once;
//   - the value is the rest of the line after the first '=', taken literally (no quoting, and
//     '#' inside a value is kept, so URLs with fragments work); it may be empty;
//   - blank lines and lines whose first non-blank character is '#' are ignored.
//
// Override: the environment variable GSD_SETTING_<KEY> (the key upper-cased), when set, replaces
// the file's value of that key, or supplies one the file lacks. The variables are taken once, when
// the settings are loaded.
class Settings {
public:
    // Environment variables by name; only those named GSD_SETTING_... matter.
    using Environment = std::map<std::string, std::string, std::less<>>;

    // The GSD_SETTING_... variables of this process, as they are now.
    static Environment ProcessEnvironment();

    // Throws SettingsError naming the file (and line) when it cannot be read or is malformed.
    static Settings Load(const std::filesystem::path& file, Environment environment = ProcessEnvironment());
    // The same for text already in memory; `sourceName` stands for the file in messages.
    static Settings Parse(std::string_view text, std::string sourceName, Environment environment);

    // "GSD_SETTING_" + the key upper-cased.
    static std::string EnvironmentName(std::string_view key);

    bool Has(std::string_view key) const;

    // Each throws SettingsError naming the key and where its value came from when it is missing
    // or not of the asked type.
    std::string String(std::string_view key) const;
    double Number(std::string_view key) const;  // finite decimal number

    // Where a key's value comes from: "file:line" or the environment variable; for messages.
    std::string Origin(std::string_view key) const;

private:
    struct Entry {
        std::string value;
        int line = 0;
    };
    struct Value {
        std::string text;
        std::string origin;
    };

    Settings(std::string sourceName, Environment environment);
    std::optional<Value> Lookup(std::string_view key) const;
    Value Require(std::string_view key) const;

    std::string mSourceName;
    Environment mEnvironment;
    std::map<std::string, Entry, std::less<>> mEntries;
};

}  // namespace gsd
