/*
 * Checks the XMPP side of online play without a server: stanzas are built or written as text,
 * parsed in a libstrophe context, and handed to the functions that read them and to the room
 * model. Messages the game itself composes go through Received, which turns them into text and
 * back, so writer and reader are tested as a pair. Answers of the game service and room presences
 * are literal XML, which lets a test spoil a chosen part. The room tests feed several presences to
 * one room object, so the order of their calls matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/online/xmpp/XmppGameServiceQueries.h"
#include "platform/online/xmpp/XmppLibrary.h"
#include "platform/online/xmpp/XmppMatchStanzas.h"
#include "platform/online/xmpp/XmppRoom.h"

namespace gsd::xmpp {
namespace {

// GoogleTest builds a new fixture object for every test, so no two tests share a context or the
// stanzas made in it.
class XmppStanzasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Strophe(); }

    // The two null arguments select libstrophe's default memory functions and logging. The context
    // is freed in the destructor, after the test body has ended, so stanzas held as locals of a
    // test are gone before their context is.
    XmppStanzasTest() : mCtx(Strophe().ctx_new(nullptr, nullptr)) {}
    ~XmppStanzasTest() override { Strophe().ctx_free(mCtx); }

    // What the receiver gets: the stanza as text, read back, with the address the server stamps.
    Stanza Received(const Stanza& sent, const std::string& from) {
        // Going through text makes escaping and namespaces part of the check; handing over the
        // built stanza directly would skip both. The sender does not write its own address, so it
        // is set after parsing.
        Stanza read = Stanza::Parse(mCtx, sent.View().Serialized());
        read.Set("from", from);
        return read;
    }
    Stanza Xml(const std::string& text) { return Stanza::Parse(mCtx, text); }

    xmpp_ctx_t* mCtx;
};

TEST_F(XmppStanzasTest, InvitationsRefusalsAndTextsReadBackWhatWasSent) {
    const std::string room = "inv-0123@conference.play.test";
    // The invitation comes from a full address with a resource, yet the inviter is expected
    // without "/gsd". ReadText further down differs: there the sender keeps its resource.
    const std::optional<ReceivedInvitation> invitation =
        ReadInvitation(Received(InvitationMessage(mCtx, "bob@play.test", room, 3), "alice@play.test/gsd").View());
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->room, room);
    EXPECT_EQ(invitation->inviter, "alice@play.test");
    EXPECT_EQ(invitation->variant, 3);

    EXPECT_EQ(ReadDeclined(Received(DeclinedMessage(mCtx, "alice@play.test", room), "bob@play.test/x").View()), room);

    // The text contains tags, quotes, an ampersand and a non-ASCII letter, so it comes back
    // unchanged only if it is escaped on writing and is not taken for child elements on reading.
    const std::string wire = "<m t=\"32\"><p k=\"sr\" v=\"4\"/></m> & ü";
    const std::optional<ReceivedText> text =
        ReadText(Received(TextMessage(mCtx, "bob@play.test/gsd", room, wire, 17), "alice@play.test/gsd").View());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, wire);
    EXPECT_EQ(text->sequence, 17u);
    EXPECT_EQ(text->room, room);
    EXPECT_EQ(text->sender, "alice@play.test/gsd");
}

TEST_F(XmppStanzasTest, MalformedInvitationsAreNotInvitations) {
    // In order: no invite element, no conference element, a variant that is no number, a variant
    // of 100, a room address without a local part, and a sender without one. One missing or wrong
    // part is enough to refuse the whole message.
    const char* bad[] = {
        "<message from='a@d/r'><x xmlns='jabber:x:conference' jid='inv-1@conference.d'/></message>",
        "<message from='a@d/r'><invite xmlns='urn:gridstrikeduels:match:1' variant='0'/></message>",
        "<message from='a@d/r'><x xmlns='jabber:x:conference' jid='inv-1@conference.d'/>"
        "<invite xmlns='urn:gridstrikeduels:match:1' variant='x'/></message>",
        "<message from='a@d/r'><x xmlns='jabber:x:conference' jid='inv-1@conference.d'/>"
        "<invite xmlns='urn:gridstrikeduels:match:1' variant='100'/></message>",
        "<message from='a@d/r'><x xmlns='jabber:x:conference' jid='conference.d'/>"
        "<invite xmlns='urn:gridstrikeduels:match:1' variant='0'/></message>",
        "<message from='d'><x xmlns='jabber:x:conference' jid='inv-1@conference.d'/>"
        "<invite xmlns='urn:gridstrikeduels:match:1' variant='0'/></message>",
    };
    for (const char* xml : bad) EXPECT_FALSE(ReadInvitation(Xml(xml).View())) << xml;
}

TEST_F(XmppStanzasTest, OnlyTextsXmlCanCarryWithinTheLimitMaySend) {
    struct Case {
        std::string text;
        bool sendable;
    };
    // XML 1.0 admits tab, line feed and carriage return but no other character below U+0020, hence
    // the refusal of \x01. The limit counts bytes, not characters: exactly MAX_TEXT_BYTES passes
    // and one more fails. The remaining refused rows are byte sequences that are not valid UTF-8,
    // or that encode a code point XML excludes.
    const Case cases[] = {
        {"plain", true},
        {"tab\tline\nreturn\r", true},
        {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x9a\xa2", true},  // ü € and a ship
        {std::string(MAX_TEXT_BYTES, 'a'), true},
        {std::string(MAX_TEXT_BYTES + 1, 'a'), false},
        {"nul\x01", false},
        {"\xff", false},
        {"\xc0\xaf", false},      // overlong '/'
        {"\xed\xa0\x80", false},  // a surrogate
        {"\xe2\x82", false},      // cut short
        {"\xef\xbf\xbe", false},  // U+FFFE
    };
    // TextProblem answers with a description, and an empty one means the text may be sent. The cut
    // to 20 bytes keeps the two very long rows out of the failure output.
    for (const Case& c : cases) EXPECT_EQ(TextProblem(c.text).empty(), c.sendable) << c.text.substr(0, 20);
}

TEST_F(XmppStanzasTest, ScoresAndAchievementsAreReadOnlyWhenWellFormed) {
    // The second score has no name on purpose: its display name is then expected to be the part of
    // the address before the @, "bob".
    const Stanza scores = Xml(
        "<iq type='result'><scores xmlns='urn:gridstrikeduels:gameservice:1' leaderboard='leaderboard_multiplayer'>"
        "<score rank='1' jid='alice@d' name='alice' value='42'/><score rank='2' jid='bob@d' value='7'/></scores></iq>");
    const GameServiceClient::ScorePage page =
        XmppGameServiceQueries::ReadScores(scores.View(), "leaderboard_multiplayer");
    ASSERT_TRUE(page.valid);
    ASSERT_EQ(page.scores.size(), 2u);
    EXPECT_EQ(page.scores[0].playerId, "alice@d");
    EXPECT_EQ(page.scores[0].value, 42);
    EXPECT_EQ(page.scores[1].displayName, "bob");
    // The same well-formed page is invalid when another leaderboard was asked for, so an answer
    // cannot be taken for the wrong list.
    EXPECT_FALSE(XmppGameServiceQueries::ReadScores(scores.View(), "leaderboard_singleplayer").valid);
    // The faults are a rank of 0, a negative value, a player address without a local part, and a
    // foreign namespace. A single bad entry makes the page invalid instead of being left out of
    // it.
    const char* badScores[] = {
        "<iq><scores xmlns='urn:gridstrikeduels:gameservice:1' leaderboard='l'><score rank='0' jid='a@d' "
        "value='1'/></scores></iq>",
        "<iq><scores xmlns='urn:gridstrikeduels:gameservice:1' leaderboard='l'><score rank='1' jid='a@d' "
        "value='-1'/></scores></iq>",
        "<iq><scores xmlns='urn:gridstrikeduels:gameservice:1' leaderboard='l'><score rank='1' jid='d' "
        "value='1'/></scores></iq>",
        "<iq><scores xmlns='urn:other' leaderboard='l'/></iq>",
    };
    for (const char* xml : badScores)
        EXPECT_FALSE(XmppGameServiceQueries::ReadScores(Xml(xml).View(), "l").valid) << xml;
    // An empty leaderboard is a valid page without scores, which callers must tell apart from a
    // malformed answer.
    EXPECT_TRUE(XmppGameServiceQueries::ReadScores(
                    Xml("<iq><scores xmlns='urn:gridstrikeduels:gameservice:1' leaderboard='l'/></iq>").View(), "l")
                    .valid);

    const auto achievements = XmppGameServiceQueries::ReadAchievements(
        Xml("<iq><achievements xmlns='urn:gridstrikeduels:gameservice:1'>"
            "<achievement id='achievement_destroyer' steps='3' total='100' unlocked='false'/>"
            "<achievement id='achievement_recon' steps='1' total='1' unlocked='true'/></achievements></iq>")
            .View());
    ASSERT_TRUE(achievements);
    ASSERT_EQ(achievements->size(), 2u);
    EXPECT_EQ((*achievements)[0].currentSteps, 3);
    EXPECT_EQ((*achievements)[0].totalSteps, 100);
    EXPECT_TRUE((*achievements)[1].unlocked);
    // Five steps out of a total of one contradict each other, so there is no list at all.
    EXPECT_FALSE(XmppGameServiceQueries::ReadAchievements(
        Xml("<iq><achievements xmlns='urn:gridstrikeduels:gameservice:1'>"
            "<achievement id='a' steps='5' total='1' unlocked='false'/></achievements></iq>")
            .View()));
}

TEST_F(XmppStanzasTest, TheRowsAroundAnEntryAreCutToTheAskedNumberWithItInTheMiddle) {
    GameServiceClient::ScorePage page{true, {}};
    for (int rank = 1; rank <= 7; ++rank)
        page.scores.push_back({rank, "p" + std::to_string(rank) + "@d", "", 100 - rank});
    const auto ranks = [](const GameServiceClient::ScorePage& cut) {
        std::vector<std::int64_t> kept;
        for (const auto& score : cut.scores) kept.push_back(score.rank);
        return kept;
    };
    struct Case {
        std::string self;
        int rows;
        std::vector<std::int64_t> kept;
    };
    // The window has the asked size and moves inwards at the ends: three rows around p1 give ranks
    // 1 to 3, and two around p7 give 6 and 7. Asking for nine of seven rows keeps them all. A
    // player who is not in the page leaves it uncut, even when one row was asked for.
    const Case cases[] = {
        {"p4@d", 1, {4}},
        {"p4@d", 3, {3, 4, 5}},
        {"p1@d", 3, {1, 2, 3}},
        {"p7@d", 2, {6, 7}},
        {"p4@d", 9, {1, 2, 3, 4, 5, 6, 7}},
        {"other@d", 1, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ranks(XmppGameServiceQueries::AroundEntry(page, c.self, c.rows)), c.kept) << c.self << " " << c.rows;
}

TEST_F(XmppStanzasTest, TheMatchedAnnouncementKeepsItsPlayers) {
    const auto matched = XmppGameServiceQueries::ReadMatched(
        Xml("<message from='gameservice.d'><matched xmlns='urn:gridstrikeduels:gameservice:1' "
            "room='qm-1@conference.d' variant='0'><player jid='alice@d' name='alice'/><player jid='bob@d' "
            "name='bob'/></matched></message>")
            .View());
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->room, "qm-1@conference.d");
    EXPECT_EQ(matched->players, (std::vector<std::string>{"alice@d", "bob@d"}));
    // A message that names one player where the announcement above names two gives no result.
    EXPECT_FALSE(XmppGameServiceQueries::ReadMatched(
        Xml("<message><matched xmlns='urn:gridstrikeduels:gameservice:1' room='qm-1@conference.d' variant='0'>"
            "<player jid='alice@d'/></matched></message>")
            .View()));
}

class XmppRoomTest : public XmppStanzasTest {
protected:
    // The nickname is the resource of the room address, while the real address stands in the item;
    // passing different people in the two plays an impostor. An empty type leaves the attribute
    // out, which in XMPP means available.
    Stanza Presence(const std::string& nick, const std::string& address, const std::string& extra = {},
                    const std::string& type = {}) {
        return Xml("<presence from='qm-1@conference.d/" + nick + "'" + (type.empty() ? "" : " type='" + type + "'") +
                   "><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='member' role='participant' "
                   "jid='" +
                   address + "'/>" + extra + "</x></presence>");
    }
};

TEST_F(XmppRoomTest, ParticipantsAreInByteOrderWhoeverJoinsFirst) {
    XmppRoom room("qm-1@conference.d", "zoe@d", {"Bob@d", "alice@d"});
    EXPECT_EQ(room.OnPresence(Presence("alice@d", "alice@d/one").View()).joined, "alice@d");
    // In the multi-user chat protocol, status 110 marks a presence as the receiver's own and 201
    // says that the room was newly created.
    const XmppRoom::Change self =
        room.OnPresence(Presence("zoe@d", "zoe@d/gsd", "<status code='110'/><status code='201'/>").View());
    EXPECT_TRUE(self.selfJoined);
    EXPECT_TRUE(self.created);
    // Bob is still missing here; the room is complete once the own player and both expected peers
    // are in.
    EXPECT_FALSE(room.Complete());
    EXPECT_EQ(room.OnPresence(Presence("Bob@d", "Bob@d/two").View()).joined, "Bob@d");
    EXPECT_TRUE(room.Complete());

    std::vector<std::string> ids;
    for (const auto& participant : room.Connected()) ids.push_back(participant.id);
    // Byte order puts capital B (0x42) before a small a (0x61), so Bob leads although he joined
    // last. Being independent of joining order, the list can come out the same on every player's
    // machine.
    EXPECT_EQ(ids, (std::vector<std::string>{"Bob@d", "alice@d", "zoe@d"}));
    EXPECT_EQ(room.PeerIds(), (std::vector<std::string>{"Bob@d", "alice@d"}));
    EXPECT_EQ(room.AddressOf("alice@d"), "alice@d/one");
}

TEST_F(XmppRoomTest, StrangersAndImpostorsAreNoParticipants) {
    XmppRoom room("qm-1@conference.d", "alice@d", {"bob@d"});
    // The first presence is from someone who was not expected. The second uses the expected
    // nickname bob@d but carries mallory's real address, so a nickname alone does not make a peer.
    EXPECT_FALSE(room.OnPresence(Presence("mallory@d", "mallory@d/x").View()).problem.empty());
    EXPECT_FALSE(room.OnPresence(Presence("bob@d", "mallory@d/x").View()).problem.empty());
    EXPECT_FALSE(room.IsPeer("bob@d"));
    EXPECT_FALSE(room.IsPeer("mallory@d"));

    // The refused impostor must not have used up the place: the real bob can still join
    // afterwards, and leaving takes his peer status away again.
    room.OnPresence(Presence("bob@d", "bob@d/x").View());
    EXPECT_TRUE(room.IsPeer("bob@d"));
    EXPECT_EQ(room.OnPresence(Presence("bob@d", "bob@d/x", {}, "unavailable").View()).left, "bob@d");
    EXPECT_FALSE(room.IsPeer("bob@d"));
}

TEST_F(XmppRoomTest, AnInviteeMayDeclineUntilJoined) {
    XmppRoom room("inv-1@conference.d", "alice@d", {"bob@d"});
    // Carol was not invited and alice is the room's own player, so neither can decline; bob is
    // expected and has not joined.
    EXPECT_FALSE(room.Decline("carol@d"));
    EXPECT_FALSE(room.Decline("alice@d"));
    EXPECT_TRUE(room.Decline("bob@d"));
    EXPECT_EQ(room.Find("bob@d")->status, GameServiceClient::STATUS_DECLINED);
    // A refused join arrives as an error presence without the usual room element. The reason
    // reported is the name of the condition element inside the error.
    EXPECT_EQ(room.OnPresence(Xml("<presence from='inv-1@conference.d/alice@d' type='error'><error type='cancel'>"
                                  "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>")
                                  .View())
                  .refused,
              "item-not-found");
}

}  // namespace
}  // namespace gsd::xmpp
