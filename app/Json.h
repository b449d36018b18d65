#pragma once

#include <string>
#include <string_view>

namespace gsd {

// Builds one JSON object on a single line, members in the order they are added.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view value);
    JsonObject& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
    JsonObject& Add(std::string_view key, bool value);
    JsonObject& Add(std::string_view key, int value);
    JsonObject& Add(std::string_view key, double value);
    // A value that is already JSON (an array or object).
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    std::string Str() const { return mText + "}"; }

    static std::string Quote(std::string_view text);

private:
    JsonObject& Key(std::string_view key);
    std::string mText = "{";
};

}  // namespace gsd
