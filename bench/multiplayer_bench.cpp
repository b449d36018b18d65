/*
 * Times turning key/value pairs into message text and reading that text back, for a single shot
 * and for a whole fleet. The read benchmarks build their input once, before the timed loop, with
 * the same BuildMessage that the build benchmarks measure, so both directions work on the same
 * pairs.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/ReceivedMessage.h"

namespace gsd {
namespace {

const MessagePairs& ShotPairs() {
    static const MessagePairs pairs = {{"_i", "41"}, {"_t", "32"}, {"sr", "3"}, {"sc", "7"}};
    return pairs;
}

// A whole fleet of six ships, as the set-up screen sends it.
const MessagePairs& FleetPairs() {
    // The key spsd repeats, one entry per ship, so the reader below collects them with All instead
    // of First.
    static const MessagePairs pairs = {{"_i", "3"},          {"_t", "31"},         {"spsd", "1;0;0;1"},
                                       {"spsd", "2;2;5;0"},  {"spsd", "3;4;2;1"},  {"spsd", "4;6;0;1"},
                                       {"spsd", "5;9;3;1"},  {"spsd", "6;0;9;0"}};
    return pairs;
}

void BM_BuildShotMessage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MultiplayerCommunication::BuildMessage(ShotPairs()));
}
BENCHMARK(BM_BuildShotMessage);

void BM_ReadShotMessage(benchmark::State& state) {
    const std::string text = MultiplayerCommunication::BuildMessage(ShotPairs());
    for (auto _ : state) {
        MessageReading reading = ReceivedMessage::Read(text, true);
        benchmark::DoNotOptimize(ParseInt32(*reading.message->First("sr")));
        benchmark::DoNotOptimize(ParseInt32(*reading.message->First("sc")));
    }
}
BENCHMARK(BM_ReadShotMessage);

void BM_BuildFleetMessage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MultiplayerCommunication::BuildMessage(FleetPairs()));
}
BENCHMARK(BM_BuildFleetMessage);

void BM_ReadFleetMessage(benchmark::State& state) {
    const std::string text = MultiplayerCommunication::BuildMessage(FleetPairs());
    for (auto _ : state) {
        MessageReading reading = ReceivedMessage::Read(text, true);
        // Summing keeps the parsed numbers in use; all six ships together give 65.
        int sum = 0;
        for (std::string_view ship : reading.message->All("spsd")) {
            for (std::size_t start = 0, part = 0; part < 4; ++part) {
                // The last field has no semicolon, so npos is cut to the size. For "2;2;5;0" the
                // fields start at 0, 2, 4 and 6; start then becomes 8, past the end, where another
                // substr would throw.
                const std::size_t end = std::min(ship.find(';', start), ship.size());
                sum += ParseInt32(ship.substr(start, end - start)).value_or(0);
                start = end + 1;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadFleetMessage);

}  // namespace
}  // namespace gsd
