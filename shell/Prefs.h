#pragma once

#include <string>
#include <string_view>

#include "platform/prefs/KeyValueStore.h"

namespace gsd {

// Typed load and save over the running scene's persistent store. Booleans are stored as 1 and 0,
// and read as true only when the stored integer is exactly 1.
class Prefs {
public:
    static void Save(std::string_view key, int value);
    static void Save(std::string_view key, float value);
    static void Save(std::string_view key, std::string_view value);
    static void Save(std::string_view key, const char* value) { Save(key, std::string_view(value)); }
    static void Save(std::string_view key, bool value);

    static int Load(std::string_view key, int defaultValue);
    static float Load(std::string_view key, float defaultValue);
    static std::string Load(std::string_view key, std::string_view defaultValue);
    static std::string Load(std::string_view key, const char* defaultValue) {
        return Load(key, std::string_view(defaultValue));
    }
    static bool Load(std::string_view key, bool defaultValue);

    // Adds to a stored integer (read, add, write back).
    static void Add(std::string_view key, int amount);

    static void SaveToDisk();

    // The writes made while it lives are stored together once Commit is called, and not at all
    // when it goes out of scope first or the process dies before.
    class Batch : public StoreBatch {
    public:
        Batch();
    };
};

}  // namespace gsd
