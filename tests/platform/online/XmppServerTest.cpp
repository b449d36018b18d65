/*
 * Plays whole sessions against a real online server that the environment names: sign-in,
 * invitations, quick matches, lost connections, friends, scores and achievements. A Player owns a
 * client and the Recorder that turns its callbacks into lines of text; a test calls the client and
 * then blocks in Take(), WaitForTexts() or WaitForReport() until the expected line comes or WAIT
 * runs out. Outcome does the same for calls that end in a completion. Tests that break the link
 * put a TcpRelay between one player and the server.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/online/xmpp/XmppGameServiceClient.h"
#include "platform/online/xmpp/XmppMatchStanzas.h"
#include "tests/platform/online/TcpRelay.h"

namespace gsd {
namespace {

using namespace std::chrono_literals;

// The limit for a single wait, so that a missing event fails a test instead of hanging it. A wait
// ends early once its event is there, so passing tests do not take this long.
constexpr auto WAIT = 20s;

// The throw-away server tools/with-online-server started (ctest runs this program through it).
struct OnlineServer {
    std::string domain;
    std::string host;
    std::uint16_t port = 0;
    std::string caFile;
    bool gameService = false;

    static std::optional<OnlineServer> FromEnvironment() {
        const char* domain = std::getenv("GSD_ONLINE_DOMAIN");
        const char* host = std::getenv("GSD_ONLINE_HOST");
        const char* port = std::getenv("GSD_ONLINE_PORT");
        const char* caFile = std::getenv("GSD_ONLINE_CA_FILE");
        // All four are required, and without them every test is skipped. The component domain is
        // optional: unset or empty, it only turns off the tests that need the game service.
        if (!domain || !host || !port || !caFile) return std::nullopt;
        const char* component = std::getenv("GSD_ONLINE_COMPONENT_DOMAIN");
        return OnlineServer{domain, host, static_cast<std::uint16_t>(std::atoi(port)), caFile, component && *component};
    }
    // Only the port changes, so going through a relay needs a host that is the loopback address
    // the relay listens on.
    xmpp::XmppServer Through(std::uint16_t viaPort) const { return {host, viaPort, domain, caFile}; }
    xmpp::XmppServer Direct() const { return Through(port); }
};

// Names must be new to the server, because registering a taken one ends in a conflict. The process
// id separates programs running side by side, the salt separates runs that happen to get the same
// id, and the counter separates calls. With base alice, process 812, salt 1234567 and the first
// call, the name is alice812x34567n1.
std::string UniqueName(const std::string& base) {
    static std::atomic<int> counter{0};
    static const unsigned salt = std::random_device{}();
    return base + std::to_string(::getpid()) + "x" + std::to_string(salt % 100000) + "n" + std::to_string(++counter);
}

// Every event of the client as one line, and waits for them.
class Recorder : public GameServiceClient::Listener {
public:
    // Tests compare these lines as text, so a change of wording here has to be made in the tests
    // as well.
    void onSignInCompleted(bool success, const std::string& reason) override {
        Add(success ? "signin ok" : "signin fail " + reason);
    }
    void onCredentialsNeeded() override { Add("credentials"); }
    void onSignedOut(bool connectionLost) override { Add(std::string("signedout ") + (connectionLost ? "1" : "0")); }
    void onInvitationReceived(const GameServiceClient::Invitation& invitation, bool) override {
        // The invitation's id starts at offset 11, after the word and its space; the tests rely on
        // this when they cut it out.
        Add("invitation " + invitation.id + " " + invitation.inviterId);
    }
    void onRoomSetupProgress(float) override { Add("progress"); }
    void onRoomConnected(bool success) override { Add(std::string("connected ") + (success ? "1" : "0")); }
    void onLeftRoom() override { Add("left"); }
    void onParticipantLeft(const GameServiceClient::Participant& participant) override {
        Add("participantleft " + participant.id + " " + std::to_string(participant.status));
    }
    void onPeersConnected(const std::vector<std::string>& ids) override { Add("peersconnected " + Join(ids)); }
    void onPeersDisconnected(const std::vector<std::string>& ids) override { Add("peersdisconnected " + Join(ids)); }
    // Texts have a list of their own, so that their order can be compared as a whole, without
    // other events in between.
    void onRealTimeMessageReceived(bool, const std::string& sender, const std::vector<std::uint8_t>& data) override {
        std::lock_guard lock(mMutex);
        mTexts.push_back(sender + ": " + std::string(data.begin(), data.end()));
        mChanged.notify_all();
    }

    // The first event not taken yet that starts with `prefix`, taken; empty after WAIT.
    std::string Take(const std::string& prefix) {
        std::unique_lock lock(mMutex);
        std::string found;
        // The condition is checked before the first wait too, so an event that came before the
        // call counts. Only the matching event is erased: with "progress" and "connected 1"
        // queued, taking "connected" leaves "progress" for a later call. Events of different kinds
        // can therefore be taken in another order than they came.
        mChanged.wait_for(lock, WAIT, [&] {
            for (auto it = mEvents.begin(); it != mEvents.end(); ++it) {
                // Searching backwards from position 0 can only match at the start, so "connected"
                // does not match "peersconnected".
                if (it->rfind(prefix, 0) == 0) {
                    found = *it;
                    mEvents.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Texts are not taken out, so count is the total since the game started and not the number of
    // new ones. After WAIT the list is returned as it stands, and the caller's comparison shows
    // what is missing.
    std::vector<std::string> WaitForTexts(std::size_t count) {
        std::unique_lock lock(mMutex);
        mChanged.wait_for(lock, WAIT, [&] { return mTexts.size() >= count; });
        return mTexts;
    }
    // A copy of the events not taken yet, with which tests check that some kind of event did not
    // come.
    std::vector<std::string> Events() {
        std::lock_guard lock(mMutex);
        return mEvents;
    }

private:
    static std::string Join(const std::vector<std::string>& ids) {
        std::string joined;
        for (const std::string& id : ids) joined += (joined.empty() ? "" : ",") + id;
        return joined;
    }
    void Add(std::string event) {
        std::lock_guard lock(mMutex);
        mEvents.push_back(std::move(event));
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mEvents;
    std::vector<std::string> mTexts;
};

// One player's game: a client with its own data directory and the reports it made. No report
// may name the password.
class Player {
public:
    // The default password is unique, so finding it in a report cannot be a chance match with some
    // other word.
    Player(const xmpp::XmppServer& server, std::string user, std::string password = "pw-" + UniqueName("s"),
           xmpp::XmppTiming timing = {})
        : mUser(std::move(user)), mPassword(std::move(password)), mServer(server), mTiming(timing) {
        mDir = std::filesystem::temp_directory_path() / UniqueName("gsd-player-");
        std::filesystem::create_directories(mDir);
        Start();
    }
    ~Player() {
        // The client goes first, so that reports it makes while shutting down are in the list when
        // it is checked.
        mClient.reset();
        for (const std::string& report : Reports())
            EXPECT_EQ(report.find(mPassword), std::string::npos) << "a report names the password: " << report;
        std::filesystem::remove_all(mDir);
    }

    // A new game on the same data directory.
    void Restart() {
        // The old client is destroyed before a new one is given the same account file, so that two
        // never share it.
        mClient.reset();
        Start();
    }

    XmppGameServiceClient& Client() { return *mClient; }
    Recorder& Events() { return *mRecorder; }
    std::string Id() const { return mUser + "@" + mServer.domain; }
    GameServiceClient::Account Account() const { return {mServer.domain, mUser, mPassword}; }
    std::filesystem::path AccountFile() const { return mDir / xmpp::XmppAccountStore::FILE_NAME; }

    std::string SignIn(bool createAccount) {
        // "signin" matches success and failure alike, so the caller gets the whole line with its
        // reason, or an empty string if no answer came in time.
        mClient->signIn(Account(), createAccount);
        return mRecorder->Take("signin");
    }
    void Send(const std::string& text) { mClient->sendMessageToAll(true, {text.begin(), text.end()}); }

    std::vector<std::string> Reports() {
        std::lock_guard lock(*mReportsMutex);
        return *mReports;
    }
    bool WaitForReport(const std::string& part) {
        // Polls, because reports have no condition variable to wait on. Reports are never removed,
        // so one made before the call also counts, even one from the game before a Restart().
        for (auto waited = 0ms; waited < WAIT; waited += 50ms) {
            for (const std::string& report : Reports()) {
                if (report.find(part) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

private:
    void Start() {
        // A new recorder for each game, so that a line left over from the former one cannot answer
        // a Take() meant for this one.
        mRecorder = std::make_shared<Recorder>();
        XmppGameServiceClient::Options options;
        options.server = mServer;
        options.accountFile = AccountFile();
        options.timing = mTiming;
        // The callback holds the list and its mutex by shared pointer and not through this, so it
        // stays valid for as long as the client keeps it.
        options.report = [reports = mReports, mutex = mReportsMutex](const std::string& message) {
            std::lock_guard lock(*mutex);
            reports->push_back(message);
        };
        mClient = std::make_unique<XmppGameServiceClient>(options);
        // Set before the constructor or Restart() returns, so no call by a test can come before
        // the listener is in place.
        mClient->setListener(mRecorder);
    }

    std::string mUser;
    std::string mPassword;
    xmpp::XmppServer mServer;
    xmpp::XmppTiming mTiming;
    std::filesystem::path mDir;
    // The mutex and the list are made once per player and outlive a restart, so the destructor
    // checks the reports of every game the player ran.
    std::shared_ptr<std::mutex> mReportsMutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> mReports = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<Recorder> mRecorder;
    std::unique_ptr<XmppGameServiceClient> mClient;
};

// Waits for a completion the client runs on its own thread.
template <class T>
class Outcome {
public:
    // The callback shares the promise, so a completion that comes after Get() has given up, when
    // the Outcome may be gone, still has a place to put its value. It may run only once: a second
    // set_value() would throw.
    std::function<void(T)> Callback() {
        return [promise = mPromise](T value) { promise->set_value(std::move(value)); };
    }
    std::optional<T> Get() {
        // A promise hands out its future once, so Get() can be called only once for each Outcome.
        std::future<T> future = mPromise->get_future();
        if (future.wait_for(WAIT) != std::future_status::ready) return std::nullopt;
        return future.get();
    }

private:
    std::shared_ptr<std::promise<T>> mPromise = std::make_shared<std::promise<T>>();
};

// There are three answers: true, false, and nullopt when no completion came in time. Tests compare
// with true or false explicitly, so a timeout fails even where a refusal is expected.
std::optional<bool> Succeeded(const std::function<void(GameServiceClient::Completion)>& call) {
    Outcome<bool> outcome;
    call(outcome.Callback());
    return outcome.Get();
}

// The caller's lambda starts the load with the callback it is handed, so one helper serves every
// kind of score query. An empty optional means a timeout; a page that did arrive must still be
// checked for valid.
std::optional<GameServiceClient::ScorePage> Scores(
    const std::function<void(std::function<void(GameServiceClient::ScorePage)>)>& call) {
    Outcome<GameServiceClient::ScorePage> outcome;
    call(outcome.Callback());
    return outcome.Get();
}

std::vector<GameServiceClient::Friend> FriendsOf(Player& player) {
    Outcome<std::vector<GameServiceClient::Friend>> outcome;
    auto done = outcome.Callback();
    player.Client().loadFriends(
        [done](bool, std::vector<GameServiceClient::Friend> friends) { done(std::move(friends)); });
    // A timeout gives an empty list too, and the success flag is not passed on.
    return outcome.Get().value_or(std::vector<GameServiceClient::Friend>{});
}

class XmppServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<OnlineServer> server = OnlineServer::FromEnvironment();
        // A skip in SetUp() keeps the test body from running, so the tests can count on mServer
        // being filled in.
        if (!server) GTEST_SKIP() << "needs an online server: run it through tools/with-online-server (ctest does)";
        mServer = *server;
    }

    // Signs both in, `inviter` invites `invitee`, who accepts; both rooms are connected.
    static void Connect(Player& inviter, Player& invitee, std::string* roomId = nullptr) {
        // Both players have to be signed in by the time this is called, as it begins with the
        // invitation.
        inviter.Client().createWithInvitees({invitee.Id()}, 0);
        const std::string invitation = invitee.Events().Take("invitation");
        // A failed assertion leaves only this function, not the test, which is why callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(invitation, "");
        const std::string room = invitation.substr(11, invitation.find(' ', 11) - 11);
        if (roomId) *roomId = room;
        invitee.Client().acceptInvitation(room);
        ASSERT_EQ(inviter.Events().Take("connected"), "connected 1");
        ASSERT_EQ(invitee.Events().Take("connected"), "connected 1");
    }

    // Keeps the order of the participants, because the tests compare it between the two clients.
    static std::vector<std::string> Ids(const std::vector<GameServiceClient::Participant>& participants) {
        std::vector<std::string> ids;
        for (const auto& participant : participants) ids.push_back(participant.id);
        return ids;
    }

    OnlineServer mServer;
};

TEST_F(XmppServerTest, RegistersANewAccountKeepsItAndSignsInWithItAgain) {
    Player alice(mServer.Direct(), UniqueName("alice"));
    // With true, a missing account is a plain failure; with false, the client asks for credentials
    // through the listener.
    alice.Client().authenticate(true);
    EXPECT_EQ(alice.Events().Take("signin"), "signin fail no-account");
    alice.Client().authenticate(false);
    EXPECT_EQ(alice.Events().Take("credentials"), "credentials");
    {
        Player quitter(mServer.Direct(), UniqueName("quitter"));
        quitter.Client().signIn(quitter.Account(), true);
        // Follows at once, while the sign-in is still under way, so the attempt has to end as
        // cancelled and not as a success.
        quitter.Client().signOut();
        EXPECT_EQ(quitter.Events().Take("signin"), "signin fail cancelled");
        EXPECT_FALSE(quitter.Client().isSignedIn());
    }

    ASSERT_EQ(alice.SignIn(true), "signin ok");
    EXPECT_TRUE(alice.Client().isSignedIn());
    EXPECT_EQ(alice.Client().playerId(), alice.Id());
    struct stat info {};
    ASSERT_EQ(::stat(alice.AccountFile().c_str(), &info), 0);
    // The file holds the password, so nobody but its owner may have access.
    EXPECT_EQ(info.st_mode & 0777u, 0600u);

    alice.Client().signOut();
    EXPECT_EQ(alice.Events().Take("signedout"), "signedout 0");
    EXPECT_FALSE(alice.Client().isSignedIn());

    // Signing out keeps the stored account, so a new client on the same directory signs in without
    // being given the name and password again.
    alice.Restart();
    EXPECT_TRUE(alice.Client().hasStoredAccount());
    alice.Client().authenticate(true);
    EXPECT_EQ(alice.Events().Take("signin"), "signin ok");
    EXPECT_EQ(alice.Client().playerId(), alice.Id());
}

TEST_F(XmppServerTest, EachFailedSignInSaysWhy) {
    const std::string taken = UniqueName("taken");
    Player owner(mServer.Direct(), taken);
    ASSERT_EQ(owner.SignIn(true), "signin ok");

    const std::filesystem::path otherCa = std::filesystem::temp_directory_path() / UniqueName("gsd-other-ca-");
    std::filesystem::create_directories(otherCa);
    // Makes an authority that did not sign the server's certificate. The command goes through the
    // shell, hence the quotes around the paths; its output is thrown away, so the exit status
    // checked below is the only sign of failure.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other -keyout '" +
                             (otherCa / "key.pem").string() + "' -out '" + (otherCa / "ca.pem").string() +
                             "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // Once it has stopped listening, the relay's port refuses connections, which serves as the
    // address of a server that is not there.
    TcpRelay closed(mServer.host, mServer.port);
    closed.StopListening();

    struct Case {
        const char* name;
        xmpp::XmppServer server;
        std::string user;
        bool createAccount;
        const char* outcome;
    };
    const xmpp::XmppServer direct = mServer.Direct();
    xmpp::XmppServer foreignCa = direct;
    foreignCa.caFile = (otherCa / "ca.pem").string();
    xmpp::XmppServer systemCasOnly = direct;
    systemCasOnly.caFile.clear();
    // The first and third cases use the same taken name and differ only in createAccount: signing
    // in is refused as not-authorized, registering as a conflict. The certificate cases cover both
    // ways too, since neither may get past an authority that is not trusted.
    const Case cases[] = {
        {"wrong password", direct, taken, false, "signin fail not-authorized"},
        {"no such account", direct, UniqueName("nobody"), false, "signin fail not-authorized"},
        {"name taken", direct, taken, true, "signin fail conflict"},
        {"certificate of another authority", foreignCa, taken, false, "signin fail certificate-not-trusted"},
        {"registering past another authority", foreignCa, UniqueName("new"), true,
         "signin fail certificate-not-trusted"},
        {"only the system's authorities", systemCasOnly, taken, false, "signin fail certificate-not-trusted"},
        {"no server",
         {direct.host, closed.Port(), direct.domain, direct.caFile},
         taken,
         false,
         "signin fail connection-failed"},
    };
    for (const Case& c : cases) {
        // No password is given, so the player gets one of its own, which is not the owner's:
        // signing in as the taken user is thereby the wrong password case.
        Player player(c.server, c.user);
        EXPECT_EQ(player.SignIn(c.createAccount), c.outcome) << c.name;
        EXPECT_FALSE(player.Client().isSignedIn()) << c.name;
        // A failed attempt must not be stored, or the next start would find an account that cannot
        // sign in.
        EXPECT_FALSE(player.Client().hasStoredAccount()) << c.name;
    }
    std::filesystem::remove_all(otherCa);
}

TEST_F(XmppServerTest, AnInvitationSentWhileOfflineArrivesAfterSignInAndTheMatchTextsFlowInOrder) {
    Player alice(mServer.Direct(), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    // Bob registers first, so that there is an account for the invitation to wait for, and then
    // signs out to be offline when it is sent.
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    bob.Client().signOut();
    ASSERT_EQ(bob.Events().Take("signedout"), "signedout 0");
    ASSERT_EQ(alice.SignIn(true), "signin ok");

    alice.Client().createWithInvitees({bob.Id()}, 0);
    ASSERT_EQ(alice.Events().Take("progress"), "progress");
    // Alice's room must exist, and her invitation be stored, before Bob comes back.
    std::this_thread::sleep_for(1s);

    // The new client has never heard of the invitation, so whatever it reports has to come from
    // the server.
    bob.Restart();
    bob.Client().authenticate(true);
    ASSERT_EQ(bob.Events().Take("signin"), "signin ok");
    const std::string invitation = bob.Events().Take("invitation");
    ASSERT_NE(invitation, "");
    EXPECT_NE(invitation.find(" " + alice.Id()), std::string::npos) << invitation;
    Outcome<std::vector<GameServiceClient::Invitation>> loaded;
    bob.Client().loadInvitations(
        [done = loaded.Callback()](bool success, std::vector<GameServiceClient::Invitation> invitations) {
            EXPECT_TRUE(success);
            done(std::move(invitations));
        });
    const std::vector<GameServiceClient::Invitation> inbox =
        loaded.Get().value_or(std::vector<GameServiceClient::Invitation>{});
    // The event did not take the invitation out of the inbox, and it is listed once, not once for
    // each way it was noticed.
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].inviterId, alice.Id());

    bob.Client().acceptInvitation(inbox[0].id);
    ASSERT_EQ(alice.Events().Take("connected"), "connected 1");
    ASSERT_EQ(bob.Events().Take("connected"), "connected 1");
    EXPECT_EQ(alice.Events().Take("peersconnected"), "peersconnected " + bob.Id());
    EXPECT_EQ(bob.Events().Take("peersconnected"), "peersconnected " + alice.Id());

    std::vector<std::string> order{alice.Id(), bob.Id()};
    // Both clients must list the participants sorted by id, whichever of them made the room.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(Ids(alice.Client().getConnectedParticipants()), order);
    EXPECT_EQ(Ids(bob.Client().getConnectedParticipants()), order);
    EXPECT_TRUE(alice.Client().isRoomConnected());

    constexpr int TEXTS = 30;
    std::vector<std::string> fromAlice;
    std::vector<std::string> fromBob;
    for (int i = 0; i < TEXTS; ++i) {
        // These texts contain angle brackets, quotes and an ampersand, so they arrive unchanged
        // only if they are escaped for XML on the way and restored at the other end.
        alice.Send("<m t=\"32\" n=\"" + std::to_string(i) + "\"/>");
        bob.Send("bob & " + std::to_string(i));
        fromAlice.push_back(alice.Id() + ": <m t=\"32\" n=\"" + std::to_string(i) + "\"/>");
        fromBob.push_back(bob.Id() + ": bob & " + std::to_string(i));
    }
    // Whole lists are compared, so a text that is lost, doubled or out of place fails the test.
    EXPECT_EQ(bob.Events().WaitForTexts(TEXTS), fromAlice);
    EXPECT_EQ(alice.Events().WaitForTexts(TEXTS), fromBob);

    bob.Client().leaveRoom();
    EXPECT_EQ(bob.Events().Take("left"), "left");
    // Leaving a connected room gives the other player two events: one about the participant and
    // one about the lost peer.
    EXPECT_EQ(alice.Events().Take("participantleft"), "participantleft " + bob.Id() + " 1");
    EXPECT_EQ(alice.Events().Take("peersdisconnected"), "peersdisconnected " + bob.Id());
}

TEST_F(XmppServerTest, ADeclinedInvitationTellsTheInviter) {
    Player alice(mServer.Direct(), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    alice.Client().createWithInvitees({bob.Id()}, 0);
    const std::string invitation = bob.Events().Take("invitation");
    ASSERT_NE(invitation, "");
    bob.Client().declineInvitation(invitation.substr(11, invitation.find(' ', 11) - 11));

    EXPECT_EQ(alice.Events().Take("participantleft"),
              "participantleft " + bob.Id() + " " + std::to_string(GameServiceClient::STATUS_DECLINED));
    // With the only invitee gone the room cannot fill, so Alice's setup must end as failed instead
    // of waiting on.
    EXPECT_EQ(alice.Events().Take("connected"), "connected 0");
    EXPECT_FALSE(alice.Client().isRoomConnected());
    // Bob never joined, so he may not see a connected event with either outcome.
    for (const std::string& event : bob.Events().Events()) EXPECT_EQ(event.rfind("connected", 0), std::string::npos);
}

TEST_F(XmppServerTest, QuickMatchPairsTwoPlayersInTheSameOrder) {
    if (!mServer.gameService) GTEST_SKIP() << "the game service is not running with this server";
    Player alice(mServer.Direct(), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    alice.Client().createQuickGame(1, 1, 0);
    // Waits until Alice's request is under way before Bob makes his, so the two do not start at
    // the same moment.
    ASSERT_EQ(alice.Events().Take("progress"), "progress");
    bob.Client().createQuickGame(1, 1, 0);
    ASSERT_EQ(alice.Events().Take("connected"), "connected 1");
    ASSERT_EQ(bob.Events().Take("connected"), "connected 1");
    // The lists are compared with each other, because both games need the same order of players.
    EXPECT_EQ(Ids(alice.Client().getConnectedParticipants()), Ids(bob.Client().getConnectedParticipants()));
    ASSERT_EQ(alice.Client().getConnectedParticipants().size(), 2u);

    alice.Send("hello");
    bob.Send("hi");
    EXPECT_EQ(bob.Events().WaitForTexts(1), std::vector<std::string>{alice.Id() + ": hello"});
    EXPECT_EQ(alice.Events().WaitForTexts(1), std::vector<std::string>{bob.Id() + ": hi"});
    // Whoever joined first made the room members-only without sending the other out.
    for (Player* player : {&alice, &bob}) {
        for (const std::string& event : player->Events().Events())
            EXPECT_EQ(event.rfind("participantleft", 0), std::string::npos) << event;
    }
}

TEST_F(XmppServerTest, ADroppedConnectionResumesWithoutLosingATextEitherWay) {
    TcpRelay relay(mServer.host, mServer.port);
    Player alice(mServer.Through(relay.Port()), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    ASSERT_NO_FATAL_FAILURE(Connect(alice, bob));

    alice.Send("before");
    // This text has to be through before the cut. It stays first in toBob, so a second delivery
    // after the resumption would show up as a duplicate.
    ASSERT_EQ(bob.Events().WaitForTexts(1).size(), 1u);
    relay.Cut();
    std::vector<std::string> toAlice;
    std::vector<std::string> toBob{alice.Id() + ": before"};
    constexpr int TEXTS = 30;
    for (int i = 0; i < TEXTS; ++i) {
        bob.Send("b" + std::to_string(i));
        alice.Send("a" + std::to_string(i));
        toAlice.push_back(bob.Id() + ": b" + std::to_string(i));
        toBob.push_back(alice.Id() + ": a" + std::to_string(i));
        // Pauses after i = 9, 19 and 29 stretch the sending over about 300 ms, so that it can
        // overlap the loss of the link and its return.
        if (i % 10 == 9) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(alice.Events().WaitForTexts(TEXTS), toAlice);
    // One more than the loop sends, for the text from before the cut: 31 in all.
    EXPECT_EQ(bob.Events().WaitForTexts(TEXTS + 1), toBob);
    EXPECT_TRUE(alice.WaitForReport("resumed"));
    EXPECT_TRUE(alice.Client().isRoomConnected());
    // The game must not notice the loss: it appears in the reports, but not as a sign-out.
    for (const std::string& event : alice.Events().Events()) EXPECT_EQ(event.rfind("signedout", 0), std::string::npos);
}

TEST_F(XmppServerTest, ALinkThatWentDeadSilentlyIsNoticedAndTheSessionResumed) {
    TcpRelay relay(mServer.host, mServer.port);
    // Times of a second or less let the client notice the silence well within WAIT. The password
    // is spelled out only because the timing comes after it in the constructor.
    Player alice(mServer.Through(relay.Port()), UniqueName("alice"), "pw-" + UniqueName("s"), {500ms, 1000ms});
    Player bob(mServer.Direct(), UniqueName("bob"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    ASSERT_NO_FATAL_FAILURE(Connect(alice, bob));

    // The sockets stay open, so no error tells Alice that the link is gone and only missing
    // answers can. The relay still accepts new connections, which is how the session can come
    // back.
    relay.Freeze();
    bob.Send("while the link was dead");
    alice.Send("into the void");
    EXPECT_TRUE(alice.WaitForReport("the server stopped answering"));
    // The frozen connection carries nothing more, so both texts depend on the resumed session to
    // arrive.
    EXPECT_EQ(alice.Events().WaitForTexts(1), std::vector<std::string>{bob.Id() + ": while the link was dead"});
    EXPECT_EQ(bob.Events().WaitForTexts(1), std::vector<std::string>{alice.Id() + ": into the void"});
    EXPECT_TRUE(alice.WaitForReport("resumed"));
    EXPECT_TRUE(alice.Client().isRoomConnected());
}

TEST_F(XmppServerTest, AConnectionThatCannotComeBackEndsTheMatchAndTheSession) {
    TcpRelay relay(mServer.host, mServer.port);
    Player alice(mServer.Through(relay.Port()), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    ASSERT_NO_FATAL_FAILURE(Connect(alice, bob));

    // The order matters: after a cut alone, Alice could reconnect through the relay.
    // StopListening() returns once the listener is closed, so each attempt after the cut is
    // refused.
    relay.StopListening();
    relay.Cut();
    // Take() finds an event wherever it stands in the queue, so these lines check that all three
    // events come, not their order.
    EXPECT_EQ(alice.Events().Take("peersdisconnected"), "peersdisconnected " + bob.Id());
    EXPECT_EQ(alice.Events().Take("left"), "left");
    // The 1 marks a lost connection; a sign-out the player asked for gives 0.
    EXPECT_EQ(alice.Events().Take("signedout"), "signedout 1");
    EXPECT_FALSE(alice.Client().isSignedIn());
    EXPECT_TRUE(alice.Client().getConnectedParticipants().empty());
}

TEST_F(XmppServerTest, TextsFromOutsideTheRoomAndOversizeTextsAreDroppedWithAReport) {
    Player alice(mServer.Direct(), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    Player mallory(mServer.Direct(), UniqueName("mallory"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    ASSERT_EQ(mallory.SignIn(true), "signin ok");
    std::string room;
    ASSERT_NO_FATAL_FAILURE(Connect(alice, bob, &room));

    // Mallory, in no room, speaks the match protocol straight at Alice from a client of her own.
    std::promise<bool> signedIn;
    // A bare connection lets the test send stanzas of its own making. It is declared after
    // signedIn and so destroyed before it, which matters because the handler below holds a
    // reference to that promise.
    xmpp::XmppConnection raw([](const std::string&) {});
    raw.Post([&] {
        xmpp::XmppConnection::Handlers handlers;
        handlers.signInDone = [&](bool success, const std::string&) { signedIn.set_value(success); };
        // Uses the name and password Mallory registered above, so the server knows the sender and
        // only the room does not.
        raw.SignIn(mServer.Direct(), {mallory.Account().user, mallory.Account().password}, false, handlers);
    });
    std::future<bool> ready = signedIn.get_future();
    // Nothing may be sent before the sign-in is done, so the test stops here if no answer comes.
    ASSERT_EQ(ready.wait_for(WAIT), std::future_status::ready);
    ASSERT_TRUE(ready.get());
    raw.Post([&] {
        raw.Send(xmpp::TextMessage(raw.Context(), alice.Id(), room, "forged shot", 1));
        // One byte over the limit, 4097, so that the report about the length is drawn by the
        // smallest text that is too long.
        raw.Send(xmpp::TextMessage(raw.Context(), alice.Id(), room, std::string(xmpp::MAX_TEXT_BYTES + 1, 'x'), 2));
    });
    EXPECT_TRUE(alice.WaitForReport("who is not a participant of the room, was dropped"));
    EXPECT_TRUE(alice.WaitForReport("longer than 4096 bytes"));

    // The limit holds for the sender as well: Bob's own client reports the text and does not send
    // it.
    bob.Send(std::string(xmpp::MAX_TEXT_BYTES + 1, 'y'));
    EXPECT_TRUE(bob.WaitForReport("was not sent: longer than 4096 bytes"));
    bob.Send("after");
    // "after" must be the only text Alice has. Had one of the dropped texts been delivered, it
    // would stand in this list too and the comparison would fail.
    EXPECT_EQ(alice.Events().WaitForTexts(1), std::vector<std::string>{bob.Id() + ": after"});
    EXPECT_TRUE(alice.Client().isRoomConnected());
}

TEST_F(XmppServerTest, TwoPlayersWhoAddEachOtherBecomeFriends) {
    Player alice(mServer.Direct(), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    // Adding oneself, or a name without a domain, has to be answered with false; a completion that
    // never came would give nullopt and fail here.
    EXPECT_EQ(Succeeded([&](auto done) { alice.Client().addFriend(alice.Id(), done); }), false);
    EXPECT_EQ(Succeeded([&](auto done) { alice.Client().addFriend("nobody", done); }), false);

    // Success means that the request went out, not that the two are friends: Bob's list stays
    // empty until he adds Alice in turn.
    EXPECT_EQ(Succeeded([&](auto done) { alice.Client().addFriend(bob.Id(), done); }), true);
    EXPECT_TRUE(bob.WaitForReport("a friend request from " + alice.Id() + " waits"));
    EXPECT_TRUE(FriendsOf(bob).empty());
    EXPECT_EQ(Succeeded([&](auto done) { bob.Client().addFriend(alice.Id(), done); }), true);

    // The new friendship and the online state can reach a client some time after the completion,
    // so the list is loaded again after each pause of 100 ms until the friend is in it and online,
    // or WAIT has passed.
    const auto friendOf = [&](Player& player, const std::string& id) {
        for (auto waited = 0ms; waited < WAIT; waited += 100ms) {
            for (const GameServiceClient::Friend& found : FriendsOf(player)) {
                if (found.id == id && found.online) return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };
    EXPECT_TRUE(friendOf(alice, bob.Id()));
    EXPECT_TRUE(friendOf(bob, alice.Id()));
}

TEST_F(XmppServerTest, ScoresAndAchievementsGoThroughTheGameService) {
    if (!mServer.gameService) GTEST_SKIP() << "the game service is not running with this server";
    Player alice(mServer.Direct(), UniqueName("alice"));
    Player bob(mServer.Direct(), UniqueName("bob"));
    ASSERT_EQ(alice.SignIn(true), "signin ok");
    ASSERT_EQ(bob.SignIn(true), "signin ok");
    GameServiceClient& a = alice.Client();
    GameServiceClient& b = bob.Client();

    EXPECT_EQ(Succeeded([&](auto done) { a.submitScore("leaderboard_multiplayer", 4200000, done); }), true);
    EXPECT_EQ(Succeeded([&](auto done) { b.submitScore("leaderboard_multiplayer", 4100000, done); }), true);
    // A negative score and an unknown leaderboard are both refused through the completion.
    EXPECT_EQ(Succeeded([&](auto done) { a.submitScore("leaderboard_multiplayer", -1, done); }), false);
    EXPECT_EQ(Succeeded([&](auto done) { a.submitScore("leaderboard_unknown", 1, done); }), false);

    const auto top = Scores([&](auto done) { a.loadTopScores("leaderboard_multiplayer", 100, done); });
    ASSERT_TRUE(top && top->valid);
    // Zero stands for a player not found in the list. Ranks are compared with each other and not
    // with fixed numbers, since the board may hold scores of other players.
    std::int64_t aliceRank = 0;
    std::int64_t bobRank = 0;
    for (const GameServiceClient::Score& score : top->scores) {
        if (score.playerId == alice.Id()) aliceRank = score.rank;
        if (score.playerId == bob.Id()) bobRank = score.rank;
    }
    EXPECT_GT(aliceRank, 0);
    // The higher score has the smaller rank. A missing Bob fails here as well, as 0 is not greater
    // than Alice's rank.
    EXPECT_GT(bobRank, aliceRank);
    // A page of one entry centred on Bob leaves room for his own score only, although Alice's is
    // higher.
    const auto own = Scores([&](auto done) { b.loadPlayerCenteredScores("leaderboard_multiplayer", 1, done); });
    ASSERT_TRUE(own && own->valid);
    ASSERT_EQ(own->scores.size(), 1u);
    EXPECT_EQ(own->scores[0].playerId, bob.Id());
    EXPECT_EQ(own->scores[0].value, 4100000);
    // Bob has no score on this board, which must give a valid page without entries and not a
    // failure.
    const auto none = Scores([&](auto done) { b.loadPlayerCenteredScores("leaderboard_singleplayer", 1, done); });
    ASSERT_TRUE(none && none->valid);
    EXPECT_TRUE(none->scores.empty());

    EXPECT_EQ(Succeeded([&](auto done) { a.incrementAchievement("achievement_destroyer", 3, done); }), true);
    EXPECT_EQ(
        Succeeded([&](auto done) { a.reportAchievementProgress("achievement_admiral_of_the_fleet", 50.0, done); }),
        true);
    EXPECT_EQ(Succeeded([&](auto done) { a.reportAchievementProgress("achievement_recon", 100.0, done); }), true);
    EXPECT_EQ(Succeeded([&](auto done) { a.incrementAchievement("achievement_unknown", 1, done); }), false);

    Outcome<std::vector<GameServiceClient::AchievementProgress>> loaded;
    auto done = loaded.Callback();
    a.loadAchievements([done](bool success, std::vector<GameServiceClient::AchievementProgress> achievements) {
        EXPECT_TRUE(success);
        done(std::move(achievements));
    });
    const auto achievements = loaded.Get();
    ASSERT_TRUE(achievements);
    // Only three achievements were touched, yet five come back, so the list includes those without
    // progress.
    ASSERT_EQ(achievements->size(), 5u);
    std::map<std::string, GameServiceClient::AchievementProgress> byId;
    for (const GameServiceClient::AchievementProgress& progress : *achievements) byId[progress.id] = progress;
    EXPECT_EQ(byId["achievement_destroyer"].currentSteps, 3);
    // Progress reported in percent comes back as steps: 50 percent is 5 here, which fits a total
    // of ten.
    EXPECT_EQ(byId["achievement_admiral_of_the_fleet"].currentSteps, 5);
    EXPECT_TRUE(byId["achievement_recon"].unlocked);
    EXPECT_FALSE(byId["achievement_admiral"].unlocked);
}

}  // namespace
}  // namespace gsd
