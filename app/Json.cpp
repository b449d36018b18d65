/*
 * Builds JSON by appending to one string that starts as "{": Key writes the comma and the quoted
 * name, the Add methods append the value, and Str returns a copy closed with "}".
 */
#include "app/Json.h"

#include <cmath>
#include <cstdio>

namespace gsd {

std::string JsonObject::Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Without the cast, bytes from 0x80 up would be negative where char is signed and
                // would count as control characters; with it, UTF-8 text passes unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::Key(std::string_view key) {
    // Longer than the opening brace means a member is already there.
    if (mText.size() > 1) mText += ",";
    mText += Quote(key) + ":";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view value) {
    Key(key).mText += Quote(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
    Key(key).mText += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, int value) {
    Key(key).mText += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, double value) {
    char number[32];
    // JSON has no infinity or NaN, so both become 0; 1234567 comes out as 1.23457e+06.
    std::snprintf(number, sizeof number, "%.6g", std::isfinite(value) ? value : 0.0);
    Key(key).mText += number;
    return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    Key(key).mText += json;
    return *this;
}

}  // namespace gsd
