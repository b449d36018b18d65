#pragma once

#include <string>
#include <string_view>

namespace gsd {

// The persistent key-value store: each key holds one integer, float or string. Reading a key
// that holds nothing of the asked type returns the caller's default.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    // Makes every written value durable now.
    virtual void Flush() = 0;

    // A batch: the writes between BeginBatch and CommitBatch are stored together, all of them or
    // none. RollbackBatch, or the end of the process before CommitBatch, drops them all. Reads
    // inside a batch see its writes. Batches do not nest.
    virtual void BeginBatch() = 0;
    virtual void CommitBatch() = 0;
    virtual void RollbackBatch() = 0;
};

// A batch over one block of code: committed by Commit, rolled back when the block is left without it.
class StoreBatch {
public:
    explicit StoreBatch(KeyValueStore& store) : mStore(&store) { store.BeginBatch(); }
    ~StoreBatch() {
        if (mStore) mStore->RollbackBatch();
    }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

    void Commit() {
        mStore->CommitBatch();
        mStore = nullptr;
    }

private:
    KeyValueStore* mStore;
};

}  // namespace gsd
