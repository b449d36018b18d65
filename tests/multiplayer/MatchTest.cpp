/*
 * Plays multiplayer matches between devices living in one process and checks what each side's
 * match, game, screens, dialogs and error reports say afterwards. The usual order is Host,
 * Connect, some frames for the handshake, then StartMatch and Ready if a game is needed. Texts
 * travel at the end of a frame, so the frame counts leave room for answers and repeats. Trouble is
 * staged through network.carrier.lose, which drops the packets it returns true for, or by handing
 * a hand-built text to OnMessageReceived. Packets are told apart by type number, 0 being a
 * confirmation and 1 a hello.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/UiSelectables.h"
#include "shell/Prefs.h"
#include "tests/multiplayer/MatchFixture.h"

namespace gsd::test {
namespace {

using GameState = GameController::GameState;
using Status = MultiplayerParticipant::Status;

// The three names are panel objects under MultiplayerUI/Canvas. Tests that reach into a dialog
// spell out the same name in a full path, so a renamed panel has to be changed in both places.
const char* const CONNECTION_PROBLEM = "ConnectionProblemPanel";
const char* const HOST_CONNECTION = "HostConnectionInfoPanel";
const char* const DIFFERENT_VERSION = "DifferentAppVersionPanel";

// --- handshake

struct HandshakeCase {
    // Becomes the end of the test's name through the lambda in INSTANTIATE_TEST_SUITE_P, so it
    // must be unique in the table and hold only letters, digits or underscores.
    const char* label;
    Technology technology;
    const char* clientReportedAddress;  // what the client's plugin says its address is
    const char* hostNameBeforeHello;    // how the host lists the client until the hello
};

class Handshake : public MatchFixture, public ::testing::WithParamInterface<HandshakeCase> {};

// Connect lists the client on the host at once, under the address on Wifi and the device name on
// Bluetooth. The hellos handled in the next 30 frames (3 s) bring the player's name and tell each
// side the id the other knows it by. In the rows with an unknown address the client's plugin
// reports 02:00:00:00:00:00, and the client must still end up as C1.
TEST_P(Handshake, GivesEveryDeviceItsIdAndEveryParticipantItsName) {
    const HandshakeCase& c = GetParam();
    MatchDevice& host = Add("H", "Tom", c.technology);
    MatchDevice& client = Add("C1", "Anna", c.technology);
    client.transport.reportedAddress = c.clientReportedAddress;
    Host(host);
    Connect(host, client);
    EXPECT_EQ(host.match->Participants().at(0).name, c.hostNameBeforeHello);
    Frames(30);

    EXPECT_EQ(client.MyId(), "C1") << "the host's hello names the client";
    EXPECT_TRUE(client.match->MyIdChecked);
    EXPECT_TRUE(host.match->MyIdChecked);
    EXPECT_EQ(host.match->Participants().at(0).name, "Anna");
    EXPECT_EQ(client.match->Participants().at(0).name, "Tom");
    EXPECT_EQ(client.match->HostId(), "H");
    EXPECT_EQ(host.match->HostId(), "H");
    EXPECT_FALSE(host.DialogShown(DIFFERENT_VERSION)) << "same version on both";
    EXPECT_FALSE(client.DialogShown(DIFFERENT_VERSION));
    EXPECT_TRUE(host.screens.Called("HostSetParticipantAppVersion Anna 1.4"));
    // GoogleTest evaluates the streamed message only when the check fails, so reports[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(host.errors.reports.empty()) << host.errors.reports[0].message;
    EXPECT_TRUE(client.errors.reports.empty()) << client.errors.reports[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Technologies, Handshake,
    ::testing::Values(HandshakeCase{"Bluetooth", Technology::Bluetooth, "C1", "Anna"},
                      HandshakeCase{"BluetoothUnknownAddress", Technology::Bluetooth, "02:00:00:00:00:00", "Anna"},
                      HandshakeCase{"Wifi", Technology::Wifi, "C1", "C1"},
                      HandshakeCase{"WifiUnknownAddress", Technology::Wifi, "02:00:00:00:00:00", "C1"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// On Wifi the host first lists the client by its address, so the lobby entry C1 has to be renamed
// once the hello brings the player's name.
TEST_F(MatchFixture, WifiHostRenamesTheClientInItsLobbyOnTheHello) {
    MatchDevice& host = HostWithClients(1, Technology::Wifi);
    EXPECT_TRUE(host.screens.Called("HostRenameParticipant C1 Anna"));
}

// Both devices had their id checked in the first handshake, so hand-built hellos that call them Q7
// (ypi) must not change it. The host reports the mismatch, while the client keeps C1 and reports
// nothing.
TEST_F(MatchFixture, ASecondHelloWithAnotherIdIsReportedOnTheHostAndIgnoredOnTheClient) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    // A second client whose hello names the host otherwise.
    MatchDevice& second = Add("C2", "Ben");
    Connect(host, second);
    host.communication->OnMessageReceived("C2", Wire({{"_i", "0"}, {"_t", "1"}, {"_mf", "C2"}, {"pi", "C2"},
                                                      {"pn", "Ben"}, {"plmi", "0"}, {"ypi", "Q7"}, {"_mt", "H"}}));
    Frames(2);
    EXPECT_TRUE(host.Reported("participantConnected-myId-already-checked-and-still-not-equals"));
    EXPECT_EQ(host.MyId(), "H");

    client.communication->OnMessageReceived("H", Wire({{"_i", "0"}, {"_t", "1"}, {"pi", "H"}, {"pn", "Tom"},
                                                       {"plmi", "0"}, {"ypi", "Q7"}, {"_mt", "C1"}}));
    Frames(2);
    EXPECT_EQ(client.MyId(), "C1");
    EXPECT_TRUE(client.errors.reports.empty());
}

// A hello whose confirmation was lost comes again; the host greets a device once, so the other
// clients do not list the newcomer twice.
TEST_F(MatchFixture, RepeatedHelloIsNotAnsweredTwice) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& second = Add("C2", "Ben");
    bool lost = false;
    // The assignment is also the return value: the first confirmation from the host to C2 is
    // dropped and sets lost, and from then on everything passes. This has to be installed before
    // Connect, or that confirmation could already have gone through.
    network.carrier.lose = [&](const Packet& p) {
        if (lost || p.from != "H" || p.to != "C2" || p.Type() != 0) return false;
        return lost = true;
    };
    Connect(host, second);
    // Long enough for C2 to miss the confirmation and send its hello again, hence two hellos from
    // C2. The host's two are the one C1 got inside HostWithClients and the one to C2; a third
    // would mean that the repeat was greeted like a newcomer.
    RunFor(12.0f);
    EXPECT_EQ(network.carrier.SentBy("C2", 1).size(), 2u) << "the hello was repeated";
    EXPECT_EQ(network.carrier.SentBy("H", 1).size(), 2u) << "one hello back to each client";
    const MatchDevice& first = Client(1);
    ASSERT_EQ(first.match->Participants().size(), 2u);
    EXPECT_EQ(first.match->Participants()[1].id, "C2");
    EXPECT_EQ(first.match->ConnectedParticipantsCount(), 2);
    EXPECT_EQ(second.match->Participants().size(), 2u) << "the host and the first client";
}

// --- versions

struct VersionCase {
    const char* label;
    const char* hostVersion;
    const char* clientVersion;
    const char* hostDialog;  // start of the host's dialog text, "" for none
    const char* clientDialog;
};

class VersionCheck : public MatchFixture, public ::testing::WithParamInterface<VersionCase> {};

// A difference brings up a dialog on both sides: the older one is told that its own version is
// old, the newer one reads about the other player by name. Only the start of each text is
// compared.
TEST_P(VersionCheck, ShowsTheDialogOfTheOlderSide) {
    const VersionCase& c = GetParam();
    MatchDevice& host = Add("H", "Tom");
    MatchDevice& client = Add("C1", "Anna");
    // The versions are set before hosting and connecting, so that the ones exchanged in the
    // handshake are those of the case.
    host.match->SetApplicationInfo({"Grid Strike Duels", "com.example.gridstrike", c.hostVersion, "", "", ""});
    client.match->SetApplicationInfo({"Grid Strike Duels", "com.example.gridstrike", c.clientVersion, "", "", ""});
    Host(host);
    Connect(host, client);
    Frames(30);
    for (auto [device, expected] : {std::pair{&host, c.hostDialog}, std::pair{&client, c.clientDialog}}) {
        const std::string prefix = expected;
        EXPECT_EQ(device->DialogShown(DIFFERENT_VERSION), !prefix.empty()) << device->Address();
        if (!prefix.empty()) {
            EXPECT_TRUE(device->DialogText(DIFFERENT_VERSION).starts_with(prefix)) << device->Address();
        }
    }
}

// Versions compare as decimal numbers, not part by part. In the last row 1.10 counts as 1.1, which
// is below 1.9, so the host is the older side and gets the same text as with 1.4 against 1.5.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheck,
    ::testing::Values(VersionCase{"Same", "1.4", "1.4", "", ""},
                      VersionCase{"ClientNewer", "1.4", "1.5", "You are using older version", "Player <b>Tom</b>"},
                      VersionCase{"HostNewer", "1.6", "1.5", "Player <b>Anna</b>", "You are using older version"},
                      VersionCase{"DecimalNumbers", "1.10", "1.9", "You are using older version", "Player <b>Tom</b>"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// Both sides share a version in the handshake, so the dialog comes from the injected text alone.
// For the older peer with 1.3 it offers a toggle and no negative button; ticking the toggle and
// pressing the positive button closes the dialog and stores the preference.
TEST_F(MatchFixture, VersionDialogIsShownOncePerMatchAndCanBeSilencedForOlderPeers) {
    MatchDevice& host = HostWithClients(1);
    // Hands the host a version text as if C1 had sent it, then steps two frames so that it is
    // handled. The ids carry on from the last one recorded for C1, so the callers pass next and
    // then next + 1.
    const auto version = [&](int id, const char* av) {
        host.communication->OnMessageReceived(
            "C1", Wire({{"_i", std::to_string(id)}, {"_t", "18"}, {"_mf", "C1"}, {"pi", "C1"},
                        {"a", "com.example.gridstrike"}, {"av", av}}));
        Frames(2);
    };
    const int next = host.match->Participants()[0].lastMessageId + 1;
    version(next, "1.3");
    ASSERT_TRUE(host.DialogShown(DIFFERENT_VERSION));
    UiObject& dialog = host.tree.Require("MultiplayerUI/Canvas/DifferentAppVersionPanel/Dialog");
    EXPECT_FALSE(dialog.Require("Buttons/NegativeButton").ActiveSelf());
    EXPECT_TRUE(dialog.Require("Toggle").ActiveSelf());
    dialog.Require("Toggle").Require<UiToggle>().SetIsOn(true);
    host.Do([&] { dialog.Require("Buttons/PositiveButton").Require<UiButton>().Press(); });
    EXPECT_FALSE(host.DialogShown(DIFFERENT_VERSION));
    EXPECT_TRUE(host.Do([] { return Prefs::Load(Multiplayer::PREF_APP_VERSION_IGNORE_DIALOG, false); }));

    // Against 1.5 the host is the older side, which would call for another text than 1.3 did, and
    // even so no second dialog comes up in this match.
    version(next + 1, "1.5");
    EXPECT_FALSE(host.DialogShown(DIFFERENT_VERSION)) << "once per match";
}

// One text names another application, the other leaves the application out and has a version that
// is no number. Although 9.0 is higher than the host's version, it must not be compared across
// applications. The lobby entry gets null instead of a version, and the unreadable one ends in an
// error report, not in a dialog.
TEST_F(MatchFixture, VersionOfAnotherApplicationOnlyMarksTheParticipantInTheLobby) {
    MatchDevice& host = HostWithClients(1);
    const int next = host.match->Participants()[0].lastMessageId + 1;
    host.communication->OnMessageReceived("C1", Wire({{"_i", std::to_string(next)}, {"_t", "18"}, {"_mf", "C1"},
                                                      {"pi", "C1"}, {"a", "com.other"}, {"av", "9.0"}}));
    host.communication->OnMessageReceived("C1", Wire({{"_i", std::to_string(next + 1)}, {"_t", "18"}, {"_mf", "C1"},
                                                      {"pi", "C1"}, {"av", "one"}}));
    Frames(3);
    EXPECT_TRUE(host.screens.Called("HostSetParticipantAppVersion Anna null"));
    EXPECT_FALSE(host.DialogShown(DIFFERENT_VERSION));
    EXPECT_TRUE(host.Reported("app-version-parse-error"));
}

// --- start, readiness, play, rematch

TEST_F(MatchFixture, StartGivesTheHostSlotOneAndTheClientSlotTwo) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    StartMatch(host);
    EXPECT_EQ(host.match->state, MatchState::Connected);
    EXPECT_EQ(client.match->state, MatchState::Connected);
    EXPECT_TRUE(client.screens.Called("HideClientPanel 1"));
    // playersName is indexed by slot and not by whose device it is, so both devices expect the
    // same order: index 0 for slot 1, index 1 for slot 2.
    for (MatchDevice* device : {&host, &client}) {
        EXPECT_TRUE(device->screens.Called("setup.Show"));
        EXPECT_TRUE(device->screens.Called("chat.Visible 1"));
        EXPECT_EQ(device->game->playersName[0], "Tom");
        EXPECT_EQ(device->game->playersName[1], "Anna");
    }
    EXPECT_EQ(host.game->MyPlayer(), 1);
    EXPECT_EQ(client.game->MyPlayer(), 2);
    // Participants() holds the others and not the device itself, so the host finds the client's
    // slot 2 here and the client finds the host's slot 1.
    EXPECT_EQ(host.match->Participants()[0].selectedPlayerId, 2);
    EXPECT_EQ(client.match->Participants()[0].selectedPlayerId, 1);
}

// The client readies first and its game must wait. The host then already knows that the client is
// ready, so it starts inside its own call, without a frame passing, and the client follows once
// the host's news has arrived. The game is played to its end, the grids are compared, and a
// rematch goes the same way after both have asked for it.
TEST_F(MatchFixture, BothGamesStartWhenBothAreReadyAndEndAlikeThenRematch) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    StartMatch(host);
    Ready(client);
    Frames(10);
    EXPECT_NE(client.game->gameState, GameState::Running) << "the host is not ready yet";
    EXPECT_NE(host.game->gameState, GameState::Running);
    EXPECT_TRUE(host.match->Participants()[0].readyToPlay);
    Ready(host);
    EXPECT_EQ(host.game->gameState, GameState::Running) << "the last to be ready starts at once";
    Frames(10);
    EXPECT_EQ(client.game->gameState, GameState::Running);
    EXPECT_TRUE(client.screens.Called("event Multiplayer-Bluetooth action StartGame"));
    EXPECT_FALSE(host.match->allParticipantsReadyToPlay()) << "readiness is cleared when the game starts";
    // Ships keep their index on the way, so ship i of one device must be opponentShips[i] on the
    // other. Row and column are checked in one direction, orientation in the other.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(client.game->opponentShips[i].row, host.game->ships[i].row);
        EXPECT_EQ(client.game->opponentShips[i].col, host.game->ships[i].col);
        EXPECT_EQ(host.game->opponentShips[i].orientation, client.game->ships[i].orientation);
    }

    // PlayOut gives up silently after 6000 frames, so the state has to be asserted afterwards; a
    // stalled game would otherwise show only as a rematch that does not start.
    PlayOut(host, client);
    ASSERT_EQ(host.game->gameState, GameState::Ended);
    ASSERT_EQ(client.game->gameState, GameState::Ended);
    ExpectGridsAgree(host, client);
    EXPECT_NE(host.game->GameResult(), client.game->GameResult());

    const int hostPlayer = host.game->MyPlayer();
    host.Do([&] { host.match->RematchRequest(); });
    Frames(10);
    EXPECT_EQ(host.game->gameState, GameState::Ended) << "waits for the other's request";
    client.Do([&] { client.match->RematchRequest(); });
    Frames(10);
    EXPECT_EQ(host.game->gameState, GameState::Running);
    EXPECT_EQ(client.game->gameState, GameState::Running);
    EXPECT_NE(host.game->MyPlayer(), client.game->MyPlayer());
    // The host was player 1 in the first game. If it lost, it stays player 1 and both sides of the
    // comparison are true; if it won, it becomes player 2 and both are false. GameResult is read
    // after the rematch has begun, so it still has to hold the result of the finished game.
    EXPECT_EQ(host.game->MyPlayer() == hostPlayer, host.game->GameResult() == GameController::GameResultType::Lose)
        << "the loser becomes player 1";
    PlayOut(host, client);
    ASSERT_EQ(host.game->gameState, GameState::Ended);
    ExpectGridsAgree(host, client);
    EXPECT_TRUE(host.errors.reports.empty()) << host.errors.reports[0].message;
    EXPECT_TRUE(client.errors.reports.empty()) << client.errors.reports[0].message;
}

// A second client has no player slot: the players do not wait for it, and it is nobody's opponent.
TEST_F(MatchFixture, ASecondClientOnlyWatches) {
    MatchDevice& host = HostWithClients(2);
    MatchDevice& player = Client(1);
    MatchDevice& watcher = Client(2);
    StartMatch(host);
    Ready(host);
    Ready(player);
    // The watcher is not made ready, yet the two games start. It belongs to the match all the
    // same: its state is Connected while its game is not Running.
    Frames(20);
    EXPECT_EQ(host.game->gameState, GameState::Running);
    EXPECT_EQ(player.game->gameState, GameState::Running);
    EXPECT_NE(watcher.game->gameState, GameState::Running);
    EXPECT_EQ(watcher.match->state, MatchState::Connected);
}

// Only the opponent's slot moves ships and fires: the players drop what a watcher sends, with a report.
TEST_F(MatchFixture, AWatcherNeitherFiresNorMovesShips) {
    MatchDevice& host = HostWithClients(2);
    MatchDevice& player = Client(1);
    MatchDevice& watcher = Client(2);
    StartMatch(host);
    Ready(host);
    Ready(player);
    Frames(20);
    ASSERT_EQ(host.game->gameState, GameState::Running);
    // A copy and not a reference, so that the ships can be compared with it after the watcher's
    // texts have arrived.
    const std::vector<Ship> hostView = host.game->opponentShips;
    // The texts go straight to the communication layer, past the watcher's own match and game, and
    // reach C1 through the host. Both players therefore have to refuse them on their own. Nobody
    // has fired yet, so square 3,4 stays empty unless the watcher's shot got through.
    watcher.Do([&] {
        watcher.communication->SendMessageToAll(MultiplayerMessage::TYPE_SHIPS_PLACEMENT,
                                                {{MultiplayerMessage::SHIPS_PLACEMENT_SHIP_DATA, "1;0;0;0"}});
        watcher.communication->SendMessageToAll(MultiplayerMessage::TYPE_SHOT_ON_POSITION,
                                                {{MultiplayerMessage::SHOT_ROW, "3"}, {MultiplayerMessage::SHOT_COLUMN, "4"}});
    });
    Frames(20);

    for (MatchDevice* device : {&host, &player}) {
        EXPECT_EQ(device->game->mySquareState(3, 4), GameController::SQUARE_EMPTY) << device->Address();
        EXPECT_TRUE(device->Reported("ShotOnPosition-not-from-opponent")) << device->Address();
        EXPECT_TRUE(device->Reported("ShipsPlacement-not-from-opponent")) << device->Address();
    }
    EXPECT_EQ(host.game->opponentShips.front().GetPositions(false), hostView.front().GetPositions(false));
}

// The host is ready and C1 is not, so the departure removes the one player the host was waiting
// for. The watcher still counts as connected, but a ready host with nobody in the second slot must
// not start a game.
TEST_F(MatchFixture, WithOnlyAWatcherLeftNoGameStarts) {
    MatchDevice& host = HostWithClients(2);
    MatchDevice& player = Client(1);
    StartMatch(host);
    Ready(host);
    player.Do([&] { player.match->LeaveMatch(); });
    Frames(10);
    EXPECT_EQ(host.match->ConnectedParticipantsCount(), 1);
    EXPECT_NE(host.game->gameState, GameState::Running);
}

// Two texts sent in one call arrive as two. The chat line holds an escaped ampersand and is
// expected unchanged, so it must not be decoded on the way.
TEST_F(MatchFixture, HostStartsGameAndChatReachTheClient) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    StartMatch(host);
    host.Do([&] {
        host.communication->SendMessageToAll(MultiplayerMessage::TYPE_HOST_STARTS_GAME);
        host.communication->SendMessageToAll(MultiplayerMessage::TYPE_CHAT_MESSAGE, {{"chm", "[Tom]: hi &amp; bye"}});
    });
    Frames(10);
    EXPECT_TRUE(client.screens.Called("setup.StartGame"));
    EXPECT_EQ(client.screens.chat, std::vector<std::string>{"[Tom]: hi &amp; bye"});
}

// --- leaving

TEST_F(MatchFixture, LeaveMatchWaitsAFrameToDisconnectAndAnotherToClear) {
    // The host's scene is stepped alone, without delivering packets, so that the state after each
    // step can be seen. The call itself changes nothing, the first step leaves the transport, and
    // the second clears the participants and the role.
    MatchDevice& host = HostWithClients(1);
    host.Do([&] { host.match->LeaveMatch(); });
    EXPECT_EQ(host.match->state, MatchState::MatchSetup);
    host.scene.Step(MATCH_FRAME);
    EXPECT_EQ(host.match->state, MatchState::LeavingMatch);
    EXPECT_EQ(host.transport.leaveCount, 1);
    EXPECT_NE(host.match->MyParticipant(), nullptr);
    host.scene.Step(MATCH_FRAME);
    EXPECT_EQ(host.match->state, MatchState::StandBy);
    EXPECT_EQ(host.match->MyParticipant(), nullptr);
    EXPECT_TRUE(host.match->Participants().empty());
    EXPECT_EQ(host.match->communicationRole, Role::None);
    EXPECT_EQ(host.match->technology, Technology::Bluetooth) << "kept after a match";
    EXPECT_TRUE(host.screens.Called("chat.Clear"));
    EXPECT_TRUE(host.screens.Called("lobby.Show"));

    host.Do([&] { host.match->LeaveMatch(); });
    host.scene.Step(MATCH_FRAME);
    EXPECT_EQ(host.transport.leaveCount, 1) << "nothing to leave in StandBy";
}

// Two ways out asked for in one frame (a dialog's button and the peer's goodbye, say) take the
// match down once.
struct TeardownCase {
    const char* label;
    bool firstLeaves;   // false: Clear
    bool secondLeaves;  // false: Clear
    // Decided by the request that comes first: a leave disconnects once whatever follows, while a
    // clear does not touch the transport and a leave after it in the same frame adds nothing.
    int transportLeaves;
};

class TwoTeardownsInAFrame : public MatchFixture, public ::testing::WithParamInterface<TeardownCase> {};

// Both requests are made before any step. Four steps are more than the two a leave needs, so a
// second teardown would have time to show up as another lobby.Show or chat.Clear, which is why
// these are counted and not just looked up.
TEST_P(TwoTeardownsInAFrame, TakeTheMatchDownOnce) {
    const TeardownCase& c = GetParam();
    MatchDevice& host = HostWithClients(1);
    host.Do([&] {
        for (const bool leave : {c.firstLeaves, c.secondLeaves}) {
            if (leave)
                host.match->LeaveMatch();
            else
                host.match->Clear();
        }
    });
    for (int i = 0; i < 4; ++i) host.scene.Step(MATCH_FRAME);
    EXPECT_EQ(host.match->state, MatchState::StandBy);
    EXPECT_EQ(host.transport.leaveCount, c.transportLeaves);
    const auto& calls = host.screens.calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "lobby.Show"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "chat.Clear"), 1);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoTeardownsInAFrame,
                         ::testing::Values(TeardownCase{"LeaveTwice", true, true, 1},
                                           TeardownCase{"ClearTwice", false, false, 0},
                                           TeardownCase{"LeaveThenClear", true, false, 1},
                                           TeardownCase{"ClearThenLeave", false, true, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.label); });

// Unlike LeaveMatch, this reaches StandBy in a single step and leaves the transport alone. Until
// that step the state is unchanged, so what runs later in the same frame still sees the match.
TEST_F(MatchFixture, ClearWaitsOneFrame) {
    MatchDevice& host = HostWithClients(1);
    host.Do([&] { host.match->Clear(); });
    EXPECT_EQ(host.match->state, MatchState::MatchSetup);
    host.scene.Step(MATCH_FRAME);
    EXPECT_EQ(host.match->state, MatchState::StandBy);
    EXPECT_EQ(host.transport.leaveCount, 0);
}

// The call does more than refuse: it also leaves the match that is still open. No new setup
// follows by itself, so a caller that gets false has to try again once the device is in StandBy.
TEST_F(MatchFixture, StartingASetupWhileAMatchIsNotClearedFinishesTheOldOne) {
    MatchDevice& host = HostWithClients(1);
    host.Do([&] { EXPECT_FALSE(host.match->StartMatchSetup()); });
    EXPECT_TRUE(host.Reported("previous-game-not-cleared"));
    Frames(3);
    EXPECT_EQ(host.match->state, MatchState::StandBy);
    EXPECT_EQ(host.transport.leaveCount, 1);
}

// Before the match has started a leaver is taken off the list instead of being kept as
// Disconnected. C1 is connected to the host alone, so it can learn of Ben's departure only from
// there.
TEST_F(MatchFixture, ParticipantLeavingTheLobbyIsRemoved) {
    MatchDevice& host = HostWithClients(2);
    MatchDevice& first = Client(1);
    MatchDevice& second = Client(2);
    second.Do([&] { second.match->LeaveMatch(); });
    Frames(10);
    ASSERT_EQ(host.match->Participants().size(), 1u);
    EXPECT_EQ(host.match->Participants()[0].id, "C1");
    EXPECT_EQ(first.match->Participants().size(), 1u) << "the host's notice removes it on the other client";
    EXPECT_TRUE(first.screens.Called("ClientRemoveConnectedDevice Ben"));
    EXPECT_EQ(first.match->state, MatchState::MatchSetup);
}

// A participant looked up once is still the same one after others have connected and left.
TEST_F(MatchFixture, ParticipantLookedUpStaysValidWhileOthersComeAndGo) {
    MatchDevice& host = Add("H", "Tom");
    Host(host);
    host.Do([&] {
        host.match->OnParticipantConnected("C1", "Anna");
        // Taken before 39 more connect: the list must not move its entries as it grows, or this
        // pointer would dangle. The count at the end is Anna plus the guests C2 to C40, 40 in all,
        // less C2.
        MultiplayerParticipant* anna = host.match->GetParticipant("C1");
        for (int i = 2; i <= 40; ++i) host.match->OnParticipantConnected("C" + std::to_string(i), "Guest");
        host.match->OnParticipantDisconnected("C2");  // struck from the lobby's list
        EXPECT_EQ(anna->name, "Anna");
        EXPECT_EQ(host.match->GetParticipant("C1"), anna);
        EXPECT_EQ(host.match->GetParticipant("C2"), nullptr);
        EXPECT_EQ(host.match->Participants().size(), 39u);
    });
}

// The third device has no player slot, so its readiness holds the game back; once it leaves the
// match it stays listed as Disconnected and the two players' game starts.
TEST_F(MatchFixture, ParticipantLeavingAStartedMatchStaysDisconnected) {
    MatchDevice& host = HostWithClients(2);
    MatchDevice& player = Client(1);
    MatchDevice& watcher = Client(2);
    StartMatch(host);
    Ready(host);
    Ready(player);
    Frames(20);
    // Both games already run with the watcher still connected and not ready, so what follows shows
    // that its departure leaves them alone.
    ASSERT_EQ(host.game->gameState, GameState::Running);
    ASSERT_EQ(player.game->gameState, GameState::Running);
    watcher.Do([&] { watcher.match->LeaveMatch(); });
    Frames(10);
    // Still two entries, unlike in the lobby: only the status changes, so
    // ConnectedParticipantsCount and not the size of the list tells how many are left.
    ASSERT_EQ(host.match->Participants().size(), 2u);
    EXPECT_EQ(host.match->Participants()[1].status, Status::Disconnected);
    EXPECT_EQ(host.match->ConnectedParticipantsCount(), 1);
    EXPECT_EQ(player.match->GetParticipant("C2")->status, Status::Disconnected);
    EXPECT_EQ(host.game->gameState, GameState::Running);
    EXPECT_EQ(player.game->gameState, GameState::Running);
    EXPECT_EQ(player.match->state, MatchState::Connected);
}

// With its only opponent gone the host takes its own match down without being asked. The six
// frames have to cover the client's goodbye, its delivery and the host's own leave, which takes
// two.
TEST_F(MatchFixture, OnlyOpponentLeavingARunningGameEndsTheMatch) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    StartMatch(host);
    Ready(host);
    Ready(client);
    Frames(20);
    ASSERT_EQ(host.game->gameState, GameState::Running);
    client.Do([&] { client.match->LeaveMatch(); });
    Frames(6);
    EXPECT_EQ(host.match->state, MatchState::StandBy);
    EXPECT_TRUE(host.screens.Called("lobby.Show"));
}

// The client goes through a full leave and not just a clear, as its leaveCount of 1 shows.
TEST_F(MatchFixture, HostLeavingMakesTheClientLeave) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    StartMatch(host);
    host.Do([&] { host.match->LeaveMatch(); });
    Frames(6);
    EXPECT_EQ(client.match->state, MatchState::StandBy);
    EXPECT_EQ(client.transport.leaveCount, 1);
    EXPECT_TRUE(client.screens.Called("lobby.Show"));
}

// In the lobby a leaver is struck from the list, but a client without its host has no match left:
// it leaves, so that it can join the next host.
class HostLeavingTheLobby : public MatchFixture, public ::testing::WithParamInterface<Technology> {};

// The same client then joins a second host, which shows that nothing of the old match is in the
// way: Connect calls StartMatchSetup and expects it to succeed, and that call refuses while an
// earlier match is still open.
TEST_P(HostLeavingTheLobby, MakesTheClientLeaveCleanly) {
    MatchDevice& host = HostWithClients(1, GetParam());
    MatchDevice& client = Client(1);
    host.Do([&] { host.match->LeaveMatch(); });
    Frames(6);
    EXPECT_EQ(client.match->state, MatchState::StandBy);
    EXPECT_EQ(client.match->MyParticipant(), nullptr);
    EXPECT_EQ(client.transport.leaveCount, 1);

    MatchDevice& next = Add("H2", "Una", GetParam());
    Host(next);
    Connect(next, client);
    Frames(30);
    EXPECT_FALSE(client.Reported("previous-game-not-cleared"));
    EXPECT_EQ(client.match->state, MatchState::MatchSetup);
    EXPECT_TRUE(client.match->MyIdChecked);
    EXPECT_EQ(client.match->GetParticipant("H2")->name, "Una");
}

INSTANTIATE_TEST_SUITE_P(DeviceTechnologies, HostLeavingTheLobby,
                         ::testing::Values(Technology::Bluetooth, Technology::Wifi),
                         [](const auto& testCase) { return std::string(ToString(testCase.param)); });

// Losing what the host sends leaves the client's shot unconfirmed, although the shot itself gets
// through. Within 5.5 s the dialog is up and the board is blocked. When packets pass again, a
// repeat is confirmed and the dialog closes by itself; in the second round the loss goes on and
// the button closes it by leaving the match.
TEST_F(MatchFixture, UnconfirmedTextShowsTheConnectionProblemDialogWhoseButtonLeaves) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    StartMatch(host);
    network.carrier.lose = [](const Packet& p) { return p.from == "H"; };
    client.Do([&] { client.match->ShotOnPosition(1, 2); });
    RunFor(5.5f);
    ASSERT_TRUE(client.DialogShown(CONNECTION_PROBLEM));
    EXPECT_EQ(client.DialogText(CONNECTION_PROBLEM), "There is a connection problem.\nWaiting for response...");
    EXPECT_TRUE(client.game->IgnoreInput());
    network.carrier.lose = nullptr;
    RunFor(6.0f);
    EXPECT_FALSE(client.DialogShown(CONNECTION_PROBLEM)) << "the repeat was confirmed";
    EXPECT_FALSE(client.game->IgnoreInput());

    network.carrier.lose = [](const Packet& p) { return p.from == "H"; };
    client.Do([&] { client.match->ShotOnPosition(3, 4); });
    RunFor(5.5f);
    ASSERT_TRUE(client.DialogShown(CONNECTION_PROBLEM));
    client.Do([&] {
        client.tree.Require("MultiplayerUI/Canvas/ConnectionProblemPanel/Dialog/Buttons/NegativeButton")
            .Require<UiButton>()
            .Press();
    });
    Frames(3);
    EXPECT_EQ(client.match->state, MatchState::StandBy);
    EXPECT_FALSE(client.DialogShown(CONNECTION_PROBLEM));
}

// The board stays blocked until neither dialog is up, whichever closes first.
TEST_F(MatchFixture, BoardInputReturnsOnlyOnceBothMatchDialogsAreClosed) {
    MatchDevice& host = HostWithClients(1);
    StartMatch(host);
    // Both orders are tried. After the first dialog closes input must still be ignored, and after
    // the second it must be back; a single on/off switch shared by the two would fail the first of
    // these checks.
    for (const bool problemClosesFirst : {true, false}) {
        SCOPED_TRACE(problemClosesFirst ? "connection problem first" : "host connection panel first");
        host.Do([&] {
            host.match->ShowConnectionProblemDialog("There is a connection problem.");
            host.match->ShowHostConnectionInfoPanel();
            if (problemClosesFirst)
                host.match->HideConnectionProblemDialog();
            else
                host.match->HideHostConnectionInfoPanel();
        });
        EXPECT_TRUE(host.game->IgnoreInput());
        host.Do([&] {
            if (problemClosesFirst)
                host.match->HideHostConnectionInfoPanel();
            else
                host.match->HideConnectionProblemDialog();
        });
        EXPECT_FALSE(host.game->IgnoreInput());
    }
}

// --- relay

class Relay : public MatchFixture {
protected:
    // GoogleTest calls this before each test. Three clients are the most HostWithClients can make,
    // as it has three names to give.
    void SetUp() override {
        host = &HostWithClients(3);
        StartMatch(*host);
        a = &Client(1);
        b = &Client(2);
        c = &Client(3);
    }
    // A client has the host as its only peer, so a line it sends gets to the other clients through
    // the host's relay.
    static void Chat(MatchDevice& device, const std::string& line) {
        device.Do([&] { device.communication->SendMessageToAll(MultiplayerMessage::TYPE_CHAT_MESSAGE, {{"chm", line}}); });
    }
    // Counts over everything sent since the devices were added, handshake included, so a caller
    // compares with a count taken earlier instead of expecting a fixed number.
    int ConfirmationsTo(const std::string& to) {
        int count = 0;
        for (const Packet& p : network.carrier.sent)
            if (p.from == "H" && p.to == to && p.Type() == 0) ++count;
        return count;
    }
    // Set in SetUp and owned by the fixture's devices, which keeps each one behind its own
    // pointer, so these stay valid if more are added.
    MatchDevice* host = nullptr;
    MatchDevice* a = nullptr;
    MatchDevice* b = nullptr;
    MatchDevice* c = nullptr;
};

// The host confirms a text to its author only after the recipients have confirmed the relay. C3
// gets and shows Anna's line, but its confirmation is dropped, so C1 stays unconfirmed and Ben's
// line waits on the host. Once C3's confirmations pass, the repeat completes the relay and Ben's
// line goes out.
TEST_F(Relay, ClientTextReachesTheOthersAndIsConfirmedAfterThem) {
    const int before = ConfirmationsTo("C1");
    bool holdC = true;
    network.carrier.lose = [&](const Packet& p) { return holdC && p.from == "C3" && p.Type() == 0; };
    Chat(*a, "[Anna]: one");
    Frames(6);
    EXPECT_EQ(b->screens.chat, std::vector<std::string>{"[Anna]: one"});
    EXPECT_EQ(c->screens.chat, std::vector<std::string>{"[Anna]: one"});
    EXPECT_EQ(host->screens.chat, std::vector<std::string>{"[Anna]: one"});
    EXPECT_EQ(ConfirmationsTo("C1"), before) << "C3 has not confirmed yet";

    Chat(*b, "[Ben]: two");  // held back on the host meanwhile
    Frames(6);
    EXPECT_EQ(a->screens.chat.size(), 0u);
    holdC = false;
    RunFor(6.0f);  // the relay is repeated to C3, which confirms
    EXPECT_GT(ConfirmationsTo("C1"), before);
    RunFor(6.0f);
    EXPECT_EQ(a->screens.chat, std::vector<std::string>{"[Ben]: two"});
    // C3 was sent Anna's line more than once and must show it once.
    EXPECT_EQ(c->screens.chat, (std::vector<std::string>{"[Anna]: one", "[Ben]: two"}));
    EXPECT_EQ(host->screens.chat, (std::vector<std::string>{"[Anna]: one", "[Ben]: two"}));
    EXPECT_FALSE(host->DialogShown(CONNECTION_PROBLEM));
}

// The last recipient the relay waits for leaves: the relay completes and the texts held back behind
// it go on.
TEST_F(Relay, CompletesWhenTheLastUnconfirmedRecipientLeaves) {
    // Nothing C3 sends gets out, so the relay of Anna's line cannot complete by confirmation and
    // Ben's line waits behind it.
    network.carrier.lose = [](const Packet& p) { return p.from == "C3"; };
    Chat(*a, "[Anna]: one");
    Frames(6);
    Chat(*b, "[Ben]: two");
    Frames(6);
    // C3 cannot say goodbye, so the break is staged from outside: the connection is removed on
    // both transports before the host's match is told. The host then has to stop waiting for C3
    // and let Ben's line go.
    c->transport.peers.clear();
    host->transport.Close("C3");
    host->Do([&] { host->match->OnParticipantDisconnected("C3"); });
    RunFor(3.0f);
    EXPECT_EQ(a->screens.chat, std::vector<std::string>{"[Ben]: two"});
    EXPECT_EQ(b->screens.chat, std::vector<std::string>{"[Anna]: one"});
    EXPECT_FALSE(host->Reported("server-participant-not-found"));
}

// The author leaves while its text is still unconfirmed by a recipient: the text still reaches the
// rest, and later texts are not held back for ever.
TEST_F(Relay, CompletesWhenTheAuthorLeaves) {
    bool holdC = true;
    // Here the packets to C3 are lost and not those from it, so C3 has not seen Anna's line when
    // she leaves. It can arrive only as a repeat from the host, at a time when its author is no
    // longer there to be told.
    network.carrier.lose = [&](const Packet& p) { return holdC && p.to == "C3"; };
    Chat(*a, "[Anna]: one");
    Frames(6);
    a->Do([&] { a->match->LeaveMatch(); });
    Frames(4);
    Chat(*b, "[Ben]: two");
    Frames(4);
    holdC = false;
    RunFor(12.0f);
    EXPECT_EQ(c->screens.chat, (std::vector<std::string>{"[Anna]: one", "[Ben]: two"}));
    EXPECT_EQ(host->screens.chat, (std::vector<std::string>{"[Anna]: one", "[Ben]: two"}));
}

// When a relay completes, the host releases a held-back text while its own queued text still
// waits; a text it sends in that moment goes behind the queued one, not before it. Sent before it,
// a repeat of the queued one (its confirmation lost) would reach a client after the later text
// and be taken for a new one.
TEST_F(Relay, HostTextSentWhileItsQueueWaitsKeepsItsOrder) {
    bool holdC = true;
    bool confirmationLost = false;
    std::string firstConfirmation;
    // Drops two things: C3's confirmations while holdC is set, which keeps the relay open, and,
    // once, C2's confirmation of the host's first line. The check for an empty firstConfirmation
    // is needed because a search for an empty text succeeds in any packet, so an unrelated one
    // from C2 would be dropped instead.
    network.carrier.lose = [&](const Packet& p) {
        if (holdC && p.from == "C3" && p.Type() == 0) return true;
        if (confirmationLost || firstConfirmation.empty() || p.from != "C2" ||
            p.text.find(firstConfirmation) == std::string::npos)
            return false;
        return confirmationLost = true;
    };
    Chat(*a, "[Anna]: one");
    Frames(6);
    Chat(*host, "[Tom]: first");  // queued behind the relay
    // The number is read right after sending, while the first line is still the host's latest
    // text. It is spelled out as on the wire, with type 0, that number and H as the addressee, so
    // that the confirmation of this one text matches.
    firstConfirmation = "<_t>0</_t><_i>" + std::to_string(host->communication->LastMessageId()) + "</_i><_mt>H</_mt>";
    Chat(*b, "[Ben]: two");       // held back behind it
    Frames(6);
    holdC = false;
    bool sentInTheGap = false;
    // Finds the moment by asking for the host's status after each frame: isServerForward reads
    // False once the relay is over. The 100 frames are 10 s, enough for the repeat to C3, and the
    // assertion below fails if the moment does not come.
    for (int frame = 0; frame < 100 && !sentInTheGap; ++frame) {
        Frame();
        const std::string status = host->Do([&] { return host->communication->GetStatusInformation(); });
        if (status.find("isServerForward: False") == std::string::npos) continue;
        Chat(*host, "[Tom]: second");
        sentInTheGap = true;
    }
    ASSERT_TRUE(sentInTheGap);
    RunFor(12.0f);
    // Without this loss no repeat of the first line would follow, and the order below would prove
    // little.
    EXPECT_TRUE(confirmationLost);
    // Lines from Anna and Ben are left out, since the host's own order is in question. A repeat of
    // the first line taken for a new text would show up as a third one.
    for (MatchDevice* client : {a, b, c}) {
        std::vector<std::string> fromHost;
        for (const std::string& line : client->screens.chat)
            if (line.starts_with("[Tom]")) fromHost.push_back(line);
        EXPECT_EQ(fromHost, (std::vector<std::string>{"[Tom]: first", "[Tom]: second"})) << client->Address();
    }
}

// A client repeats a text the host holds back; the host keeps it once, so it is relayed once.
TEST_F(Relay, RepeatOfAHeldBackTextIsHeldOnce) {
    bool holdC = true;
    // C3's missing confirmation keeps Anna's relay open for the whole 16 s, so Ben's text stays
    // held back and unconfirmed and his device goes on repeating it.
    network.carrier.lose = [&](const Packet& p) { return holdC && p.from == "C3" && p.Type() == 0; };
    Chat(*a, "[Anna]: one");
    Frames(6);
    Chat(*b, "[Ben]: two");
    RunFor(16.0f);  // B repeats its text three times meanwhile
    holdC = false;
    RunFor(12.0f);
    int relayedToA = 0;
    for (const Packet& p : network.carrier.sent)
        if (p.from == "H" && p.to == "C1" && p.text.find("[Ben]: two") != std::string::npos) ++relayedToA;
    EXPECT_EQ(relayedToA, 1);
    EXPECT_EQ(a->screens.chat, std::vector<std::string>{"[Ben]: two"});
}

// A text whose author is not the client that sent it is not passed on as someone else's.
TEST_F(Relay, TextNamingAnotherAuthorIsNotRelayed) {
    // Numbered as C1's next text, so that what stops it is the difference between the sender C1
    // and the author C2 in _mf, and not its number.
    const int next = host->match->GetParticipant("C1")->lastMessageId + 1;
    host->communication->OnMessageReceived(
        "C1", Wire({{"_i", std::to_string(next)}, {"_t", "17"}, {"_mf", "C2"}, {"chm", "[Ben]: forged"}}));
    Frames(6);
    EXPECT_TRUE(host->Reported("server-forward-author-mismatch"));
    EXPECT_TRUE(b->screens.chat.empty());
    EXPECT_TRUE(c->screens.chat.empty());
}

// Two clients join together and the first one's hello is lost, so the host greets the
// second first and relays its version text to the first, whose id is not checked yet. The first
// confirms it for its author, the relay completes and the first is greeted after all.
TEST_F(MatchFixture, ClientGreetedLateConfirmsATextRelayedBeforeItsHelloForItsAuthor) {
    MatchDevice& host = Add("H", "Tom", Technology::Wifi);
    MatchDevice& first = Add("C1", "Anna", Technology::Wifi);
    MatchDevice& second = Add("C2", "Ben", Technology::Wifi);
    Host(host);
    bool helloLost = false;
    // Only C1's first hello is lost. The repeat has to get through, since C1 is greeted because of
    // it.
    network.carrier.lose = [&](const Packet& p) {
        if (helloLost || p.from != "C1" || p.Type() != MultiplayerMessage::TYPE_HELLO_MESSAGE) return false;
        return helloLost = true;
    };
    Connect(host, first);
    Connect(host, second);
    RunFor(20.0f);

    bool relayedToFirstBeforeItsHello = false;
    // Goes through the packets in the order they were sent and stops at the host's first hello to
    // C1. A version text by C2 (_mf) met before that is the relay in question. If a change in
    // timing no longer produces it, the test fails here instead of passing without having tried
    // the case.
    for (const Packet& p : network.carrier.sent) {
        if (p.from != "H" || p.to != "C1") continue;
        if (p.Type() == MultiplayerMessage::TYPE_HELLO_MESSAGE) break;
        if (p.Type() == MultiplayerMessage::TYPE_APP_VERSION && p.text.find("<_mf>C2</_mf>") != std::string::npos)
            relayedToFirstBeforeItsHello = true;
    }
    ASSERT_TRUE(helloLost);
    EXPECT_TRUE(relayedToFirstBeforeItsHello) << "the scene needs the relay to reach C1 before its hello";
    bool confirmedForTheAuthor = false;
    // C1's only peer is the host, so its confirmation travels to H, but _mt has to name the author
    // C2 for the relay to complete.
    for (const Packet& p : network.carrier.SentBy("C1", 0))
        confirmedForTheAuthor = confirmedForTheAuthor || p.text.find("<_mt>C2</_mt>") != std::string::npos;
    EXPECT_TRUE(confirmedForTheAuthor);

    EXPECT_TRUE(first.match->MyIdChecked);
    EXPECT_TRUE(second.match->MyIdChecked);
    for (MatchDevice* client : {&first, &second}) {
        ASSERT_EQ(client->match->Participants().size(), 2u) << client->Address();
        EXPECT_EQ(client->match->GetParticipant("H")->name, "Tom");
    }
    EXPECT_EQ(first.match->GetParticipant("C2")->name, "Ben");
    EXPECT_EQ(second.match->GetParticipant("C1")->name, "Anna");
    EXPECT_EQ(host.match->GetParticipant("C1")->name, "Anna");

    // An ordinary relayed line afterwards shows that the early text has not upset anything between
    // the devices: it is accepted and shown once.
    StartMatch(host);
    second.Do([&] {
        second.communication->SendMessageToAll(MultiplayerMessage::TYPE_CHAT_MESSAGE, {{"chm", "[Ben]: hi"}});
    });
    RunFor(2.0f);
    EXPECT_EQ(first.screens.chat, std::vector<std::string>{"[Ben]: hi"});
    EXPECT_EQ(host.screens.chat, std::vector<std::string>{"[Ben]: hi"});
}

// The host's list of participants and its news of a newcomer can both name the same client: the
// receiver keeps one entry, with its numbering, under the later name.
TEST_F(MatchFixture, ParticipantNamedAgainByTheHostIsNotAddedTwice) {
    HostWithClients(2, Technology::Wifi);
    MatchDevice& first = Client(1);
    MultiplayerParticipant& known = *first.match->GetParticipant("C2");
    // A mark to recognise the entry by: both texts below give 3 as C2's number, so a 7 at the end
    // shows that the entry was kept and its number not overwritten.
    known.lastMessageId = 7;
    const int next = first.match->GetParticipant("H")->lastMessageId + 1;
    // The keys pi, pn and plmi come once for each participant, so the order of the pairs matters.
    // The first participant is C1 itself, which must not end up in its own list: the two expected
    // entries are H and C2.
    first.communication->OnMessageReceived(
        "H", Wire({{"_i", "0"}, {"_t", "13"}, {"pi", "C1"}, {"pn", "Anna"}, {"plmi", "0"}, {"pi", "C2"},
                   {"pn", "C2"}, {"plmi", "3"}, {"_mt", "C1"}}));
    first.communication->OnMessageReceived(
        "H", Wire({{"_i", std::to_string(next)}, {"_t", "5"}, {"pi", "C2"}, {"pn", "Bea"}, {"plmi", "3"}}));
    Frames(4);
    ASSERT_EQ(first.match->Participants().size(), 2u);
    EXPECT_EQ(first.match->GetParticipant("C2")->name, "Bea");
    EXPECT_EQ(first.match->GetParticipant("C2")->lastMessageId, 7);
    EXPECT_EQ(first.match->ConnectedParticipantsCount(), 2);
    EXPECT_FALSE(first.Reported("participant-still-connected"));
}

// --- ping check

TEST_F(MatchFixture, PingCheckClosesThePanelWhenEveryPeerAnswers) {
    // The panel opens inside the call and blocks the board, with one row for the single peer and a
    // spinner while its answer is awaited. Four frames let the ping and the answer travel; then
    // the panel closes by itself.
    MatchDevice& host = HostWithClients(1);
    StartMatch(host);
    host.Do([&] { host.communication->StartPingConnectionCheck(); });
    EXPECT_TRUE(host.DialogShown(HOST_CONNECTION));
    EXPECT_TRUE(host.game->IgnoreInput());
    // The rows stay in the tree after the panel closes, so this reference still serves to check
    // that the spinner has given way to the image.
    UiObject& rows = host.tree.Require("MultiplayerUI/Canvas/HostConnectionInfoPanel/Dialog/Participants");
    ASSERT_EQ(rows.ChildCount(), 1u);
    EXPECT_EQ(rows.Child(0).Require<UiText>().Text(), "Anna");
    EXPECT_TRUE(rows.Child(0).Require("Spinner").ActiveSelf());
    Frames(4);
    EXPECT_FALSE(host.DialogShown(HOST_CONNECTION));
    EXPECT_FALSE(host.game->IgnoreInput());
    EXPECT_FALSE(rows.Child(0).Require("Spinner").ActiveSelf());
    EXPECT_TRUE(rows.Child(0).Require("Image").ActiveSelf());
    EXPECT_TRUE(host.transport.peersDeclaredGone.empty());
}

TEST_F(MatchFixture, PingCheckHandsASilentPeerToTheTransport) {
    MatchDevice& host = HostWithClients(2);
    StartMatch(host);
    // C2 can still receive the ping; it is its answer that gets lost.
    network.carrier.lose = [](const Packet& p) { return p.from == "C2"; };
    host.Do([&] { host.communication->StartPingConnectionCheck(); });
    // The time limit is bracketed: at 4.5 s the panel is still waiting, and by 5.5 s the silent
    // peer has been given up and the panel is closed. A limit moved out of this range fails the
    // test.
    RunFor(4.5f);
    EXPECT_TRUE(host.DialogShown(HOST_CONNECTION));
    RunFor(1.0f);
    EXPECT_EQ(host.transport.peersDeclaredGone, std::vector<std::string>{"C2"});
    EXPECT_FALSE(host.DialogShown(HOST_CONNECTION));
    EXPECT_EQ(host.match->GetParticipant("C2")->status, Status::Disconnected);
    EXPECT_EQ(host.match->GetParticipant("C1")->status, Status::Connected);
}

TEST_F(MatchFixture, ClientPingsOnlyTheHost) {
    // C1 has C2 among its participants too, but its only connection is to the host, so C2 must not
    // be pinged.
    HostWithClients(2);
    MatchDevice& client = Client(1);
    client.Do([&] { client.communication->StartPingConnectionCheck(); });
    Frames(1);
    std::vector<std::string> pinged;
    for (const Packet& p : network.carrier.SentBy("C1", MultiplayerMessage::TYPE_PING_MESSAGE)) pinged.push_back(p.to);
    EXPECT_EQ(pinged, std::vector<std::string>{"H"});
}

TEST_F(MatchFixture, StatusReportDescribesTheMatch) {
    MatchDevice& host = HostWithClients(1);
    const std::string status = host.Do([&] { return host.match->GetStatusInformation().value_or(""); });
    // Compared literally, so the order of the fields, the line breaks and the spelling True and
    // False all count. The relay test that waits for "isServerForward: False" depends on the same
    // wording.
    EXPECT_TRUE(status.starts_with("technology: Bluetooth\ncommunicationArchitecture: ClientServer\n"
                                   "communicationRole: Server\nmultiplayerState: MatchSetup\n---\n"));
    EXPECT_NE(status.find("\nMyParticipant:\nid: H\nname: Tom\nstatus: Connected\n"), std::string::npos);
    EXPECT_NE(status.find("\n---\nParticipant0:\nid: C1\nname: Anna\n"), std::string::npos);
    EXPECT_NE(status.find("\n\n--- Communication ---\nreliable: True"), std::string::npos);
    EXPECT_NE(status.find("\n---\nisServerForward: False"), std::string::npos);
    // The game type alone decides here: the client is still connected and the match still set up,
    // yet a single-player game gets no report.
    host.game->gameType = GameController::GameType::Singleplayer;
    EXPECT_FALSE(host.Do([&] { return host.match->GetStatusInformation(); }).has_value());
}

}  // namespace
}  // namespace gsd::test
