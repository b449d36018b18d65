#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/online/GameServiceClient.h"
#include "platform/online/xmpp/XmppConnection.h"

namespace gsd::xmpp {

inline constexpr const char* NS_GAMESERVICE = "urn:gridstrikeduels:gameservice:1";
inline constexpr std::int64_t MAX_SCORE = (std::int64_t{1} << 53) - 1;
inline constexpr int MAX_SCORE_ROWS = 100;

// The pairing the game service announces: the room and its players in byte order of their addresses.
struct Matched {
    std::string room;
    int variant = 0;
    std::vector<std::string> players;
};

// What the client asks of the game service, the component gameservice.<domain>: quick-match
// queueing, scores and achievements (docs/online-protocol.md). Each answer's outcome reaches the
// completion on the connection's thread.
class XmppGameServiceQueries {
public:
    using Done = std::function<void(bool success)>;

    explicit XmppGameServiceQueries(XmppConnection& connection) : mConnection(connection) {}

    std::string Service() const { return "gameservice." + mConnection.Domain(); }

    // Tells the service where this player is (so it notices when the player goes), then queues.
    // `done` gets the refusal's error condition, empty when queued.
    void Queue(int variant, std::function<void(const std::string& refusal)> done);
    void Unqueue();
    void SubmitScore(const std::string& leaderboard, std::int64_t value, Done done);
    void Increment(const std::string& achievement, int steps, Done done);
    void Unlock(const std::string& achievement, Done done);
    void LoadAchievements(std::function<void(bool success, std::vector<GameServiceClient::AchievementProgress>)> done);
    // The top `rows` rows, or (`aroundSelf`) the rows around this player's own entry.
    void LoadScores(const std::string& leaderboard, bool aroundSelf, int rows,
                    std::function<void(GameServiceClient::ScorePage page)> done);

    // --- reading the service's stanzas
    static std::optional<std::vector<GameServiceClient::AchievementProgress>> ReadAchievements(StanzaView reply);
    static GameServiceClient::ScorePage ReadScores(StanzaView reply, const std::string& leaderboard);
    // At most `rows` rows of `page` with `self`'s entry in their middle (as near as the page allows):
    // a service may count the rows around an entry on each side of it.
    static GameServiceClient::ScorePage AroundEntry(GameServiceClient::ScorePage page, const std::string& self,
                                                    int rows);
    // Empty unless the message carries a well-formed `matched` element.
    static std::optional<Matched> ReadMatched(StanzaView message);

private:
    Stanza Iq(const char* type, Stanza payload) const;
    Stanza Payload(const char* name) const;
    void Ask(Stanza iq, Done done);

    XmppConnection& mConnection;
};

}  // namespace gsd::xmpp
