#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/AnalyticsQueue.h"
#include "platform/prefs/SqliteStore.h"

namespace gsd {
namespace {

// A fresh temporary directory, removed afterwards; empty when none could be made.
class BenchDirectory {
public:
    BenchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gsd-bench-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) mPath = pattern;
    }
    ~BenchDirectory() {
        std::error_code error;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, error);
    }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// A store in a fresh temporary directory.
class BenchStore {
public:
    BenchStore() {
        if (!mDirectory.Path().empty()) mOpening = SqliteStore::Open(mDirectory.Path() / "prefs.sqlite");
    }
    SqliteStore* Store() const { return mOpening.store.get(); }
    const std::string& Error() const { return mOpening.error; }

private:
    BenchDirectory mDirectory;  // outlives the store
    SqliteStore::Opening mOpening;
};

// One committed write, as the statistics are saved at the end of a match.
void BM_SetInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.Store()) return state.SkipWithError(bench.Error().c_str());
    int value = 0;
    for (auto _ : state) bench.Store()->SetInt("shot_hit_count", ++value);
}
BENCHMARK(BM_SetInt);

void BM_GetInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.Store()) return state.SkipWithError(bench.Error().c_str());
    for (int i = 0; i < 40; ++i) bench.Store()->SetInt("key_" + std::to_string(i), i);
    for (auto _ : state) benchmark::DoNotOptimize(bench.Store()->GetInt("key_17", 0));
}
BENCHMARK(BM_GetInt);

// SaveToDisk after one write: the checkpoint and its syncs.
void BM_SetIntAndFlush(benchmark::State& state) {
    BenchStore bench;
    if (!bench.Store()) return state.SkipWithError(bench.Error().c_str());
    int value = 0;
    for (auto _ : state) {
        bench.Store()->SetInt("error", ++value);
        bench.Store()->Flush();
    }
}
BENCHMARK(BM_SetIntAndFlush);

// One analytics event logged on the frame thread into a full queue: its commit and the oldest dropped.
void BM_AnalyticsAppendToAFullQueue(benchmark::State& state) {
    BenchDirectory directory;
    AnalyticsQueue::Opening opening = AnalyticsQueue::Open(directory.Path() / "analytics.sqlite", 1000);
    if (!opening.queue) return state.SkipWithError(opening.error.c_str());
    for (int i = 0; i < 1000; ++i) opening.queue->Append("Singleplayer", "action", "Finished");
    for (auto _ : state) benchmark::DoNotOptimize(opening.queue->Append("Singleplayer", "action", "Finished"));
}
BENCHMARK(BM_AnalyticsAppendToAFullQueue);

// Reading the oldest batch of a full queue before it is sent.
void BM_AnalyticsOldestBatch(benchmark::State& state) {
    BenchDirectory directory;
    AnalyticsQueue::Opening opening = AnalyticsQueue::Open(directory.Path() / "analytics.sqlite", 1000);
    if (!opening.queue) return state.SkipWithError(opening.error.c_str());
    for (int i = 0; i < 1000; ++i) opening.queue->Append("Chat", "action", "MessageSent");
    for (auto _ : state) benchmark::DoNotOptimize(opening.queue->Oldest(100));
}
BENCHMARK(BM_AnalyticsOldestBatch);

}  // namespace
}  // namespace gsd
