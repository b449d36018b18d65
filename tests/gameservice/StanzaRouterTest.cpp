/*
 * Hands hand-written XML stanzas straight to a StanzaRouter and checks what it sends back, with no
 * connection involved. The fixture is itself the router's StanzaSender, so a reply ends up as text
 * in mSent. Answer ties the two together: it clears mSent, parses and routes one stanza, then
 * reads the reply back.
 */
#include "gameservice/StanzaRouter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gsd::gameservice {
namespace {

// What the server would never deliver from its own clients: the router's own guard against
// addresses it does not serve, without a server.
class StanzaRouterTest : public testing::Test, public StanzaSender {
protected:
    // The process id keeps test processes running side by side out of each other's files. Removing
    // the directory first means the store never opens a database left by an earlier fixture.
    static std::filesystem::path FreshDirectory() {
        const auto dir = std::filesystem::temp_directory_path() / ("gsd-router-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
    ~StanzaRouterTest() override {
        xmpp_ctx_free(mContext);
        std::filesystem::remove_all(mDir);
    }

    void Send(xmpp_stanza_t* stanza) override {
        char* text = nullptr;
        std::size_t size = 0;
        xmpp_stanza_to_text(stanza, &text, &size);
        mSent.emplace_back(text, size);
        // The text was allocated by the context, so it goes back through the same context once
        // mSent holds its own copy.
        xmpp_free(mContext, text);
    }

    // The one answer the router sent to the iq.
    std::string Answer(const std::string& xml) {
        mSent.clear();
        Stanza stanza(xmpp_stanza_new_from_string(mContext, xml.c_str()));
        mRouter.Receive(stanza.get());
        // A reply count other than one becomes text, so an ignored stanza compares equal to "(0
        // stanzas)".
        return mSent.size() == 1 ? mSent.front() : "(" + std::to_string(mSent.size()) + " stanzas)";
    }

    // Members are built in this order and each uses earlier ones: the store needs the directory,
    // the handlers need the store, queue and context, and the router needs the handlers. mSent
    // comes last, so nothing may call Send during construction.
    std::filesystem::path mDir = FreshDirectory();
    xmpp_ctx_t* mContext = xmpp_ctx_new(nullptr, nullptr);
    GameStore mStore{mDir / "gameservice.sqlite"};
    MatchQueue mQueue{10};
    FloodLimiter mLimiter{{1.0, 100.0, 10}};
    MatchmakingHandler mMatchmaking{mQueue, *this, mContext, "gameservice.d", "conference.d", [] { return "r"; }};
    LeaderboardHandler mLeaderboard{mStore, mContext};
    AchievementHandler mAchievements{mStore, mContext};
    // The clock returns one fixed instant, so the limiter sees no time pass, however fast or
    // slowly the test runs.
    StanzaRouter mRouter{*this,   mContext, "d", "gameservice.d", mLimiter, {mMatchmaking, mLeaderboard, mAchievements},
                         [] { return FloodLimiter::Clock::time_point{}; }};
    std::vector<std::string> mSent;
};

TEST_F(StanzaRouterTest, OnlyAccountsOfTheServedDomainAreServed) {
    const std::string payload = "<achievements xmlns='urn:gridstrikeduels:gameservice:1'/></iq>";
    // In turn: a foreign domain, the served domain without a user, the service itself, a
    // conference address, and an empty user part. The payload is the one that succeeds for
    // amy@d/desk below, so the sender's address alone decides.
    for (const char* from : {"amy@elsewhere/desk", "d", "gameservice.d", "conference.d/x", "@d/x"}) {
        const std::string answer = Answer("<iq type='get' id='a' from='" + std::string(from) + "'>" + payload);
        EXPECT_NE(answer.find("<not-allowed"), std::string::npos) << from << ": " << answer;
    }
    EXPECT_NE(Answer("<iq type='get' id='a' from='amy@d/desk'>" + payload).find("type=\"result\""),
              std::string::npos);
}

TEST_F(StanzaRouterTest, AnswersNeverEchoTheRequestAndIgnoreAnswers) {
    const std::string big(9000, 'x');
    const std::string answer = Answer("<iq type='set' id='b' from='amy@d/desk'><score xmlns='urn:gridstrikeduels:"
                                      "gameservice:1' leaderboard='leaderboard_multiplayer' value='1' pad='" +
                                      big + "'/></iq>");
    EXPECT_NE(answer.find("<bad-request"), std::string::npos);
    // A reply that carried the 9000-character pad could not stay under 1000, while a bare error
    // does.
    EXPECT_LT(answer.size(), 1000u) << "the error must not carry the oversize payload back";
    // Errors and results are themselves answers, and answering them could set two sides replying
    // to each other without end.
    EXPECT_EQ(Answer("<iq type='error' id='c' from='amy@d/desk'><teleport xmlns='x'/></iq>"), "(0 stanzas)");
    EXPECT_EQ(Answer("<iq type='result' id='c' from='amy@d/desk'/>"), "(0 stanzas)");
    EXPECT_EQ(Answer("<message from='amy@d/desk'><body>hi</body></message>"), "(0 stanzas)");
}

}  // namespace
}  // namespace gsd::gameservice
