#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/SqliteStore.h"

namespace gsd {
namespace {

// A store in a fresh temporary directory, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gsd-bench-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            mDirectory = pattern;
            mOpening = SqliteStore::Open(mDirectory / "prefs.sqlite");
        }
    }
    ~BenchStore() {
        mOpening.store.reset();
        std::error_code error;
        if (!mDirectory.empty()) std::filesystem::remove_all(mDirectory, error);
    }
    SqliteStore* Store() const { return mOpening.store.get(); }
    const std::string& Error() const { return mOpening.error; }

private:
    std::filesystem::path mDirectory;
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

}  // namespace
}  // namespace gsd
