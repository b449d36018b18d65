// Feeds what a peer controls, the texts it sends, through the delivery layer of one device.
//
// Input: one byte choosing the device's situation, then texts separated by NUL bytes (a NUL can
// never be part of a message); the first byte of each text picks the device it comes from.
//   situation bits 0-1: 0 online peer P1 (knows P2), 1 Bluetooth host H1 (knows C1, C2),
//                       2 Wi-Fi client C1 (knows H1, C2), 3 online inviting player P1
//   bit 2: the own id is not yet checked; bit 3: a text to all is in flight;
//   bit 4: a text to one is in flight;
//   bit 5: the device runs the real match, dispatcher and match controller instead of a stand-in
//          match, so each text also goes through the dispatch; bit 3 then means the set-up screen
//          is reached (StartMatch) and bit 4 a game is running with the opponent's fleet placed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/multiplayer/MatchTestSupport.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"

namespace {

using namespace gsd;
using Technology = MultiplayerMatch::Technology;
using Architecture = MultiplayerMatch::CommunicationArchitecture;
using Role = MultiplayerMatch::CommunicationRole;

struct Situation {
    const char* ownId;
    Technology technology;
    Architecture architecture;
    Role role;
    std::vector<const char*> others;
};

const Situation SITUATIONS[] = {
    {"P1", Technology::Online, Architecture::PeerToPeer, Role::None, {"P2"}},
    {"H1", Technology::Bluetooth, Architecture::ClientServer, Role::Server, {"C1", "C2"}},
    {"C1", Technology::Wifi, Architecture::ClientServer, Role::Client, {"H1", "C2"}},
    {"P1", Technology::Online, Architecture::PeerToPeer, Role::Server, {"P2"}},
};

constexpr float FRAME = 1.0f;  // long frames, so time-outs and repeats come within a few texts

// Calls `feed(from, text)` for each text of the input, in order.
template <class Feed>
void ForEachText(std::string_view input, const Situation& situation, Feed feed) {
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        const std::string_view chunk = input.substr(start, end - start);
        start = end + 1;
        if (chunk.empty()) continue;
        const std::size_t sender = static_cast<std::uint8_t>(chunk[0]) % (situation.others.size() + 1);
        const std::string from = sender < situation.others.size() ? situation.others[sender] : "X9";
        feed(from, std::string(chunk.substr(1)));
    }
}

void RunRealMatch(std::uint8_t setup, const Situation& situation, std::string_view input) {
    test::MatchNetwork network;
    test::MatchDevice device(network, situation.ownId, "Own", situation.technology, 1);
    device.Do([&] {
        device.match->communicationRole = situation.role;
        device.match->StartMatchSetup();
        for (const char* id : situation.others) {
            device.transport.peers.push_back(id);
            device.match->OnParticipantConnected(id, id);
        }
        device.match->MyIdChecked = (setup & 4) == 0;
        if (setup & 8) device.match->StartMatch();
        if (setup & 16) {
            device.game->DeployRandomShipsPosition();
            device.game->AIDeployShips();
            device.game->StartGame();
        }
    });
    ForEachText(input, situation, [&](const std::string& from, const std::string& text) {
        device.communication->OnMessageReceived(from, text);
        device.scene.Step(FRAME);
    });
    for (int frame = 0; frame < 12; ++frame) device.scene.Step(FRAME);
    device.Do([&] { (void)device.match->GetStatusInformation(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t setup = data[0];
    const Situation& situation = SITUATIONS[setup & 3];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (setup & 32) {
        RunRealMatch(setup, situation, input);
        return 0;
    }

    test::TestNetwork network;
    test::Device device(network, situation.ownId, "Own", situation.technology);
    device.match.architecture = situation.architecture;
    device.match.role = situation.role;
    device.match.myIdChecked = (setup & 4) == 0;
    for (const char* id : situation.others) device.match.AddParticipant(id, id);
    device.Do([&](MultiplayerCommunication& mc) {
        if (setup & 8) mc.SendMessageToAll(MultiplayerMessage::TYPE_SHOT_ON_POSITION, {{"sr", "1"}, {"sc", "2"}});
        if (setup & 16) mc.SendMessage(situation.others[0], MultiplayerMessage::TYPE_APP_VERSION, {{"pi", "x"}});
    });
    ForEachText(input, situation, [&](const std::string& from, const std::string& text) {
        device.communication->OnMessageReceived(from, text);
        device.scene.Step(FRAME);
    });
    for (int frame = 0; frame < 12; ++frame) device.scene.Step(FRAME);
    device.Do([](MultiplayerCommunication& mc) { (void)mc.GetStatusInformation(); });
    return 0;
}
