// Runs under tools/with-online-server: real Prosody, the real game service, real clients.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "XmppTestClient.h"

namespace gsd::gameservice {
namespace {

constexpr const char* NS = "urn:gridstrikeduels:gameservice:1";

// The library allocates the text from the stanza's context, so it is copied and then handed back
// to xmpp_free with the same context. A null stanza gives a readable placeholder, which lets
// failure messages print an answer that never came.
std::string Text(xmpp_stanza_t* stanza) {
    if (stanza == nullptr) return "(nothing)";
    char* text = nullptr;
    std::size_t size = 0;
    xmpp_stanza_to_text(stanza, &text, &size);
    std::string copy(text, size);
    xmpp_free(xmpp_stanza_get_context(stanza), text);
    return copy;
}

// The stanza error condition of an iq answer; "" for a result.
std::string Condition(xmpp_stanza_t* answer) {
    // Kept apart from the empty string so that a missing answer cannot pass for a result.
    if (answer == nullptr) return "(no answer)";
    xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(answer, "error");
    if (error == nullptr) return "";
    // The condition is the child in the stanza error namespace whose name is not "text"; the
    // optional text element shares that namespace and may stand beside it. The namespace is tested
    // for null first because strcmp cannot take null.
    for (xmpp_stanza_t* child = xmpp_stanza_get_children(error); child; child = xmpp_stanza_get_next(child))
        if (const char* ns = xmpp_stanza_get_ns(child); ns && std::strcmp(ns, STANZA_ERRORS_NS) == 0 &&
                                                        std::strcmp(xmpp_stanza_get_name(child), "text") != 0)
            return xmpp_stanza_get_name(child);
    return "(error without condition)";
}

// Leaves out text nodes such as white space. The pointers still belong to the parent's stanza, so
// callers keep that Stanza in a variable while they use them. A null parent gives an empty vector,
// so a missing element fails a size check instead of crashing.
std::vector<xmpp_stanza_t*> Children(xmpp_stanza_t* parent) {
    std::vector<xmpp_stanza_t*> children;
    if (parent == nullptr) return children;
    for (xmpp_stanza_t* child = xmpp_stanza_get_children(parent); child; child = xmpp_stanza_get_next(child))
        if (xmpp_stanza_is_tag(child)) children.push_back(child);
    return children;
}

// The predicate for WaitFor: picks the notice of a pairing out of whatever else a client receives.
// The namespace must match too.
bool IsMatched(xmpp_stanza_t* stanza) {
    return std::strcmp(xmpp_stanza_get_name(stanza), "message") == 0 &&
           xmpp_stanza_get_child_by_name_and_ns(stanza, "matched", NS) != nullptr;
}

// Gives each test its own clients on one server that the tests share. Accounts and scores live on
// that server and outlast a test, so tests use player names of their own and must allow for what
// others left behind.
class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);  // a write after the server closed a stream is an error, not the end
        // Skipping here keeps the test body from running, so the rest may dereference mServer
        // without a check.
        mServer = OnlineServer::FromEnvironment();
        if (!mServer) GTEST_SKIP() << "not run under tools/with-online-server";
    }

    // A new account, signed in, that has told the service where it is. On a cluster, players take
    // turns between the two nodes.
    XmppTestClient& Player(const std::string& user) {
        const std::string why = XmppTestClient::Register(*mServer, user, "secret-" + user);
        EXPECT_EQ(why, "") << "registering " << user;
        // Counted before the client is added: the first player gets 0, the second secondPort, the
        // third 0 again.
        const unsigned short port = mClients.size() % 2 == 1 ? mServer->secondPort : 0;
        // The vector owns the clients through pointers, so the returned reference stays valid when
        // later players make it grow.
        auto& client =
            *mClients.emplace_back(std::make_unique<XmppTestClient>(*mServer, user, "secret-" + user, port));
        EXPECT_TRUE(client.Connect()) << user << " cannot sign in";
        // Presence sent to one address also makes the server tell that address when the client
        // goes offline, which the queue test relies on.
        client.Send("<presence to='" + mServer->ServiceJid() + "'/>");
        return client;
    }

    static std::string Queue(unsigned variant) {
        return "<queue xmlns='" + std::string(NS) + "' variant='" + std::to_string(variant) + "'/>";
    }

    std::optional<OnlineServer> mServer;
    std::vector<std::unique_ptr<XmppTestClient>> mClients;
};

TEST_F(EndToEndTest, QuickMatchPairsTwoAccountsInOneRoomInAddressOrder) {
    // zoe queues first but amy comes first by address, so the order of the players below cannot be
    // the order of arrival.
    auto& zoe = Player("zoe");
    auto& amy = Player("amy");
    // The temporary Stanza lives to the end of the full expression, and Condition returns a copy,
    // so nothing dangles.
    EXPECT_EQ(Condition(zoe.Iq("set", Queue(0)).get()), "");
    EXPECT_EQ(Condition(amy.Iq("set", Queue(0)).get()), "");
    const Stanza toZoe = zoe.WaitFor(IsMatched);
    const Stanza toAmy = amy.WaitFor(IsMatched);
    ASSERT_TRUE(toZoe && toAmy);
    xmpp_stanza_t* matchedZoe = xmpp_stanza_get_child_by_name(toZoe.get(), "matched");
    xmpp_stanza_t* matchedAmy = xmpp_stanza_get_child_by_name(toAmy.get(), "matched");
    const std::string room(Attribute(matchedZoe, "room"));
    EXPECT_EQ(room, Attribute(matchedAmy, "room"));
    EXPECT_EQ(room.rfind("qm-", 0), 0u) << room;
    EXPECT_TRUE(room.ends_with("@conference." + mServer->domain)) << room;
    EXPECT_EQ(Attribute(matchedAmy, "variant"), "0");
    EXPECT_EQ(Attribute(toAmy.get(), "from"), mServer->ServiceJid());
    const auto players = Children(matchedAmy);
    ASSERT_EQ(players.size(), 2u) << Text(toAmy.get());
    EXPECT_EQ(Attribute(players[0], "jid"), amy.BareJid());
    EXPECT_EQ(Attribute(players[0], "name"), "amy");
    EXPECT_EQ(Attribute(players[1], "jid"), zoe.BareJid());
    // Comparing the whole element shows that both were told the same room, variant and order of
    // players.
    EXPECT_EQ(Text(matchedAmy), Text(matchedZoe));
}

TEST_F(EndToEndTest, LeavingOrGoingOfflineTakesAPlayerOutOfTheQueue) {
    auto& dan = Player("dan");
    auto& eve = Player("eve");
    auto& fay = Player("fay");
    auto& gus = Player("gus");
    auto& hal = Player("hal");
    EXPECT_EQ(Condition(dan.Iq("set", Queue(3)).get()), "");
    dan.Disconnect();  // the server tells the service that dan's address is unavailable
    EXPECT_EQ(Condition(eve.Iq("set", Queue(3)).get()), "");
    // A pairing is told before the queue request's answer, so by now eve would know of one.
    EXPECT_FALSE(eve.WaitFor(IsMatched, std::chrono::milliseconds(0))) << "eve was paired with dan, who left";
    EXPECT_EQ(Condition(eve.Iq("set", "<unqueue xmlns='" + std::string(NS) + "'/>").get()), "");
    EXPECT_EQ(Condition(gus.Iq("set", Queue(4)).get()), "") << "another variant waits apart";
    EXPECT_EQ(Condition(fay.Iq("set", Queue(3)).get()), "");
    EXPECT_FALSE(fay.WaitFor(IsMatched, std::chrono::milliseconds(0))) << "fay was paired with eve, who left";
    // At this point dan and eve are gone from variant 3 and gus waits in variant 4, so hal can
    // only meet fay. The pairing also proves that the queue itself still works, which the negative
    // checks alone would not.
    EXPECT_EQ(Condition(hal.Iq("set", Queue(3)).get()), "");
    const Stanza toHal = hal.WaitFor(IsMatched);
    ASSERT_TRUE(toHal);
    const auto players = Children(xmpp_stanza_get_child_by_name(toHal.get(), "matched"));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(Attribute(players[0], "jid"), fay.BareJid());
    EXPECT_EQ(Attribute(players[1], "jid"), hal.BareJid());
    EXPECT_FALSE(gus.WaitFor(IsMatched, std::chrono::milliseconds(0)));
}

TEST_F(EndToEndTest, ScoresAndAchievementsBelongToTheStampedSenderOnly) {
    auto& ann = Player("ann");
    auto& bea = Player("bea");
    auto& cid = Player("cid");
    const std::string board = "leaderboard='leaderboard_multiplayer'";
    // Gives the error condition, empty when the score was taken. The extra text goes into the
    // element as further attributes.
    const auto post = [&](XmppTestClient& who, const std::string& value, const std::string& extra = "") {
        return Condition(who.Iq("set", "<score xmlns='" + std::string(NS) + "' " + board + " value='" + value + "' " +
                                           extra + "/>").get());
    };
    EXPECT_EQ(post(ann, "42"), "");
    // A payload naming another player changes nothing of that player's.
    EXPECT_EQ(post(bea, "7", "jid='" + ann.BareJid() + "' from='" + ann.BareJid() + "'"), "");
    // The largest value taken: one more is refused in the test of bad requests. The lower 50 then
    // replaces it, so the board keeps the last score and not the best.
    EXPECT_EQ(post(cid, "9007199254740991"), "");
    EXPECT_EQ(post(cid, "50"), "") << "the latest post is the entry";

    const Stanza top = ann.Iq("get", "<scores xmlns='" + std::string(NS) + "' " + board + " top='10'/>");
    ASSERT_EQ(Condition(top.get()), "") << Text(top.get());
    const auto rows = Children(xmpp_stanza_get_child_by_name(top.get(), "scores"));
    // Counts on no other test having posted a valid score to this leaderboard.
    ASSERT_EQ(rows.size(), 3u) << Text(top.get());
    const char* expected[][4] = {{"1", "cid", "50"}, {"2", "ann", "42"}, {"3", "bea", "7"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Attribute(rows[i], "rank"), expected[i][0]);
        EXPECT_EQ(Attribute(rows[i], "jid"), std::string(expected[i][1]) + "@" + mServer->domain);
        EXPECT_EQ(Attribute(rows[i], "name"), expected[i][1]);
        EXPECT_EQ(Attribute(rows[i], "value"), expected[i][2]);
    }
    // Asks for one row on each side of bea, who is third and last, so only ann's row above and her
    // own come back.
    const Stanza around = bea.Iq("get", "<scores xmlns='" + std::string(NS) + "' " + board + " around='self' rows='1'/>");
    const auto near = Children(xmpp_stanza_get_child_by_name(around.get(), "scores"));
    ASSERT_EQ(near.size(), 2u) << Text(around.get());
    EXPECT_EQ(Attribute(near[0], "jid"), ann.BareJid());
    EXPECT_EQ(Attribute(near[1], "jid"), bea.BareJid());
    const Stanza none = bea.Iq("get", "<scores xmlns='" + std::string(NS) +
                                         "' leaderboard='leaderboard_singleplayer' around='self' rows='1'/>");
    // A player without an entry gets an empty list and not an error.
    EXPECT_EQ(Condition(none.get()), "");
    EXPECT_TRUE(Children(xmpp_stanza_get_child_by_name(none.get(), "scores")).empty()) << Text(none.get());

    const auto achieve = [&](XmppTestClient& who, const std::string& attributes) {
        return Condition(who.Iq("set", "<achievement xmlns='" + std::string(NS) + "' " + attributes + "/>").get());
    };
    // Increments add up, 3 + 2 = 5 of 100, while unlock takes a single-step achievement straight
    // to 1/1.
    EXPECT_EQ(achieve(ann, "id='achievement_destroyer' increment='3'"), "");
    EXPECT_EQ(achieve(ann, "id='achievement_destroyer' increment='2'"), "");
    EXPECT_EQ(achieve(ann, "id='achievement_recon' unlock='true'"), "");
    // The jid names ann but bea sent it, so it must show up only in bea's progress.
    EXPECT_EQ(achieve(bea, "id='achievement_admiral' unlock='true' jid='" + ann.BareJid() + "'"), "");
    const auto progress = [&](XmppTestClient& who) {
        const Stanza answer = who.Iq("get", "<achievements xmlns='" + std::string(NS) + "'/>");
        std::string summary;
        for (xmpp_stanza_t* row : Children(xmpp_stanza_get_child_by_name(answer.get(), "achievements")))
            summary += std::string(Attribute(row, "id")) + " " + std::string(Attribute(row, "steps")) + "/" +
                       std::string(Attribute(row, "total")) + " " + std::string(Attribute(row, "unlocked")) + "\n";
        return summary;
    };
    // Achievements without progress are listed too, and the text compares their order as well.
    EXPECT_EQ(progress(ann),
              "achievement_destroyer 5/100 false\n"
              "achievement_recon 1/1 true\n"
              "achievement_no_hesitations 0/1 false\n"
              "achievement_admiral 0/1 false\n"
              "achievement_admiral_of_the_fleet 0/10 false\n");
    EXPECT_EQ(progress(bea),
              "achievement_destroyer 0/100 false\n"
              "achievement_recon 0/1 false\n"
              "achievement_no_hesitations 0/1 false\n"
              "achievement_admiral 1/1 true\n"
              "achievement_admiral_of_the_fleet 0/10 false\n");
}

TEST_F(EndToEndTest, BadRequestsAreRefusedAndTheServiceGoesOn) {
    auto& ivy = Player("ivy");
    const std::string ns = NS;
    struct Case {
        const char* what;
        std::string type;
        std::string payload;
        const char* condition;
    };
    const Case cases[] = {
        {"no payload", "set", "", "bad-request"},
        {"two payloads", "set", Queue(0) + Queue(0), "bad-request"},
        {"negative score", "set", "<score xmlns='" + ns + "' leaderboard='leaderboard_multiplayer' value='-1'/>",
         "bad-request"},
        {"score too large", "set",
         "<score xmlns='" + ns + "' leaderboard='leaderboard_multiplayer' value='9007199254740992'/>", "bad-request"},
        {"unknown leaderboard", "set", "<score xmlns='" + ns + "' leaderboard='nope' value='1'/>", "item-not-found"},
        {"unknown achievement", "set", "<achievement xmlns='" + ns + "' id='nope' increment='1'/>", "item-not-found"},
        {"rows around another player", "get",
         "<scores xmlns='" + ns + "' leaderboard='leaderboard_multiplayer' around='bob@localhost' rows='1'/>",
         "bad-request"},
        {"queue read as a get", "get", Queue(0), "bad-request"},
        {"variant not a number", "set", "<queue xmlns='" + ns + "' variant='x'/>", "bad-request"},
        {"unknown element", "set", "<teleport xmlns='" + ns + "'/>", "feature-not-implemented"},
        {"unknown namespace", "get", "<query xmlns='jabber:iq:version'/>", "feature-not-implemented"},
        {"oversize", "set",
         "<score xmlns='" + ns + "' leaderboard='leaderboard_multiplayer' value='1' pad='" + std::string(9000, 'x') +
             "'/>",
         "bad-request"},
    };
    // One client sends them all over the same stream, so a refusal that closed the stream would
    // fail the cases after it.
    for (const auto& test : cases) {
        const Stanza answer = ivy.Iq(test.type, test.payload);
        EXPECT_EQ(Condition(answer.get()), test.condition) << test.what << ": " << Text(answer.get());
    }

    // A flood: every request is answered, the later ones with a wait.
    std::vector<std::string> ids;
    // Sent in one burst without waiting for answers, which is meant to pass the service's limit.
    for (int i = 0; i < 60; ++i) ids.push_back(ivy.SendIq("get", "<achievements xmlns='" + ns + "'/>"));
    int refused = 0;
    for (const auto& id : ids) {
        // Waiting by id makes the order of the answers irrelevant. How many are refused depends on
        // timing, so only one refusal is required.
        const Stanza answer = ivy.WaitFor(XmppTestClient::AnswerTo(id));
        ASSERT_TRUE(answer) << "no answer to " << id;
        if (Condition(answer.get()) == "resource-constraint") ++refused;
        else EXPECT_EQ(Condition(answer.get()), "");
    }
    EXPECT_GT(refused, 0);

    // Others are still served at once.
    auto& jon = Player("jon");
    // The limit counts per sender: jon is served although ivy has just used up hers.
    EXPECT_EQ(Condition(jon.Iq("get", "<achievements xmlns='" + ns + "'/>").get()), "");
    EXPECT_EQ(Condition(jon.Iq("set", Queue(9)).get()), "");
}

// Last: it takes the server away from everyone.
TEST_F(EndToEndTest, TheServiceComesBackAfterTheServerRestarts) {
    const char* tool = std::getenv("GSD_ONLINE_SERVER_TOOL");
    const char* dir = std::getenv("GSD_ONLINE_DIR");
    if (tool == nullptr || dir == nullptr) GTEST_SKIP() << "this server cannot be restarted from here";
    auto& mia = Player("mia");
    EXPECT_EQ(Condition(mia.Iq("set", Queue(0)).get()), "");
    const std::string restart = "'" + std::string(tool) + "' restart --dir '" + std::string(dir) + "' >/dev/null";
    ASSERT_EQ(std::system(restart.c_str()), 0);

    auto& kim = Player("kim");
    auto& lou = Player("lou");
    // Until the service has connected again the server answers for it.
    std::string condition;
    // Up to 100 tries with pauses of 100 ms, so about 10 seconds of patience plus the time the
    // answers take. The first success must end the loop, as it puts kim in the queue.
    for (int attempt = 0; attempt < 100; ++attempt) {
        condition = Condition(kim.Iq("set", Queue(0)).get());
        if (condition.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(condition, "") << "the service did not come back";
    // Had mia's entry survived, kim would have been paired with her and lou left waiting without a
    // match.
    EXPECT_EQ(Condition(lou.Iq("set", Queue(0)).get()), "");
    const Stanza toLou = lou.WaitFor(IsMatched);
    ASSERT_TRUE(toLou);
    const auto players = Children(xmpp_stanza_get_child_by_name(toLou.get(), "matched"));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(Attribute(players[0], "jid"), kim.BareJid()) << "mia's entry went with the old link";
    EXPECT_EQ(Attribute(players[1], "jid"), lou.BareJid());
}

}  // namespace
}  // namespace gsd::gameservice
