/*
 * Checks how a device in a running match treats message texts, both well-formed ones and ones it
 * must refuse. Each test starts with a host and a client in play, calls OnMessageReceived
 * directly, and lets a few frames pass before it looks at grids, ships, participants and error
 * reports. The carrier drops every packet by then, so the tests number the texts themselves, one
 * above the last id the receiver holds for the sender. A table of bad texts runs through one
 * parameterized test; the single tests cover accepted messages, a repeated shot and host-only
 * messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/multiplayer/MatchFixture.h"

namespace gsd::test {
namespace {

using GameState = GameController::GameState;

// A running game between a Bluetooth host and one client; the tests hand the client texts as if
// the host had sent them, numbered on from the host's last one.
class Dispatch : public MatchFixture {
protected:
    void SetUp() override {
        host = &HostWithClients(1);
        client = &Client(1);
        StartMatch(*host);
        Ready(*host);
        Ready(*client);
        Frames(20);
        // This check is fatal: if twenty frames do not bring the client to Running, SetUp returns
        // here and gtest skips the test body.
        ASSERT_EQ(client->game->gameState, GameState::Running);
        // True for every packet, whichever device sends it, so nothing the real host still sends
        // can use up a number that FromHost is about to give out. FromHost gets through because it
        // bypasses the carrier.
        network.carrier.lose = [](const Packet&) { return true; };  // the host hears nothing more
        nextId = client->match->GetParticipant("H")->lastMessageId + 1;
        // Drops the reports made while the match was starting, so that a test can ask for an empty
        // list or tie a tag to its own text.
        client->errors.reports.clear();
    }
    // Puts the next id in front of the payload and hands the text to the client as sent by "H".
    // The id grows with each call, even when the client then drops the text.
    void FromHost(MessagePairs payload) {
        MessagePairs pairs = {{"_i", std::to_string(nextId++)}};
        pairs.insert(pairs.end(), payload.begin(), payload.end());
        client->communication->OnMessageReceived("H", Wire(pairs));
        Frames(2);
    }
    // Counts the squares of the client's own grid in any state but empty. Next to a check on one
    // square, a count of 1 proves that no other square was touched.
    int Fired() const {
        int count = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) count += client->game->mySquareState(r, c) != GameController::SQUARE_EMPTY;
        return count;
    }

    MatchDevice* host = nullptr;
    MatchDevice* client = nullptr;
    int nextId = 0;
};

// One row of the table. The label becomes the end of the gtest name, so it must be unique and hold
// only letters, digits or underscores. The payload has no id, since FromHost adds it.
struct BadText {
    const char* label;
    MessagePairs payload;
    const char* tag;
};

// Each bad text is dropped with its report; the shot after it is still applied.
class UntrustedText : public Dispatch, public ::testing::WithParamInterface<BadText> {};

TEST_P(UntrustedText, IsDroppedWithAReportAndLaterTextsStillCount) {
    const BadText& bad = GetParam();
    // The grid and the fleet are copied, because the live game is compared with them after the
    // text has been handled.
    const SquareGrid before = client->game->mySquareState;
    const std::vector<Ship> fleet = client->game->opponentShips;
    FromHost(bad.payload);
    EXPECT_TRUE(client->Reported(bad.tag)) << ::testing::PrintToString(client->ReportTags());
    EXPECT_TRUE(client->game->mySquareState == before);
    for (std::size_t i = 0; i < fleet.size(); ++i) EXPECT_EQ(client->game->opponentShips[i].row, fleet[i].row);
    EXPECT_EQ(client->match->state, MatchState::Connected);

    // The host's turn is over once the client has fired; pass it back by hand for the test.
    client->game->currentPlayer = 1;
    // Carries the id that follows the bad text's, so this also checks that a dropped text does not
    // hold up the numbering.
    FromHost({{"_t", "32"}, {"sr", "9"}, {"sc", "9"}});
    EXPECT_NE(client->game->mySquareState(9, 9), GameController::SQUARE_EMPTY);
}

// The shot rows separate two refusals: 99999999999 does not fit a 32-bit int, whose largest value
// is 2147483647, and expects a parse error, while 10 and -1 are readable numbers outside 0 to 9
// and expect the range report. A key may repeat within a payload: the row with differing lists has
// two "pi" but one "pn" and one "plmi".
INSTANTIATE_TEST_SUITE_P(
    Texts, UntrustedText,
    ::testing::Values(
        BadText{"RowNotANumber", {{"_t", "32"}, {"sr", "x"}, {"sc", "1"}}, "ShotOnPosition-row-parse-error"},
        BadText{"ColumnMissing", {{"_t", "32"}, {"sr", "1"}}, "MovePiece-col-parse-error"},
        BadText{"RowTooLarge", {{"_t", "32"}, {"sr", "99999999999"}, {"sc", "1"}}, "ShotOnPosition-row-parse-error"},
        BadText{"ShotOutsideTheGrid", {{"_t", "32"}, {"sr", "10"}, {"sc", "0"}}, "shot-out-of-range"},
        BadText{"ShotBelowTheGrid", {{"_t", "32"}, {"sr", "-1"}, {"sc", "3"}}, "shot-out-of-range"},
        BadText{"ShipOutsideTheGrid", {{"_t", "31"}, {"spsd", "1;8;8;1"}}, "ship-out-of-range"},
        BadText{"UnknownShip", {{"_t", "31"}, {"spsd", "9;0;0;1"}}, "ship-out-of-range"},
        BadText{"ShipDataTooShort", {{"_t", "31"}, {"spsd", "1;0;0"}}, "ShipsPlacement-ship-data-parse-error"},
        BadText{"ShipDataNotNumbers", {{"_t", "31"}, {"spsd", "1;a;0;1"}}, "ShipsPlacement-ship-data-parse-error"},
        BadText{"ReadyOfAnUnknownParticipant", {{"_t", "6"}, {"pi", "Z9"}}, "participant-is-not-author"},
        BadText{"SlotNotANumber", {{"_t", "8"}, {"pi", "H"}, {"pspi", "one"}}, "ParticipantSelectedPlayerId-parse-error"},
        BadText{"DisconnectOfAnUnknownParticipant", {{"_t", "7"}, {"pi", "Z9"}}, "ParticipantDisconnected-participant-null"},
        BadText{"ParticipantsListsDiffer", {{"_t", "13"}, {"pi", "Z1"}, {"pi", "Z2"}, {"pn", "z"}, {"plmi", "0"}},
                "ParticipantsInfo-lists-differ"},
        BadText{"ConnectedWithoutId", {{"_t", "5"}, {"pn", "x"}, {"plmi", "0"}}, "participant-id-is-null-or-empty"},
        BadText{"NameOfSomeoneElse", {{"_t", "10"}, {"pi", "C1"}, {"pn", "Mallory"}}, "participant-is-not-author"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(Dispatch, FleetMessageWithFiveShipsPlacesFiveInOrder) {
    const std::vector<Ship> before = client->game->opponentShips;
    // The first number of each "spsd" is the ship's id, found at index id - 1, and the second is
    // its row. So "3;4;0;1" must give opponentShips[2] row 4, which the loop expects as 2 * (3 -
    // 1).
    FromHost({{"_t", "31"}, {"spsd", "1;0;0;1"}, {"spsd", "2;2;0;1"}, {"spsd", "3;4;0;1"}, {"spsd", "4;6;0;1"},
              {"spsd", "5;8;0;1"}});
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(client->game->opponentShips[id - 1].row, 2 * (id - 1));
    // The sixth ship is not in the message and must keep the row it had.
    EXPECT_EQ(client->game->opponentShips[5].row, before[5].row);
    EXPECT_TRUE(client->errors.reports.empty());
}

TEST_F(Dispatch, ShotAtRowZeroColumnNineFiresThere) {
    client->game->currentPlayer = 1;
    // Row and column differ on purpose: if they were swapped, the shot would land on (9, 0) and
    // the check on (0, 9) would fail.
    FromHost({{"_t", "32"}, {"sr", "0"}, {"sc", "9"}});
    EXPECT_NE(client->game->mySquareState(0, 9), GameController::SQUARE_EMPTY);
    EXPECT_EQ(Fired(), 1);
}

// A square is fired at once: a repeated shot would count its hit again.
TEST_F(Dispatch, RepeatedShotIsDropped) {
    client->game->currentPlayer = 1;
    // Aims at ship 0's own position, so that the first shot is a hit and a second count would show
    // in its hits.
    const Ship& ship = client->game->ships[0];
    const int row = ship.row;
    const int col = ship.col;
    FromHost({{"_t", "32"}, {"sr", std::to_string(row)}, {"sc", std::to_string(col)}});
    const int hits = client->game->ships[0].hits;
    // The turn is given to the host again, so that the second shot is refused for the fired square
    // and not for the turn.
    client->game->currentPlayer = 1;
    FromHost({{"_t", "32"}, {"sr", std::to_string(row)}, {"sc", std::to_string(col)}});
    EXPECT_EQ(client->game->ships[0].hits, hits);
    EXPECT_TRUE(client->Reported("ShotOnPosition-square-already-fired"));
}

// Messages only the host may send are refused from a client.
TEST_F(Dispatch, HostMessagesFromAClientAreRefused) {
    // Here the host is the receiver, so the ids follow the last one it holds for C1; the second
    // text takes next + 1.
    const int next = host->match->GetParticipant("C1")->lastMessageId + 1;
    host->communication->OnMessageReceived("C1", Wire({{"_i", std::to_string(next)}, {"_t", "14"}, {"_mf", "C1"}}));
    host->communication->OnMessageReceived(
        "C1", Wire({{"_i", std::to_string(next + 1)}, {"_t", "7"}, {"_mf", "C1"}, {"pi", "C1"}}));
    Frames(3);
    // Compares the whole list, and SetUp clears only the client's reports, so the host must also
    // have reported nothing earlier.
    EXPECT_EQ(host->ReportTags(), (std::vector<std::string>{"message-not-from-host", "message-not-from-host"}));
    EXPECT_EQ(host->match->GetParticipant("C1")->status, MultiplayerParticipant::Status::Connected);
}

TEST_F(Dispatch, RematchRequestOfTheOpponentWaitsForTheOwn) {
    // The request is kept in the host's readyToPlay flag on the client; the client has not asked
    // for a rematch itself, so its game goes on.
    FromHost({{"_t", "16"}, {"pi", "H"}});
    EXPECT_TRUE(client->match->GetParticipant("H")->readyToPlay);
    EXPECT_EQ(client->game->gameState, GameState::Running);
}

}  // namespace
}  // namespace gsd::test
