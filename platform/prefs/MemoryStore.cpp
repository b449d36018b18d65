/*
 * Implements the key-value store on an in-memory map. Reads go through Find, which treats a
 * missing key and a value of another type alike, so both give the caller's default. A batch works
 * by snapshot: writes go straight to the live map, and a rollback puts the saved copy back.
 */
#include "platform/prefs/MemoryStore.h"

namespace gsd {

template <class T>
const T* MemoryStore::Find(std::string_view key) const {
    // The map's comparator accepts a string_view, so a lookup builds no temporary string.
    const auto it = mValues.find(key);
    return it == mValues.end() ? nullptr : std::get_if<T>(&it->second);
}

int MemoryStore::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float MemoryStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string MemoryStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

void MemoryStore::SetInt(std::string_view key, int value) { mValues.insert_or_assign(std::string(key), value); }

void MemoryStore::SetFloat(std::string_view key, float value) { mValues.insert_or_assign(std::string(key), value); }

void MemoryStore::SetString(std::string_view key, std::string_view value) {
    mValues.insert_or_assign(std::string(key), std::string(value));
}

bool MemoryStore::HasKey(std::string_view key) const { return mValues.find(key) != mValues.end(); }

void MemoryStore::DeleteKey(std::string_view key) {
    if (const auto it = mValues.find(key); it != mValues.end()) mValues.erase(it);
}

// Copies the whole map, so the cost grows with the number of keys.
void MemoryStore::BeginBatch() { mBeforeBatch = mValues; }

void MemoryStore::CommitBatch() { mBeforeBatch.reset(); }

void MemoryStore::RollbackBatch() {
    // Without an open batch there is no snapshot, and the values stay as they are.
    if (mBeforeBatch) mValues = std::move(*mBeforeBatch);
    mBeforeBatch.reset();
}

}  // namespace gsd
