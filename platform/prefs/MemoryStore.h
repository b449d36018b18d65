/*
 * Declares a key-value store held in one map, with an optional second map that exists only during
 * a batch. Nothing is written to disk, so Flush has no work to do.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/prefs/KeyValueStore.h"

namespace gsd {

// A store that lives as long as the process: headless runs and tests.
class MemoryStore : public KeyValueStore {
public:
    int GetInt(std::string_view key, int defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void Flush() override {}

    void BeginBatch() override;
    void CommitBatch() override;
    void RollbackBatch() override;

private:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    // Returns a pointer into the map, or null. It is valid only until that key is changed or
    // removed, so the getters copy the value at once.
    template <class T>
    const T* Find(std::string_view key) const;

    // One value per key: setting a key with another type replaces the old value.
    Values mValues;
    std::optional<Values> mBeforeBatch;  // what a rollback restores
};

}  // namespace gsd
