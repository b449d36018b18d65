#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/net/FrameReader.h"
#include "platform/net/FrameWriter.h"
#include "platform/plugins/wifip2p/LanProtocol.h"

namespace gsd {
namespace {

// A stream of frames of `textBytes` each (a shot is about 40 bytes, a fleet 200, the limit 64 KiB),
// read in reads of 16 KiB as a link's socket hands them over.
void BM_ReadFrames(benchmark::State& state) {
    const auto textBytes = static_cast<std::size_t>(state.range(0));
    const std::string frame = FrameWriter::Encode(lan::MessageText(std::string(textBytes - 1, 'x')));
    std::string stream;
    while (stream.size() < 1024 * 1024) stream += frame;
    constexpr std::size_t kRead = 16 * 1024;
    std::vector<std::string> frames;
    for (auto _ : state) {
        FrameReader reader;
        frames.clear();
        for (std::size_t at = 0; at < stream.size(); at += kRead)
            reader.Feed(std::string_view(stream).substr(at, kRead), frames);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["frames"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_ReadFrames)->Arg(40)->Arg(200)->Arg(static_cast<int>(FrameReader::MAX_FRAME_BYTES));

// What each received frame costs beyond the reader: telling a hello from a message.
void BM_ParseMessageFrame(benchmark::State& state) {
    const std::string text = lan::MessageText("<m _i=\"41\" _t=\"32\" sr=\"3\" sc=\"7\"/>");
    for (auto _ : state) benchmark::DoNotOptimize(lan::ParseLinkFrame(text).message.size());
}
BENCHMARK(BM_ParseMessageFrame);

}  // namespace
}  // namespace gsd
