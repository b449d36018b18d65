/*
 * Runs the same batch on an in-memory store with and without a commit, and checks that an
 * overwrite, a new key and a deletion take effect together or not at all.
 */
#include <gtest/gtest.h>

#include "platform/prefs/MemoryStore.h"

namespace gsd {
namespace {

TEST(MemoryStoreTest, ABatchIsKeptWholeWhenCommittedAndUndoneWhenRolledBack) {
    for (const bool commit : {true, false}) {
        MemoryStore store;
        store.SetInt("win", 1);
        store.SetString("old", "kept");
        {
            StoreBatch batch(store);
            store.SetInt("win", 2);
            store.SetFloat("new", 0.5f);
            store.DeleteKey("old");
            EXPECT_EQ(store.GetInt("win", 0), 2);
            // Without the commit, the batch is destroyed at the end of the block and must undo its
            // three changes.
            if (commit) batch.Commit();
        }
        EXPECT_EQ(store.GetInt("win", 0), commit ? 2 : 1);
        EXPECT_EQ(store.HasKey("new"), commit);
        EXPECT_EQ(store.GetString("old", "gone"), commit ? "gone" : "kept");
    }
}

}  // namespace
}  // namespace gsd
