/*
 * Drives the simulated game service through the client interface that plugins offer, and checks
 * what each player's listener hears. Each Phone has its own registry, client and listener, and the
 * phones meet in one shared service. Most tests use a stepped clock: calls schedule answers, and
 * these come, on the service's thread, once Settle advances the time. The tests at the end leave
 * out clients and threads and check the stored achievements and scores directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/SimulatedGameService.h"
#include "platform/online/SimulatedGameServiceRecords.h"
#include "platform/plugins/PluginRegistry.h"

namespace gsd {
namespace {

using Client = GameServiceClient;

// Every listener call as one line ("onRoomConnected true"), with the thread it came on.
class RecordingListener : public Client::Listener {
public:
    // Returns a copy made under the lock, because the service's thread may be adding lines while
    // the test reads.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mMutex);
        return mLines;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(mMutex);
        return mThreads;
    }

    // The reason is added only when there is one, so a plain success reads "onSignInCompleted
    // true".
    void onSignInCompleted(bool success, const std::string& reason) override {
        Note("onSignInCompleted " + Bool(success) + (reason.empty() ? "" : " " + reason));
    }
    void onCredentialsNeeded() override { Note("onCredentialsNeeded"); }
    void onSignedOut(bool connectionLost) override { Note("onSignedOut " + Bool(connectionLost)); }
    void onInvitationReceived(const Client::Invitation& invitation, bool) override {
        Note("onInvitationReceived " + invitation.id + " " + invitation.inviterName);
    }
    // The progress value is left out of the line, so tests check how often and when progress is
    // told, not how far it got.
    void onRoomSetupProgress(float) override { Note("onRoomSetupProgress"); }
    void onRoomConnected(bool success) override { Note("onRoomConnected " + Bool(success)); }
    void onLeftRoom() override { Note("onLeftRoom"); }
    // The status goes in as a number: in these tests it is 2 for a participant who left and 3 for
    // one who declined.
    void onParticipantLeft(const Client::Participant& participant) override {
        Note("onParticipantLeft " + participant.id + " " + std::to_string(participant.status));
    }
    void onPeersConnected(const std::vector<std::string>& ids) override { Note("onPeersConnected " + Join(ids)); }
    void onPeersDisconnected(const std::vector<std::string>& ids) override { Note("onPeersDisconnected " + Join(ids)); }
    void onRealTimeMessageReceived(bool, const std::string& senderId, const std::vector<std::uint8_t>& data) override {
        Note("message " + senderId + " " + std::string(data.begin(), data.end()));
    }

private:
    static std::string Bool(bool value) { return value ? "true" : "false"; }
    static std::string Join(const std::vector<std::string>& ids) {
        std::string joined;
        for (const std::string& id : ids) joined += (joined.empty() ? "" : ",") + id;
        return joined;
    }
    // Both lists grow under one lock, so the entry at an index in one belongs to the same call as
    // that index in the other.
    void Note(std::string line) {
        std::lock_guard lock(mMutex);
        mLines.push_back(std::move(line));
        mThreads.push_back(std::this_thread::get_id());
    }

    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
    std::vector<std::thread::id> mThreads;
};

// Destroyed from the bottom up: the client goes before the registry it was created from.
struct Phone {
    PluginRegistry registry;
    SimulatedGameService::DeviceId id = 0;
    std::unique_ptr<Client> client;
    std::shared_ptr<RecordingListener> heard = std::make_shared<RecordingListener>();
};

std::vector<std::string> Tail(const Phone& phone, std::size_t count) {
    const std::vector<std::string> lines = phone.heard->Lines();
    // Asking for more lines than there are gives all of them, so a missing call shows up as a
    // failed comparison and not as a read out of range. Both iterators come from the one local
    // copy.
    return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

class SimulatedGameServiceTest : public ::testing::Test {
protected:
    // On the stepped clock nothing is delivered until a test advances the time, which makes the
    // order of events repeatable.
    static SimulatedGameServiceConfig Stepped(int meanDelayMs = 0, int jitterMs = 0) {
        SimulatedGameServiceConfig config;
        config.steppedClock = true;
        config.meanMessageDelayMs = meanDelayMs;
        config.messageJitterMs = jitterMs;
        return config;
    }

    // A device whose client came from its registry by class name, listening; signed in as `user`
    // (registered first) unless that is empty.
    Phone& AddPhone(const std::string& user) {
        // Each phone is allocated by itself, so the reference returned stays valid when the vector
        // grows with later phones.
        Phone& phone = *phones.emplace_back(std::make_unique<Phone>());
        phone.id = service->AddDevice(phone.registry);
        phone.client = phone.registry.Create<Client>(Client::CLASS_NAME).plugin;
        phone.client->setListener(phone.heard);
        if (user.empty()) return phone;
        service->RegisterAccount(user, "pw");
        phone.client->signIn({"gsd.test", user, "pw"}, false);
        // The sign-in answer is heard before the phone is handed out, so its listener already
        // holds one line. Tests therefore often compare just the tail of what was heard.
        Settle();
        return phone;
    }
    // One second is far more than the delays configured here, 50 ms on average with 45 ms of
    // jitter, so what is under way arrives.
    void Settle() { service->AdvanceTime(std::chrono::seconds(1)); }
    std::string Id(const std::string& user) const { return service->PlayerId(user); }

    std::unique_ptr<SimulatedGameService> service = std::make_unique<SimulatedGameService>(Stepped());
    std::vector<std::unique_ptr<Phone>> phones;  // after the service: they go first
};

TEST_F(SimulatedGameServiceTest, AnswersComeLaterOnTheServiceThread) {
    Phone& alice = AddPhone("");
    service->RegisterAccount("alice", "pw");
    alice.client->signIn({"gsd.test", "alice", "pw"}, false);
    // On the stepped clock this check cannot race with the service's thread, since nothing falls
    // due before Settle.
    EXPECT_TRUE(alice.heard->Lines().empty()) << "nothing inside the call, nothing before the clock moves";
    EXPECT_TRUE(alice.client->isSignedIn()) << "queries answer at once";
    Settle();
    EXPECT_EQ(alice.heard->Lines(), std::vector<std::string>{"onSignInCompleted true"});
    // Shows that listener calls come from a thread of the service, which is why the listener needs
    // its lock.
    EXPECT_NE(alice.heard->Threads().front(), std::this_thread::get_id());
}

TEST_F(SimulatedGameServiceTest, OnTheSteadyClockAnswersArriveByThemselves) {
    // The default configuration follows the real clock. The service is replaced before the first
    // phone is added, since a client belongs to the service its device was added to.
    service = std::make_unique<SimulatedGameService>();
    Phone& alice = AddPhone("");
    service->RegisterAccount("alice", "pw");
    alice.client->signIn({"gsd.test", "alice", "pw"}, false);
    // Waits at most 500 times 10 ms, about five seconds, and stops as soon as something is heard.
    for (int wait = 0; wait < 500 && alice.heard->Lines().empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(alice.heard->Lines(), std::vector<std::string>{"onSignInCompleted true"});
    // With the real clock running, moving the time by hand is a mistake of the caller and must be
    // refused.
    EXPECT_THROW(service->AdvanceTime(std::chrono::milliseconds(1)), std::logic_error);
}

struct AccountCase {
    const char* name;
    Client::Account account;
    bool createAccount;
    const char* heard;
};

// Joins the fixture with the table of cases, so each row runs as a test of its own with a fresh
// service.
class AccountCases : public SimulatedGameServiceTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountCases, SignInAnswers) {
    Phone& phone = AddPhone("");
    // Puts "alice" on the server without going through this phone, so the rows can meet a name
    // already taken and a wrong password.
    service->RegisterAccount("alice", "pw");
    phone.client->signIn(GetParam().account, GetParam().createAccount);
    Settle();
    EXPECT_EQ(phone.heard->Lines(), std::vector<std::string>{GetParam().heard});
}

// The function at the end turns each row's name into part of the test's name, so the names must be
// unique and contain letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    SimulatedGameService, AccountCases,
    ::testing::Values(
        AccountCase{"Registers", {"gsd.test", "bob", "pw"}, true, "onSignInCompleted true"},
        AccountCase{"NameTaken", {"gsd.test", "alice", "pw"}, true, "onSignInCompleted false conflict"},
        AccountCase{"WrongPassword", {"gsd.test", "alice", "x"}, false, "onSignInCompleted false not-authorized"},
        AccountCase{"UnknownAccount", {"gsd.test", "carol", "pw"}, false, "onSignInCompleted false not-authorized"},
        AccountCase{
            "OtherServer", {"elsewhere.test", "alice", "pw"}, false, "onSignInCompleted false connection-failed"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SimulatedGameServiceTest, AuthenticateUsesTheAccountStoredBySignIn) {
    Phone& phone = AddPhone("");
    // Without a stored account the flag decides the answer: true gives a failure with
    // "no-account", false asks the listener for credentials.
    phone.client->authenticate(true);
    phone.client->authenticate(false);
    Settle();
    EXPECT_EQ(phone.heard->Lines(),
              (std::vector<std::string>{"onSignInCompleted false no-account", "onCredentialsNeeded"}));
    service->RegisterAccount("alice", "pw");
    phone.client->signIn({"gsd.test", "alice", "pw"}, false);
    // No time passes between signing in, signing out and authenticating, so the account must be
    // stored by the signIn call itself. Signing out ends the session but keeps the account.
    phone.client->signOut();
    EXPECT_TRUE(phone.client->hasStoredAccount());
    phone.client->authenticate(true);
    Settle();
    EXPECT_TRUE(phone.client->isSignedIn());
    EXPECT_EQ(phone.client->playerId(), Id("alice"));
    EXPECT_EQ(phone.client->playerName(), "alice");
}

TEST_F(SimulatedGameServiceTest, QuickMatchPairsTwoPlayersOfTheSameVariantInIdOrder) {
    Phone& carol = AddPhone("carol");
    Phone& bob = AddPhone("bob");
    Phone& alice = AddPhone("alice");
    // Carol and Bob are both waiting when Alice comes. Their last argument differs, 0 and 7, so
    // Alice with 0 must be paired with Carol and leave Bob waiting.
    carol.client->createQuickGame(1, 1, 0);
    bob.client->createQuickGame(1, 1, 7);
    Settle();
    alice.client->createQuickGame(1, 1, 0);
    Settle();
    // Alice is expected first although Carol was there before her, so the list follows the ids and
    // not the order of joining.
    const std::vector<std::string> order = {Id("alice"), Id("carol")};
    for (Phone* phone : {&alice, &carol}) {
        std::vector<std::string> ids;
        for (const auto& participant : phone->client->getConnectedParticipants()) ids.push_back(participant.id);
        EXPECT_EQ(ids, order);
        EXPECT_TRUE(phone->client->isRoomConnected());
    }
    EXPECT_EQ(Tail(carol, 4), (std::vector<std::string>{"onRoomSetupProgress", "onRoomSetupProgress",
                                                        "onPeersConnected " + Id("alice"), "onRoomConnected true"}));
    EXPECT_FALSE(bob.client->isRoomConnected()) << "another variant waits on";
    EXPECT_EQ(alice.client->getSelf()->displayName, "alice");
}

TEST_F(SimulatedGameServiceTest, MessagesKeepTheirOrderThroughJitter) {
    // Replaces the service before the phones are added. With a jitter of 45 ms and messages 7 ms
    // apart, a later message could overtake an earlier one unless the service keeps them in order.
    service = std::make_unique<SimulatedGameService>(Stepped(50, 45));
    Phone& alice = AddPhone("alice");
    Phone& bob = AddPhone("bob");
    alice.client->createQuickGame(1, 1, 0);
    bob.client->createQuickGame(1, 1, 0);
    Settle();
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string text = std::to_string(i);
        alice.client->sendMessage(true, Id("bob"), {text.begin(), text.end()});
        expected.push_back("message " + Id("alice") + " " + text);
        service->AdvanceTime(std::chrono::milliseconds(7));
    }
    // Sent while the latest messages may still be on their way; the leave has to queue behind them
    // and not overtake them.
    alice.client->leaveRoom();
    Settle();
    expected.push_back("onParticipantLeft " + Id("alice") + " 2");
    expected.push_back("onPeersDisconnected " + Id("alice"));
    EXPECT_EQ(Tail(bob, expected.size()), expected) << "the peer hears of the leave after every message";
    // Counts the 40 messages alone; the notices about the leave are not part of it.
    EXPECT_EQ(service->Traffic().messagesDelivered, 40u);
}

TEST_F(SimulatedGameServiceTest, AnInvitationWaitsForSignInAndADeclineIsToldToTheInviter) {
    Phone& alice = AddPhone("alice");
    service->RegisterAccount("bob", "pw");
    Phone& bob = AddPhone("");
    // Bob has an account but is not signed in, so the service must keep the invitation for him. It
    // reaches him straight after his sign-in answer.
    alice.client->createWithInvitees({Id("bob")}, 0);
    Settle();
    EXPECT_TRUE(bob.heard->Lines().empty());
    bob.client->signIn({"gsd.test", "bob", "pw"}, false);
    Settle();
    EXPECT_EQ(bob.heard->Lines(),
              (std::vector<std::string>{"onSignInCompleted true", "onInvitationReceived inv-1 alice"}));
    bob.client->declineInvitation("inv-1");
    Settle();
    // With a single invitee the decline leaves nobody to wait for, so the inviter also hears that
    // the room failed.
    EXPECT_EQ(Tail(alice, 2),
              (std::vector<std::string>{"onParticipantLeft " + Id("bob") + " 3", "onRoomConnected false"}));
    EXPECT_EQ(bob.heard->Lines().size(), 2u) << "the invitee hears nothing of its decline";
    EXPECT_FALSE(alice.client->getSelf().has_value()) << "the room is gone";
}

TEST_F(SimulatedGameServiceTest, ADroppedConnectionIsHeardOnBothSides) {
    Phone& alice = AddPhone("alice");
    Phone& bob = AddPhone("bob");
    alice.client->createQuickGame(1, 1, 0);
    bob.client->createQuickGame(1, 1, 0);
    Settle();
    service->DropConnection(alice.id);
    Settle();
    // The dropped side is told from the inside out: first the peers go, then the room, then the
    // session. The true marks a lost connection and not a sign-out by choice.
    EXPECT_EQ(Tail(alice, 3),
              (std::vector<std::string>{"onPeersDisconnected " + Id("bob"), "onLeftRoom", "onSignedOut true"}));
    EXPECT_EQ(Tail(bob, 1), std::vector<std::string>{"onPeersDisconnected " + Id("alice")});
    EXPECT_FALSE(alice.client->isSignedIn());
}

TEST_F(SimulatedGameServiceTest, NothingIsHeardOnceTheListenerIsClearedOrTheClientGone) {
    Phone& alice = AddPhone("alice");
    Phone& bob = AddPhone("bob");
    alice.client->createQuickGame(1, 1, 0);
    bob.client->createQuickGame(1, 1, 0);
    // Nothing has settled since the quick games were asked for, so news of the room is still under
    // way. Clearing the listener must silence that too, not just later events.
    const std::size_t heard = alice.heard->Lines().size();
    alice.client->setListener(nullptr);
    // The completion belongs to a call made after the listener was cleared, and it must stay
    // silent as well.
    alice.client->submitScore("leaderboard_singleplayer", 3, [](bool) { ADD_FAILURE() << "a completion ran"; });
    Settle();
    EXPECT_EQ(alice.heard->Lines().size(), heard);
    // Destroying the client counts as leaving the room: Bob hears the same two lines as after an
    // explicit leaveRoom.
    alice.client.reset();
    Settle();
    EXPECT_EQ(Tail(bob, 2), (std::vector<std::string>{"onParticipantLeft " + Id("alice") + " 2",
                                                      "onPeersDisconnected " + Id("alice")}));
}

// ---- the records

TEST(SimulatedGameServiceRecordsTest, AchievementsCountUpToTheirTotals) {
    // The records are used without a service, so the results come back from the calls themselves
    // and no clock is involved.
    detail::SimulatedGameServiceRecords records("gsd.test");
    ASSERT_EQ(records.Register("alice", "pw"), "");
    const std::string alice = records.PlayerId("alice");
    EXPECT_TRUE(records.IncrementAchievement(alice, "achievement_admiral_of_the_fleet", 4));
    // 4 plus 40 would pass the total of 10. The surplus is cut off, the call still succeeds, and
    // the row below reads 10/10.
    EXPECT_TRUE(records.IncrementAchievement(alice, "achievement_admiral_of_the_fleet", 40));
    // A percentage is turned into steps of the achievement's total: 100 percent of 1 is 1, and 50
    // percent of 100 is 50.
    EXPECT_TRUE(records.ReportAchievementProgress(alice, "achievement_recon", 100.0));
    EXPECT_TRUE(records.ReportAchievementProgress(alice, "achievement_destroyer", 50.0));
    EXPECT_FALSE(records.IncrementAchievement(alice, "achievement_unknown", 1));
    EXPECT_FALSE(records.IncrementAchievement(alice, "achievement_destroyer", 0));
    std::vector<std::string> rows;
    for (const auto& a : records.Achievements(alice))
        rows.push_back(a.id + " " + std::to_string(a.currentSteps) + "/" + std::to_string(a.totalSteps) +
                       (a.unlocked ? " unlocked" : ""));
    // The rows include achievements not touched here, and their order is not the order in which
    // progress was reported.
    EXPECT_EQ(rows, (std::vector<std::string>{"achievement_destroyer 50/100", "achievement_recon 1/1 unlocked",
                                              "achievement_no_hesitations 0/1", "achievement_admiral 0/1",
                                              "achievement_admiral_of_the_fleet 10/10 unlocked"}));
}

TEST(SimulatedGameServiceRecordsTest, LeaderboardsRankBestFirstAndCentreOnThePlayer) {
    detail::SimulatedGameServiceRecords records("gsd.test");
    const std::string board = "leaderboard_multiplayer";
    for (const char* user : {"a", "b", "c", "d", "e"}) ASSERT_EQ(records.Register(user, "pw"), "");
    // Player "e" is registered but submits nothing, which serves the case of a player without an
    // entry at the end.
    const std::vector<std::pair<const char*, std::int64_t>> scores = {{"a", 5}, {"b", 50}, {"c", 30}, {"d", 40}};
    for (const auto& [user, value] : scores) EXPECT_TRUE(records.SubmitScore(board, records.PlayerId(user), value));
    EXPECT_FALSE(records.SubmitScore("leaderboard_unknown", records.PlayerId("a"), 1));
    EXPECT_FALSE(records.SubmitScore(board, records.PlayerId("a"), -1));
    // Both ends are closed off: a negative value and one past MAX_SCORE are refused and leave the
    // earlier score of 5 in place.
    EXPECT_FALSE(records.SubmitScore(board, records.PlayerId("a"), detail::SimulatedGameServiceRecords::MAX_SCORE + 1));

    const auto names = [](const Client::ScorePage& page) {
        std::string joined;
        for (const auto& s : page.scores) joined += std::to_string(s.rank) + s.displayName + " ";
        return joined;
    };
    EXPECT_EQ(names(records.TopScores(board, 3)), "1b 2d 3c ");
    EXPECT_EQ(names(records.PlayerCenteredScores(board, records.PlayerId("c"), 1)), "3c ");
    // The order is b 50, d 40, c 30, a 5. Three places around c, who is third, are ranks 2 to 4.
    EXPECT_EQ(names(records.PlayerCenteredScores(board, records.PlayerId("c"), 3)), "2d 3c 4a ");
    // Player a is last, so there is nobody below. The window moves up to stay full and gives the
    // same page as for c.
    EXPECT_EQ(names(records.PlayerCenteredScores(board, records.PlayerId("a"), 3)), "2d 3c 4a ");
    const Client::ScorePage none = records.PlayerCenteredScores(board, records.PlayerId("e"), 1);
    // An empty page of a known board is still valid; an unknown board gives an invalid page.
    // Callers can tell "no entry" from "no such board".
    EXPECT_TRUE(none.valid);
    EXPECT_TRUE(none.scores.empty()) << "no entry yet";
    EXPECT_FALSE(records.TopScores("leaderboard_unknown", 3).valid);
}

}  // namespace
}  // namespace gsd
