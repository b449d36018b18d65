/*
 * Runs online play between simulated devices and checks what each player is left with: match
 * state, role, toasts, analytics and the calls made to the game service. A test adds devices,
 * signs them in, acts on one inside Do and then runs Frames, during which the service's answers
 * arrive. Checks placed between Do and Frames therefore see only what the call did by itself. The
 * devices meet through one shared service, so an invitation or a dropped connection on one shows
 * up on the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/MultiplayerSoak.h"
#include "shell/Prefs.h"
#include "tests/transport/OnlineTestSupport.h"

namespace gsd::test {
namespace {

using Role = MultiplayerMatch::CommunicationRole;
using State = MultiplayerMatch::State;
using Technology = MultiplayerMatch::Technology;

// Both strings must match exactly and within the same report; a method from one report and a
// message from another do not count.
bool HasReport(const RecordingErrors& errors, const std::string& method, const std::string& message) {
    for (const auto& report : errors.reports)
        if (report.method == method && report.message == message) return true;
    return false;
}

// ---- signing in

TEST_F(OnlineFixture, ASuccessfulSignInMakesTheNextStartSignInSilently) {
    OnlineDevice& alice = AddDevice("alice");
    EXPECT_EQ(alice.CallCount("authenticate silent"), 0) << "the preference starts at 0";
    SignIn(alice);
    EXPECT_EQ(alice.connectionChanges, std::vector<bool>{true});
    // The second argument of Load is the value for a missing key. Asking with 0 and expecting 1
    // proves that the sign-in really saved the preference.
    alice.Do([&] { EXPECT_EQ(Prefs::Load(OnlineGame::GOOGLE_PLUS_AUTO_SIGN_IN, 0), 1); });

    // Bob starts with an account and the preference already stored, so the silent request is there
    // before any frame has run; only its answer needs Frames.
    OnlineDevice& bob = AddDevice("bob", {.storedAccount = true, .autoSignIn = true});
    EXPECT_EQ(bob.Calls(), std::vector<std::string>{"authenticate silent"});
    Frames();
    EXPECT_TRUE(bob.online->Authenticated());
    EXPECT_EQ(bob.connectionChanges, std::vector<bool>{true});
}

// Four calls lead to one request: the first asks, the next two come while it is pending, and the
// last comes when the player is already signed in. A silent call is ignored in the same way as a
// loud one.
TEST_F(OnlineFixture, AuthenticateWhileSigningInOrSignedInAsksNothingMore) {
    OnlineDevice& alice = AddDevice("alice", {.storedAccount = true});
    alice.Do([&] {
        alice.online->Authenticate(false);
        EXPECT_TRUE(alice.online->Authenticating());
        alice.online->Authenticate(false);
        alice.online->Authenticate(true);
    });
    Frames();
    EXPECT_TRUE(alice.online->Authenticated());
    EXPECT_FALSE(alice.online->Authenticating());
    alice.Do([&] { alice.online->Authenticate(false); });
    Frames();
    EXPECT_EQ(alice.Calls(), std::vector<std::string>{"authenticate"});
}

// One way for a sign-in to be refused. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits; the reason is the text expected from LastSignInFailure.
struct SignInFailure {
    const char* name;
    bool createAccount;
    const char* password;
    const char* reason;
};

// TEST_P needs a parameter as well as a fixture; inheriting from both keeps the devices and
// service of the other tests available.
class SignInFailures : public OnlineFixture, public ::testing::WithParamInterface<SignInFailure> {};

TEST_P(SignInFailures, AreToldAndTurnTheAutomaticSignInOff) {
    const SignInFailure& c = GetParam();
    OnlineDevice& alice = AddDevice("alice");
    alice.Do([&] {
        // Starts from 1, so the 0 expected below has to be written by the failed sign-in.
        Prefs::Save(OnlineGame::GOOGLE_PLUS_AUTO_SIGN_IN, 1);
        alice.online->SignIn(alice.Account(c.password), c.createAccount);
    });
    Frames(30);
    EXPECT_FALSE(alice.online->Authenticated());
    EXPECT_FALSE(alice.online->Authenticating());
    EXPECT_EQ(alice.online->LastSignInFailure(), c.reason);
    EXPECT_TRUE(alice.Toasted("Sign in failed"));
    // Here the fallback is 1, the opposite of the value expected, so a missing key would fail just
    // as an unchanged one would.
    alice.Do([&] { EXPECT_EQ(Prefs::Load(OnlineGame::GOOGLE_PLUS_AUTO_SIGN_IN, 1), 0); });
    EXPECT_EQ(alice.probe.tests, 1) << "a sign-in the player asked for tests the connection";
    EXPECT_EQ(alice.analytics.Count("OnlineGame/error/AuthenticateFailed"), 1);
    EXPECT_EQ(alice.connectionChanges.back(), false);
}

// The first case signs in to an existing account with a wrong password; the second tries to create
// an account under a name that is taken, where the password plays no part. The lambda turns each
// name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(OnlineGame, SignInFailures,
                         ::testing::Values(SignInFailure{"WrongPassword", false, "wrong", "not-authorized"},
                                           SignInFailure{"NameTaken", true, OnlineDevice::PASSWORD, "conflict"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The same missing account gives two outcomes: the silent attempt only records its reason, while
// the loud one opens the sign-in panel.
TEST_F(OnlineFixture, ASilentSignInWithoutAccountFailsQuietlyAndALoudOneAsksForIt) {
    OnlineDevice& alice = AddDevice("alice");
    alice.Do([&] { alice.online->Authenticate(true); });
    Frames();
    EXPECT_EQ(alice.probe.tests, 0) << "a silent attempt tests nothing";
    EXPECT_EQ(alice.online->LastSignInFailure(), "no-account");
    alice.Do([&] { alice.online->Authenticate(false); });
    Frames();
    EXPECT_EQ(alice.lobby.Count("ShowSignInPanel"), 1);
    EXPECT_FALSE(alice.online->Authenticating()) << "the panel's sign-in starts the next attempt";
}

TEST_F(OnlineFixture, WithoutAClientOnlinePlayIsNotAvailable) {
    OnlineDevice& alice = AddDevice("alice", {.withClient = false});
    EXPECT_FALSE(alice.online->IsAvailable());
    alice.Do([&] {
        alice.online->QuickGame();
        alice.online->Authenticate(false);
    });
    Frames();
    EXPECT_TRUE(alice.Toasted(OnlineGame::NOT_AVAILABLE_TEXT));
    EXPECT_EQ(alice.match->state, State::StandBy);
    EXPECT_FALSE(alice.online->Authenticated());
    // No value at all, which keeps "there is no client" apart from a room with 0 participants.
    EXPECT_EQ(alice.online->ConnectedParticipantsCount(), std::nullopt);
    alice.Do([&] { EXPECT_EQ(alice.online->GetMyId(), ""); });
    EXPECT_TRUE(HasReport(alice.errors, "GetMyId", "GetSelf-null"));
}

// ---- our panels

TEST_F(OnlineFixture, ThePanelsOperationsAnswerOnTheFrameThread) {
    OnlineDevice& alice = AddDevice("alice");
    OnlineDevice& bob = AddDevice("bob");
    SignIn(alice);
    SignIn(bob);
    std::vector<std::string> answers;
    const std::thread::id frameThread = std::this_thread::get_id();
    // Each callback passes through here, so the thread is checked for every answer, and the list
    // keeps the order of arrival. It captures by reference, so the answers must be declared
    // outside Do: the callbacks run later, in Frames.
    const auto note = [&](std::string answer) {
        EXPECT_EQ(std::this_thread::get_id(), frameThread);
        answers.push_back(std::move(answer));
    };
    alice.Do([&] { alice.online->AddFriend(bob.Id(), [&](bool ok) { note("added " + std::to_string(ok)); }); });
    // The friend has to be added before the list is loaded, because friends.at(0) below throws on
    // an empty list.
    Frames();
    alice.Do([&] {
        alice.online->LoadFriends([&](bool ok, std::vector<GameServiceClient::Friend> friends) {
            note("friends " + std::to_string(ok) + " " + friends.at(0).displayName + " " +
                 std::to_string(friends.at(0).online));
        });
        alice.online->LoadAchievements([&](bool ok, std::vector<GameServiceClient::AchievementProgress> all) {
            note("achievements " + std::to_string(ok) + " " + std::to_string(all.size()));
        });
        // Nobody has scored yet, so this page is valid with no rows, "top 1 0". The unknown
        // leaderboard below gives an invalid page instead, "centred 0"; to_string writes a bool as
        // 0 or 1.
        alice.online->LoadTopScores("leaderboard_singleplayer", 10, [&](GameServiceClient::ScorePage page) {
            note("top " + std::to_string(page.valid) + " " + std::to_string(page.scores.size()));
        });
        alice.online->LoadPlayerCenteredScores("leaderboard_unknown", 1, [&](GameServiceClient::ScorePage page) {
            note("centred " + std::to_string(page.valid));
        });
    });
    // The one answer is the "added 1" from before; the four new requests are still waiting.
    EXPECT_EQ(answers.size(), 1u) << "nothing inside the call";
    Frames();
    EXPECT_EQ(answers,
              (std::vector<std::string>{"added 1", "friends 1 bob 1", "achievements 1 5", "top 1 0", "centred 0"}));
}

TEST_F(OnlineFixture, WithoutAClientThePanelsOperationsFail) {
    OnlineDevice& alice = AddDevice("alice", {.withClient = false});
    std::vector<std::string> answers;
    alice.Do([&] {
        alice.online->AddFriend("bob@gsd.test", [&](bool ok) { answers.push_back("added " + std::to_string(ok)); });
        alice.online->LoadInvitations([&](bool ok, std::vector<GameServiceClient::Invitation>) {
            answers.push_back("invitations " + std::to_string(ok));
        });
    });
    // Failures are delivered in a later frame too, so a caller sees the same timing with or
    // without a client.
    EXPECT_TRUE(answers.empty());
    Frames();
    EXPECT_EQ(answers, (std::vector<std::string>{"added 0", "invitations 0"}));
}

// ---- rooms

TEST_F(OnlineFixture, AQuickMatchStartsTheMatchOnBothWithSlotsInIdOrder) {
    // Bob is added first and also starts the match, so the order checked below, Alice before Bob,
    // cannot come from the order of arrival. Sorting by id gives Alice slot 1 and Bob slot 2 on
    // both devices.
    OnlineDevice& bob = AddDevice("bob");
    OnlineDevice& alice = AddDevice("alice");
    SignIn(alice);
    SignIn(bob);
    QuickMatch(bob, alice);
    for (OnlineDevice* device : {&alice, &bob}) {
        const OnlineDevice& other = device == &alice ? bob : alice;
        EXPECT_EQ(device->match->technology, Technology::Online);
        EXPECT_EQ(device->match->communicationRole, Role::None);
        EXPECT_EQ(device->game->gameType, GameController::GameType::Multiplayer);
        ASSERT_NE(device->match->GetParticipant(other.Id()), nullptr);
        EXPECT_EQ(device->match->GetParticipant(other.Id())->name, other.user);
        EXPECT_EQ(device->online->GetParticipants(), (std::vector<std::string>{alice.Id(), bob.Id()}));
        EXPECT_EQ(device->lobby.Count("ShowWaitingRoom"), 1) << "set-up progress came twice";
        EXPECT_EQ(device->lobby.Count("HideConnectingAnimation"), 1);
        for (const std::thread::id thread : device->lobby.threads) EXPECT_EQ(thread, std::this_thread::get_id());
        // googletest evaluates the streamed message only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(device->errors.reports.empty()) << device->errors.Messages().front();
    }
    EXPECT_EQ(alice.match->MyParticipant()->selectedPlayerId, 1);
    EXPECT_EQ(bob.match->MyParticipant()->selectedPlayerId, 2);
    EXPECT_EQ(alice.online->JoinedParticipantsCount(), 2);
    EXPECT_TRUE(alice.online->IsRoomConnected());

    // The next room asks for its waiting room again.
    for (OnlineDevice* device : {&alice, &bob}) device->Do([&] { device->match->LeaveMatch(); });
    Frames(10);
    // The first match has to be over on her side before the next begins. The lobby's counts are
    // not reset, so the second waiting room brings the total to 2.
    ASSERT_EQ(alice.match->state, State::StandBy);
    QuickMatch(alice, bob);
    EXPECT_EQ(alice.lobby.Count("ShowWaitingRoom"), 2);
}

// A plain TEST, since the soak run sets up its own players. A session can complete and still
// differ between the two boards, hence the separate counts.
TEST(OnlineMatchTest, QuickMatchesArePlayedToTheEndAlikeOnBothBoards) {
    const MultiplayerSoakResult result = RunMultiplayerSoak(
        {.sessions = 3, .clients = 1, .delayMs = 200, .seed = 3, .transport = MultiplayerSoakTransport::Online});
    EXPECT_EQ(result.completed, 3);
    EXPECT_EQ(result.consistent, 3) << "both boards and the winner agree, every chat line came once";
    EXPECT_TRUE(result.errorReports.empty()) << result.errorReports.begin()->first;
}

// Unlike a quick match, where both roles stay None, an invitation gives the inviter the Server
// role, while the invitee keeps None.
TEST_F(OnlineFixture, AnAcceptedInvitationMakesTheInviterTheServerOfTheMatch) {
    OnlineDevice& alice = AddDevice("alice");
    OnlineDevice& bob = AddDevice("bob");
    SignIn(alice);
    SignIn(bob);
    alice.Do([&] { alice.online->InviteFriends(); });
    EXPECT_EQ(alice.lobby.Count("ShowFriendPicker"), 1);
    // No frame has run since the call, so InviteFriends itself moves the match out of StandBy;
    // accepting does the same for Bob below.
    EXPECT_EQ(alice.match->state, State::MatchSetup);
    alice.Do([&] { alice.online->InviteToRoom({bob.Id()}); });
    Frames();
    EXPECT_EQ(bob.lobby.Count("ShowInvitationDialog:alice"), 1);
    EXPECT_EQ(bob.analytics.Count("OnlineGame/event/InvitationReceived"), 1);
    bob.Do([&] { bob.online->AcceptInvitation(); });
    EXPECT_EQ(bob.match->state, State::MatchSetup);
    Frames(3);
    EXPECT_EQ(alice.match->state, State::Connected);
    EXPECT_EQ(bob.match->state, State::Connected);
    EXPECT_EQ(alice.match->communicationRole, Role::Server);
    EXPECT_EQ(bob.match->communicationRole, Role::None);
    EXPECT_EQ(bob.analytics.Count("OnlineGame/action/InvitationAccepted"), 1);
}

// The invitation is sent while Bob is signed out. Once he signs in, it reaches him both as a
// dialog and as an entry in his inbox.
TEST_F(OnlineFixture, AnInvitationWaitsForTheInviteeToSignIn) {
    OnlineDevice& alice = AddDevice("alice");
    OnlineDevice& bob = AddDevice("bob");
    SignIn(alice);
    alice.Do([&] {
        alice.online->InviteFriends();
        alice.online->InviteToRoom({bob.Id()});
    });
    Frames(5);
    EXPECT_EQ(bob.lobby.Count("ShowInvitationDialog:alice"), 0);
    SignIn(bob);
    Frames();
    EXPECT_EQ(bob.lobby.Count("ShowInvitationDialog:alice"), 1);
    // Declared outside Do because the callback fills it during the following Frames, after the
    // lambda that made the request has returned.
    std::vector<GameServiceClient::Invitation> inbox;
    bob.Do([&] {
        bob.online->LoadInvitations([&](bool, std::vector<GameServiceClient::Invitation> found) { inbox = found; });
    });
    Frames();
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox.front().inviterId, alice.Id());
    // Names the invitation by its id, where the call without arguments in the previous test
    // answers the one shown in the dialog.
    bob.Do([&] { bob.online->AcceptInvitation(inbox.front().id); });  // a row of the inbox
    Frames(3);
    EXPECT_EQ(alice.match->state, State::Connected);
    EXPECT_EQ(bob.match->state, State::Connected);
}

// Bob declines three times: once before anything has arrived and twice afterwards. Only the first
// decline after the invitation arrives reaches the service.
TEST_F(OnlineFixture, ADeclineIsToldToTheInviterAndAnsweredOnlyOnce) {
    OnlineDevice& alice = AddDevice("alice");
    OnlineDevice& bob = AddDevice("bob");
    SignIn(alice);
    SignIn(bob);
    bob.Do([&] { bob.online->DeclineInvitation(); });  // nothing received yet
    alice.Do([&] {
        alice.online->InviteFriends();
        alice.online->InviteToRoom({bob.Id()});
    });
    Frames();
    bob.Do([&] {
        bob.online->DeclineInvitation();
        bob.online->DeclineInvitation();
    });
    Frames(10);
    // Kept in a local so that begin and end below belong to the same vector.
    const std::vector<std::string> calls = bob.Calls();
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("decline"); }),
        1);
    EXPECT_EQ(bob.CallCount("declineInvitation inv-1"), 1);
    EXPECT_EQ(bob.analytics.Count("OnlineGame/action/InvitationDeclined"), 1);
    EXPECT_EQ(bob.match->state, State::StandBy);
    EXPECT_EQ(alice.analytics.Count("OnlineGame/event/ParticipantLeft"), 1);
    EXPECT_TRUE(alice.Toasted("Failed to create a game"));
    EXPECT_EQ(alice.match->communicationRole, Role::None);
    EXPECT_EQ(alice.match->state, State::StandBy);
    EXPECT_EQ(alice.probe.tests, 1);
    EXPECT_EQ(alice.CallCount("leaveRoom"), 1);
}

TEST_F(OnlineFixture, ARoomEnteredThroughTheServiceScreensLeavesStandByAtItsFirstProgress) {
    OnlineDevice& alice = AddDevice("alice");
    OnlineDevice& bob = AddDevice("bob");
    SignIn(alice);
    SignIn(bob);
    // InviteToRoom is called without InviteFriends before it, so nothing has moved the match out
    // of StandBy yet; the first progress of the room has to do that.
    alice.Do([&] { alice.online->InviteToRoom({bob.Id()}); });
    ASSERT_EQ(alice.match->state, State::StandBy);
    Frames();
    EXPECT_EQ(alice.lobby.calls,
              (std::vector<std::string>{"HideInfoText", "ShowConnectingAnimation", "ShowWaitingRoom"}));
    EXPECT_EQ(alice.match->state, State::MatchSetup);
}

// ---- sending and leaving

TEST_F(OnlineFixture, SendingToAListMakesOneCallPerIdInListOrder) {
    OnlineDevice& alice = AddDevice("alice");
    alice.Do([&] {
        // The ids are deliberately out of alphabetical order, so a sorted list of calls would
        // fail. No Frames follow: the calls are made inside SendMessage itself.
        alice.online->SendMessage(true, std::vector<std::string>{"c@gsd.test", "a@gsd.test", "b@gsd.test"}, {'x'});
    });
    EXPECT_EQ(alice.Calls(),
              (std::vector<std::string>{"sendMessage c@gsd.test", "sendMessage a@gsd.test", "sendMessage b@gsd.test"}));
}

TEST_F(OnlineFixture, ADroppedConnectionMidMatchEndsItOnBothSides) {
    OnlineDevice& alice = AddDevice("alice");
    OnlineDevice& bob = AddDevice("bob");
    SignIn(alice);
    SignIn(bob);
    QuickMatch(alice, bob);
    for (OnlineDevice* device : {&alice, &bob})
        device->Do([&] {
            // The ships must be placed before they are sent, as SendShipsPlacement takes them from
            // the game. Both devices do this and report ready, and both games are then expected to
            // be running.
            device->game->DeployRandomShipsPosition();
            device->match->SendShipsPlacement(device->game->ships);
            device->match->SetMyParticipantReadyToPlay();
        });
    Frames(20);
    ASSERT_EQ(alice.game->gameState, GameController::GameState::Running);
    ASSERT_EQ(bob.game->gameState, GameController::GameState::Running);

    // The service cuts the connection and Alice does not leave by herself. Both matches end and
    // each side is told that the other has left, but only Alice loses her sign-in.
    service.DropConnection(alice.device);
    Frames(20);
    EXPECT_TRUE(alice.Toasted("bob has left"));
    EXPECT_TRUE(bob.Toasted("alice has left"));
    EXPECT_EQ(alice.match->state, State::StandBy);
    EXPECT_EQ(bob.match->state, State::StandBy);
    EXPECT_FALSE(alice.online->Authenticated());
    EXPECT_EQ(alice.connectionChanges.back(), false);
    EXPECT_TRUE(bob.online->Authenticated());
}

// With no opponent yet, nobody can be reported as having left, so the loss is told as a game that
// could not be created.
TEST_F(OnlineFixture, ALostConnectionWhileWaitingForAnOpponentGivesTheRoomUp) {
    OnlineDevice& alice = AddDevice("alice");
    SignIn(alice);
    alice.Do([&] { alice.online->QuickGame(); });
    Frames(3);
    ASSERT_EQ(alice.match->state, State::MatchSetup);
    service.DropConnection(alice.device);
    Frames(10);
    EXPECT_TRUE(alice.Toasted("Failed to create a game"));
    EXPECT_EQ(alice.match->state, State::StandBy);
}

}  // namespace
}  // namespace gsd::test
