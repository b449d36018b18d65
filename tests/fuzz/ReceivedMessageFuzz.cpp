// Feeds what a peer controls, the texts it sends, through the delivery layer of one device.
//
// Input: one byte choosing the device's situation, then texts separated by NUL bytes (a NUL can
// never be part of a message). The first byte of each text picks the device it comes from: its
// low seven bits modulo the number of devices known plus one, the last choice a stranger ("0" is
// the first device known, "1" the second); with bit 7 set the text arrives in one burst with the
// next, without a frame between them.
//   situation bits 0-1: 0 online peer P1 (knows P2), 1 Bluetooth host H1 (knows C1, C2),
//                       2 Wi-Fi client C1 (knows H1, C2), 3 online inviting player P1
//   bit 2: the own id is not yet checked
//   bit 6: a ping check runs when the texts begin to arrive
//   bit 5 clear: a stand-in match; bit 3: a text to all is in flight; bit 4: a text to one is in
//          flight.
//   bit 5 set: the real match, dispatcher and match controller, so each text also goes through the
//          dispatch. Bits 3-4 say how far the match has come: 0 in the lobby, 1 on the set-up
//          screen, 2 the own fleet sent and ready, waiting for the peer's, 3 a game running
//          against a fleet deployed at random. While a game runs the device plays its own turns,
//          so the peer's shots come in turn and a match can end.
// The inputs reach beyond the longest text a device reads, so both sides of that limit are met.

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

enum class Stage { Lobby, SetUp, Ready, Playing };

constexpr float FRAME = 1.0f;  // long frames, so time-outs, repeats and turn pauses pass within a few texts
constexpr int FRAMES_PER_TEXT = 3;
constexpr int FRAMES_AFTER = 12;

// Hands each text of the input in, in order, and runs `frames()` after each but those of a burst.
template <class Frames>
void ForEachText(std::string_view input, const Situation& situation, MultiplayerCommunication& communication,
                 Frames frames) {
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        const std::string_view chunk = input.substr(start, end - start);
        start = end + 1;
        if (chunk.empty()) continue;
        const auto head = static_cast<std::uint8_t>(chunk[0]);
        const std::size_t sender = (head & 0x7F) % (situation.others.size() + 1);
        communication.OnMessageReceived(sender < situation.others.size() ? situation.others[sender] : "X9",
                                        std::string(chunk.substr(1)));
        if ((head & 0x80) == 0) frames();
    }
}

// Fires at the first square not fired at yet when it is this device's turn.
void PlayOwnTurn(test::MatchDevice& device) {
    GameController& game = *device.game;
    if (game.gameState != GameController::GameState::Running || !game.clickEnabled ||
        game.currentPlayer != game.MyPlayer())
        return;
    for (int square = 0; square < 100; ++square)
        if (game.opponentSquareState(square / 10, square % 10) == GameController::SQUARE_EMPTY) {
            device.Do([&] { game.OnOpponentSquarePressed(square / 10, square % 10); });
            return;
        }
}

void RunRealMatch(std::uint8_t setup, const Situation& situation, std::string_view input) {
    test::MatchNetwork network;
    test::MatchDevice device(network, situation.ownId, "Own", situation.technology, 1);
    const Stage stage = static_cast<Stage>((setup >> 3) & 3);
    device.Do([&] {
        device.match->communicationRole = situation.role;
        device.match->StartMatchSetup();
        device.transport.roomOrder.push_back(situation.ownId);
        for (const char* id : situation.others) {
            device.transport.peers.push_back(id);
            device.transport.roomOrder.push_back(id);
            device.match->OnParticipantConnected(id, id);
        }
        device.match->MyIdChecked = (setup & 4) == 0;
        if (stage == Stage::Lobby) return;
        device.match->StartMatch();
        if (stage == Stage::SetUp) return;
        device.game->DeployRandomShipsPosition();
        if (stage == Stage::Ready) {
            device.match->SendShipsPlacement(device.game->ships);
            device.match->SetMyParticipantReadyToPlay();
        } else {
            device.game->AIDeployShips();
            device.game->StartGame();
        }
    });
    if (setup & 64) device.Do([&] { device.communication->StartPingConnectionCheck(); });
    const auto step = [&] {
        PlayOwnTurn(device);
        device.scene.Step(FRAME);
    };
    ForEachText(input, situation, *device.communication, [&] {
        for (int frame = 0; frame < FRAMES_PER_TEXT; ++frame) step();
    });
    for (int frame = 0; frame < FRAMES_AFTER; ++frame) step();
    device.Do([&] { (void)device.match->GetStatusInformation(); });
}

void RunStandInMatch(std::uint8_t setup, const Situation& situation, std::string_view input) {
    test::TestNetwork network;
    test::Device device(network, situation.ownId, "Own", situation.technology);
    device.match.architecture = situation.architecture;
    device.match.role = situation.role;
    device.match.myIdChecked = (setup & 4) == 0;
    for (const char* id : situation.others) device.match.AddParticipant(id, id);
    device.Do([&](MultiplayerCommunication& mc) {
        if (setup & 8) mc.SendMessageToAll(MultiplayerMessage::TYPE_SHOT_ON_POSITION, {{"sr", "1"}, {"sc", "2"}});
        if (setup & 16) mc.SendMessage(situation.others[0], MultiplayerMessage::TYPE_APP_VERSION, {{"pi", "x"}});
        if (setup & 64) mc.StartPingConnectionCheck();
    });
    ForEachText(input, situation, *device.communication, [&] { device.scene.Step(FRAME); });
    for (int frame = 0; frame < FRAMES_AFTER; ++frame) device.scene.Step(FRAME);
    device.Do([](MultiplayerCommunication& mc) { (void)mc.GetStatusInformation(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t setup = data[0];
    const Situation& situation = SITUATIONS[setup & 3];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (setup & 32)
        RunRealMatch(setup, situation, input);
    else
        RunStandInMatch(setup, situation, input);
    return 0;
}
