#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/multiplayer/MatchTestSupport.h"

namespace gsd::test {

constexpr float MATCH_FRAME = 0.1f;

// Two or three devices in one process, stepped frame by frame, brought together the way the
// transports and lobbies do it.
class MatchFixture : public ::testing::Test {
protected:
    MatchDevice& Add(const std::string& address, const std::string& name, Technology technology = Technology::Bluetooth) {
        devices.push_back(
            std::make_unique<MatchDevice>(network, address, name, technology, 100 + devices.size()));
        return *devices.back();
    }

    void Frame() {
        for (auto& device : devices) device->scene.Step(MATCH_FRAME);
        network.Deliver();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / MATCH_FRAME + 0.5f)); }

    // The host starts hosting.
    static void Host(MatchDevice& host) {
        host.Do([&] {
            host.match->communicationRole = Role::Server;
            EXPECT_TRUE(host.match->StartMatchSetup());
        });
    }
    // A client connects to the host and says hello; both learn of each other on the spot, as the
    // plugins report a connection on both ends.
    static void Connect(MatchDevice& host, MatchDevice& client) {
        host.transport.peers.push_back(client.Address());
        client.transport.peers.push_back(host.Address());
        const bool wifi = host.match->technology == Technology::Wifi;
        host.Do([&] { host.match->OnParticipantConnected(client.Address(), wifi ? client.Address() : client.transport.name); });
        client.Do([&] {
            client.match->communicationRole = Role::Client;
            EXPECT_TRUE(client.match->StartMatchSetup());
            client.match->OnParticipantConnected(host.Address(), host.transport.name);
            client.match->SendHelloMessage(host.Address());
        });
    }
    // A Bluetooth host "H" (Tom) with clients "C1" (Anna), "C2" (Ben), ... past the handshake.
    MatchDevice& HostWithClients(int count, Technology technology = Technology::Bluetooth) {
        MatchDevice& host = Add("H", "Tom", technology);
        Host(host);
        const char* names[] = {"Anna", "Ben", "Cid"};
        for (int i = 0; i < count; ++i) {
            MatchDevice& client = Add("C" + std::to_string(i + 1), names[i], technology);
            Connect(host, client);
            Frames(30);
        }
        return host;
    }
    MatchDevice& Client(int i) { return *devices.at(static_cast<std::size_t>(i)); }

    void StartMatch(MatchDevice& host) {
        host.Do([&] { host.match->StartMatch(); });
        Frames(10);
    }
    static void Ready(MatchDevice& device) {
        device.Do([&] {
            device.game->DeployRandomShipsPosition();
            device.match->SendShipsPlacement(device.game->ships);
            device.match->SetMyParticipantReadyToPlay();
        });
    }
    // Each device whose turn it is fires at its first square not fired at yet, until both have
    // seen the end of the game.
    void PlayOut(MatchDevice& a, MatchDevice& b, int maxFrames = 6000) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            for (MatchDevice* device : {&a, &b}) {
                GameController& game = *device->game;
                if (game.gameState != GameController::GameState::Running || !game.clickEnabled ||
                    game.currentPlayer != game.MyPlayer())
                    continue;
                const int square = NextTarget(game);
                device->Do([&] { game.OnOpponentSquarePressed(square / 10, square % 10); });
            }
            Frame();
            if (a.game->gameState == GameController::GameState::Ended &&
                b.game->gameState == GameController::GameState::Ended)
                return;
        }
    }
    static int NextTarget(const GameController& game) {
        for (int i = 0; i < 100; ++i) {
            const int square = (i * 37) % 100;  // spread over the grid, every square once
            if (game.opponentSquareState(square / 10, square % 10) == GameController::SQUARE_EMPTY) return square;
        }
        return 0;
    }
    static void ExpectGridsAgree(const MatchDevice& a, const MatchDevice& b) {
        EXPECT_TRUE(a.game->mySquareState == b.game->opponentSquareState);
        EXPECT_TRUE(a.game->opponentSquareState == b.game->mySquareState);
    }

    MatchNetwork network;
    std::vector<std::unique_ptr<MatchDevice>> devices;
};

inline std::string Wire(const MessagePairs& pairs) { return MultiplayerCommunication::BuildMessage(pairs); }

}  // namespace gsd::test
