/*
 * Checks how MultiplayerCommunication numbers, queues, confirms, repeats and orders the texts
 * between devices simulated in one process. A test sends through Do or puts a raw text straight
 * into OnMessageReceived, then runs frames, in which the devices step and the network passes on
 * what they sent. The results are read in the dispatcher, which gets the texts delivered to the
 * game, in the packets the network recorded, lost ones included, and in the status string of the
 * layer. Time moves only with the frames, so time-outs are reached by running enough of them. The
 * last test works on a bare scene to see what the layer does when its partners are absent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/MultiplayerCommunication.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"

namespace gsd::test {
namespace {

using Technology = MultiplayerMatch::Technology;
using Architecture = MultiplayerMatch::CommunicationArchitecture;
using Role = MultiplayerMatch::CommunicationRole;
using State = MultiplayerMatch::State;

constexpr float FRAME = 0.1f;

// The pairs keep their order in the text, so whole strings can be compared: {{"_i", "1"}, {"_t",
// "14"}} gives <m><_i>1</_i><_t>14</_t></m>.
std::string Text(const MessagePairs& pairs) { return MultiplayerCommunication::BuildMessage(pairs); }

// Builds the same string that SendMessageToAll makes for type 32 with sr and sc, with the id and
// type first. One helper therefore serves both as injected input and as expected output.
std::string Shot(int id, int row, int col) {
    return Text({{"_i", std::to_string(id)}, {"_t", "32"}, {"sr", std::to_string(row)}, {"sc", std::to_string(col)}});
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Devices in one process, stepped frame by frame; what one sends in a frame the other receives
// after it.
class DeliveryLayer : public ::testing::Test {
protected:
    // The vector holds pointers, so the returned reference stays valid when later devices make it
    // grow.
    Device& Add(const std::string& id, const std::string& name, Technology technology = Technology::Online) {
        devices.push_back(std::make_unique<Device>(network, id, name, technology));
        return *devices.back();
    }

    // Two online peers.
    void MakePeers() {
        // Each side has to list the other, because texts from a device that is not a participant
        // are dropped.
        a = &Add("P1", "Anna");
        b = &Add("P2", "Ben");
        a->match.AddParticipant("P2", "Ben");
        b->match.AddParticipant("P1", "Anna");
    }

    // A Bluetooth host H1 and its clients C1 (Anna), C2 (Ben), ...
    void MakeHostWithClients(int count) {
        host = &Add("H1", "Tom", Technology::Bluetooth);
        host->match.architecture = Architecture::ClientServer;
        host->match.role = Role::Server;
        // Three names are all there are, so `count` must not exceed 3.
        const char* names[] = {"Anna", "Ben", "Cid"};
        for (int i = 0; i < count; ++i) {
            const std::string id = "C" + std::to_string(i + 1);
            Device& client = Add(id, names[i], Technology::Bluetooth);
            client.match.architecture = Architecture::ClientServer;
            client.match.role = Role::Client;
            // A client lists the host alone. A test that needs another client as an author has to
            // add it to the client's match itself.
            client.match.AddParticipant("H1", "Tom");
            host->match.AddParticipant(id, names[i]);
            this->clients.push_back(&client);
        }
    }

    void Frame() {
        // All devices step before anything is delivered, so the result does not depend on their
        // order in the vector.
        for (auto& device : devices) device->scene.Step(FRAME);
        network.Deliver();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // The 0.5 rounds to the nearest frame. 5.5 s must give 55 frames, while plain truncation could
    // lose one when the division ends just below the whole number.
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / FRAME + 0.5f)); }

    // Stands before the devices so that it outlives them.
    TestNetwork network;
    std::vector<std::unique_ptr<Device>> devices;
    // These point into `devices` and stay null until MakePeers or MakeHostWithClients has run.
    Device* a = nullptr;
    Device* b = nullptr;
    Device* host = nullptr;
    std::vector<Device*> clients;
};

TEST_F(DeliveryLayer, ShotReachesThePeerAndIsConfirmed) {
    MakePeers();
    a->Do([](MultiplayerCommunication& mc) { mc.SendMessageToAll(32, {{"sr", "3"}, {"sc", "7"}}); });
    Frames(5);

    EXPECT_EQ(b->dispatcher.messages, std::vector<std::string>{Shot(1, 3, 7)});
    EXPECT_EQ(b->match.GetParticipant("P1")->lastMessageId, 1);
    // Type 0 is the confirmation. Its _i repeats the id of the confirmed text and its _mt names
    // that text's author, so the author can tell which text was meant.
    ASSERT_EQ(network.SentBy("P2", 0).size(), 1u);
    EXPECT_EQ(network.SentBy("P2", 0)[0].text, "<m><_t>0</_t><_i>1</_i><_mt>P1</_mt></m>");
    EXPECT_TRUE(Contains(a->communication->GetStatusInformation(), "lastMessageConfirmed: True"));
    EXPECT_TRUE(Contains(a->communication->GetStatusInformation(), "timeoutCountdownActive: False"));
    EXPECT_TRUE(a->errors.reports.empty());
    EXPECT_TRUE(b->errors.reports.empty());
}

TEST_F(DeliveryLayer, SecondMessageWaitsInTheQueueUntilTheFirstIsConfirmed) {
    MakePeers();
    a->Do([](MultiplayerCommunication& mc) {
        mc.SendMessageToAll(32, {{"sr", "1"}, {"sc", "1"}});
        // Only one text is in flight at a time. This one gets its number, 2, at once, but waits
        // for the confirmation of the first.
        mc.SendMessageToAll(32, {{"sr", "2"}, {"sc", "2"}});
        // A text to one participant goes through the same queue, yet carries the id 0 and does not
        // advance the numbering.
        mc.SendMessage("P2", 18, {{"pi", "P1"}});
    });
    EXPECT_EQ(network.SentBy("P1", 32).size(), 1u);
    // An entry shows its place in the queue and its addressee; empty brackets stand for a text to
    // everyone.
    EXPECT_TRUE(Contains(a->communication->GetStatusInformation(),
                         "Messages to send queue:\n[0][]: " + Shot(2, 2, 2) + "\n[1][P2]: "));
    Frames(12);

    const std::vector<Packet> sent = network.sent;
    std::vector<std::string> fromA;
    for (const Packet& p : sent)
        if (p.from == "P1") fromA.push_back(p.text);
    EXPECT_EQ(fromA, (std::vector<std::string>{Shot(1, 1, 1), Shot(2, 2, 2),
                                                "<m><_i>0</_i><_t>18</_t><pi>P1</pi></m>"}));
    EXPECT_EQ(b->dispatcher.messages, (std::vector<std::string>{Shot(1, 1, 1), Shot(2, 2, 2),
                                                                 "<m><_i>0</_i><_t>18</_t><pi>P1</pi></m>"}));
}

// A queued text for a participant who has gone is dropped on the way; the texts behind it still go.
TEST_F(DeliveryLayer, QueuedTextToADepartedParticipantDoesNotStallTheQueue) {
    MakePeers();
    a->match.AddParticipant("P3", "Cid");
    a->Do([](MultiplayerCommunication& mc) {
        mc.SendMessage("P2", 18);
        mc.SendMessage("P3", 33);
        mc.SendMessageToAll(14);
    });
    // Set on the record directly, without telling the layer, so the layer has to notice it when
    // the queued text's turn comes.
    a->match.participants.back().status = MultiplayerParticipant::Status::Disconnected;
    Frames(6);
    EXPECT_TRUE(network.SentBy("P1", 33).empty());
    // The text to all still has the id 1, so neither of the texts to a single participant took a
    // number.
    EXPECT_EQ(b->dispatcher.messages,
              (std::vector<std::string>{"<m><_i>0</_i><_t>18</_t></m>", "<m><_i>1</_i><_t>14</_t></m>"}));
}

TEST_F(DeliveryLayer, LostConfirmationIsRepeatedAfterTheTimeoutAndTheRepeatIsConfirmedAsDuplicate) {
    MakePeers();
    bool lostOne = false;
    // Loses only the first confirmation from Ben. The assignment in the return both sets the flag
    // and yields true, so later confirmations get through.
    network.lose = [&](const Packet& p) {
        if (p.from != "P2" || p.Type() != 0 || lostOne) return false;
        return lostOne = true;
    };
    a->Do([](MultiplayerCommunication& mc) { mc.SendMessageToAll(32, {{"sr", "0"}, {"sc", "9"}}); });
    // Just short of the time-out: nothing may be repeated and no dialog shown yet. The next second
    // crosses it.
    RunFor(4.5f);
    EXPECT_EQ(network.SentBy("P1", 32).size(), 1u);
    EXPECT_TRUE(a->match.dialogsShown.empty());

    RunFor(1.0f);
    EXPECT_EQ(network.SentBy("P1", 32).size(), 2u);
    EXPECT_EQ(a->match.dialogsShown,
              std::vector<std::string>{"There is a connection problem.\nWaiting for response..."});
    Frames(5);

    EXPECT_EQ(b->dispatcher.messages.size(), 1u) << "the repeat is a duplicate";
    EXPECT_EQ(network.SentBy("P2", 0).size(), 2u) << "and is confirmed again";
    EXPECT_FALSE(a->match.dialogText) << "the confirmation hides the dialog";
    EXPECT_TRUE(Contains(a->communication->GetStatusInformation(), "lastMessageConfirmed: True"));
    // Longer than another time-out, so a countdown left running after the confirmation would show
    // up as a third packet.
    RunFor(6.0f);
    EXPECT_EQ(network.SentBy("P1", 32).size(), 2u) << "nothing more is repeated";
}

// A confirmation that arrives late, after the text was repeated and the next one went out, is
// for the earlier text: the next text stays in flight and is repeated if it was lost.
TEST_F(DeliveryLayer, LateConfirmationOfARepeatedTextDoesNotConfirmTheNext) {
    MakePeers();
    std::vector<Packet> held;
    bool secondShotLost = false;
    // Takes out two packets, each once: Ben's first confirmation, which is kept to be handed over
    // later, and the first copy of the second shot.
    network.lose = [&](const Packet& p) {
        if (p.from == "P2" && p.Type() == 0 && held.empty()) {
            held.push_back(p);  // delayed beyond the time-out
            return true;
        }
        if (p.text == Shot(2, 5, 5) && !secondShotLost) return secondShotLost = true;
        return false;
    };
    a->Do([](MultiplayerCommunication& mc) {
        mc.SendMessageToAll(32, {{"sr", "4"}, {"sc", "4"}});
        mc.SendMessageToAll(32, {{"sr", "5"}, {"sc", "5"}});
    });
    RunFor(5.5f);  // repeat of the first, its confirmation arrives, the second goes out and is lost
    ASSERT_TRUE(secondShotLost);
    // This confirmation carries the id 1 while the text with the id 2 is in flight. Accepting it
    // without comparing ids would end the repeats of a text Ben never got.
    a->communication->OnMessageReceived(held[0].from, held[0].text);
    Frames(3);
    EXPECT_TRUE(Contains(a->communication->GetStatusInformation(), "lastMessageConfirmed: False"));

    // Long enough to reach the next time-out, whose repeat brings the second shot to Ben.
    RunFor(6.0f);
    EXPECT_EQ(b->dispatcher.messages, (std::vector<std::string>{Shot(1, 4, 4), Shot(2, 5, 5)}));
    EXPECT_TRUE(Contains(a->communication->GetStatusInformation(), "lastMessageConfirmed: True"));
}

TEST_F(DeliveryLayer, TextsAheadOfTheirTurnAreHeldBackAndReleasedInOrder) {
    MakePeers();
    // One received text is handled per frame, so after two frames only 3 and 2 have been looked
    // at. Both wait for 1, which is handled in the fourth frame.
    for (int id : {3, 2, 4, 1}) b->communication->OnMessageReceived("P1", Shot(id, id, id));
    Frames(2);
    EXPECT_TRUE(b->dispatcher.messages.empty());
    // The held texts are listed in the order they arrived, not by their ids.
    EXPECT_TRUE(Contains(b->communication->GetStatusInformation(), "Received message queue:\n[0][P1]: " + Shot(3, 3, 3)));
    Frames(3);

    EXPECT_EQ(b->dispatcher.messages, (std::vector<std::string>{Shot(1, 1, 1), Shot(2, 2, 2), Shot(3, 3, 3), Shot(4, 4, 4)}));
    EXPECT_EQ(b->match.GetParticipant("P1")->lastMessageId, 4);
    EXPECT_EQ(network.SentBy("P2", 0).size(), 4u) << "each is confirmed on arrival";
    EXPECT_FALSE(Contains(b->communication->GetStatusInformation(), "Received message queue:"));
}

// A newer peer may send types this build has no use for: they are numbered, confirmed and passed
// on like any other, so the peer is not kept repeating them and the texts behind them flow.
TEST_F(DeliveryLayer, TextsOfTypesWithoutMeaningAreDeliveredConfirmedAndCounted) {
    MakePeers();
    // Includes a negative number and the largest 32-bit int, to show that the range of the type is
    // not limited to known values. Only -1 is refused, as the test of bad texts shows.
    const std::vector<int> types = {19, 25, 30, 99, -7, 2147483647};
    std::vector<std::string> texts;
    // The size is read before the text is added, so the ids run from 1 to 6.
    for (int type : types)
        texts.push_back(Text({{"_i", std::to_string(texts.size() + 1)}, {"_t", std::to_string(type)}, {"x", "y"}}));
    // A shot behind the odd types, with the id 7, proves that none of them blocked the numbering.
    texts.push_back(Shot(static_cast<int>(types.size()) + 1, 4, 5));
    for (const std::string& text : texts) b->communication->OnMessageReceived("P1", text);
    Frames(static_cast<int>(texts.size()) + 2);

    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(b->errors.reports.empty()) << b->errors.Messages().front();
    EXPECT_EQ(b->dispatcher.messages, texts);
    EXPECT_EQ(b->match.GetParticipant("P1")->lastMessageId, static_cast<int>(texts.size()));
    EXPECT_EQ(network.SentBy("P2", 0).size(), texts.size());
}

// The sender repeats a text whose confirmation it misses, also one that waits for an earlier text.
TEST_F(DeliveryLayer, ARepeatedTextAheadOfItsTurnIsHeldBackOnce) {
    MakePeers();
    // The second copy of 2 arrives while the first is still held back, so its id is not yet
    // covered by lastMessageId and must be found among the held texts.
    for (const std::string& text : {Shot(2, 2, 2), Shot(2, 2, 2), Shot(1, 1, 1), Shot(3, 3, 3)})
        b->communication->OnMessageReceived("P1", text);
    Frames(6);
    EXPECT_EQ(b->dispatcher.messages, (std::vector<std::string>{Shot(1, 1, 1), Shot(2, 2, 2), Shot(3, 3, 3)}));
    EXPECT_EQ(b->match.GetParticipant("P1")->lastMessageId, 3);
    EXPECT_EQ(network.SentBy("P2", 0).size(), 4u) << "the repeat is confirmed again";
    EXPECT_FALSE(Contains(b->communication->GetStatusInformation(), "Received message queue:"));
}

// An author's ids only grow in a match: a text with an id already passed is a copy (duplicated on
// the way, or held back at the host during a relay and released after newer ones). It is confirmed
// and dropped, and the numbering does not go back, which would hold every later text for good.
TEST_F(DeliveryLayer, RepeatedOrOlderIdIsDroppedButConfirmed) {
    MakePeers();
    // The second and fourth texts are copies by id. The fourth has another row and column than the
    // first, so it is the id that decides, not the content.
    for (const std::string& text : {Shot(1, 0, 0), Shot(1, 0, 0), Shot(2, 1, 1), Shot(1, 2, 2), Shot(3, 3, 3)})
        b->communication->OnMessageReceived("P1", text);
    Frames(7);
    EXPECT_EQ(b->dispatcher.messages, (std::vector<std::string>{Shot(1, 0, 0), Shot(2, 1, 1), Shot(3, 3, 3)}));
    EXPECT_EQ(b->match.GetParticipant("P1")->lastMessageId, 3);
    // Five texts came in and five are confirmed, though only three are dispatched. Without a
    // confirmation the sender would go on repeating a dropped copy.
    EXPECT_EQ(network.SentBy("P2", 0).size(), 5u);
    EXPECT_FALSE(Contains(b->communication->GetStatusInformation(), "Received message queue:"));
}

// On a client, the host's relay of another client's text to the host is confirmed for its author
// and only moves that author's numbering on.
TEST_F(DeliveryLayer, TextAddressedToAnotherParticipantOnlyAdvancesItsAuthorsNumbering) {
    MakeHostWithClients(1);
    Device& client = *clients[0];
    client.match.AddParticipant("C2", "Ben");
    // _mf names the author C2 and _mt the addressee H1, while the text comes in from H1. The
    // number jumps from 0 straight to 4: a text meant for somebody else is not held back for the
    // ones before it.
    client.communication->OnMessageReceived(
        "H1", Text({{"_i", "4"}, {"_t", "10"}, {"_mf", "C2"}, {"pi", "C2"}, {"pn", "Ben"}, {"_mt", "H1"}}));
    Frames(2);
    EXPECT_TRUE(client.dispatcher.messages.empty());
    EXPECT_EQ(client.match.GetParticipant("C2")->lastMessageId, 4);
    // The host only passed the text on, so its own numbering must not move.
    EXPECT_EQ(client.match.GetParticipant("H1")->lastMessageId, 0);
    ASSERT_EQ(network.SentBy("C1", 0).size(), 1u);
    EXPECT_EQ(network.SentBy("C1", 0)[0].text, "<m><_t>0</_t><_i>4</_i><_mt>C2</_mt></m>");
}

// The author a text names is believed only where the host relays for others: a client may not
// speak for another client.
TEST_F(DeliveryLayer, AuthorClaimedByAClientIsIgnoredOnTheHost) {
    MakeHostWithClients(2);
    // _mf says C2, but the text came from C1. Both the numbering and the confirmation must go to
    // C1, the device it was really received from.
    host->communication->OnMessageReceived("C1", Text({{"_i", "1"}, {"_t", "6"}, {"_mf", "C2"}, {"pi", "C2"}}));
    Frames(2);
    EXPECT_EQ(host->match.GetParticipant("C1")->lastMessageId, 1);
    EXPECT_EQ(host->match.GetParticipant("C2")->lastMessageId, 0);
    ASSERT_EQ(network.SentBy("H1", 0).size(), 1u);
    EXPECT_EQ(network.SentBy("H1", 0)[0].text, "<m><_t>0</_t><_i>1</_i><_mt>C1</_mt></m>");
    EXPECT_EQ(host->dispatcher.messages.size(), 1u);
}

TEST_F(DeliveryLayer, ConfirmationFromAClientHasTheWireLayout) {
    MakeHostWithClients(1);
    // The id 7 is ahead of its turn, as nothing has come from C1 yet; that does not delay the
    // confirmation.
    host->communication->OnMessageReceived("C1", Text({{"_i", "7"}, {"_t", "17"}, {"_mf", "C1"}, {"chm", "hi"}}));
    Frames(2);
    ASSERT_EQ(network.SentBy("H1", 0).size(), 1u);
    EXPECT_EQ(network.SentBy("H1", 0)[0].text, "<m><_t>0</_t><_i>7</_i><_mt>C1</_mt></m>");
}

TEST_F(DeliveryLayer, UnknownAuthorEndsTheMatchExceptForHandshakeTypes) {
    MakeHostWithClients(1);
    Device& client = *clients[0];
    // Type 18 from an author not listed is let through without a report, because such a text can
    // arrive before its author is known.
    client.communication->OnMessageReceived("H1", Text({{"_i", "0"}, {"_t", "18"}, {"_mf", "X9"}, {"pi", "X9"}}));
    Frames(2);
    EXPECT_TRUE(client.errors.reports.empty());
    EXPECT_EQ(client.match.leaveCount, 0);

    // The same unknown author with an ordinary type is an error: it is reported with the text
    // itself, the match is left once and nothing is dispatched.
    client.communication->OnMessageReceived("H1", Text({{"_i", "1"}, {"_t", "32"}, {"_mf", "X9"}}));
    Frames(2);
    ASSERT_EQ(client.errors.reports.size(), 1u);
    EXPECT_EQ(client.errors.reports[0].message,
              "addressee-participant-null;\r\naddresseeId-X9;participantId-H1;message-<m><_i>1</_i><_t>32</_t>"
              "<_mf>X9</_mf></m>");
    EXPECT_EQ(client.match.leaveCount, 1);
    EXPECT_TRUE(client.dispatcher.messages.empty());
}

TEST_F(DeliveryLayer, TextsBeforeTheOwnIdIsCheckedAreConfirmedButOnlyHellosProcessed) {
    MakeHostWithClients(1);
    Device& client = *clients[0];
    // Until this is set, a device cannot be sure which id it plays under, and its layer passes on
    // only texts of type 1.
    client.match.myIdChecked = false;
    // Confirmed, so that the host stops repeating it, but then thrown away: it is neither
    // dispatched nor kept for later.
    client.communication->OnMessageReceived("H1", Text({{"_i", "1"}, {"_t", "14"}}));
    client.communication->OnMessageReceived(
        "H1", Text({{"_i", "0"}, {"_t", "1"}, {"pi", "H1"}, {"pn", "Tom"}, {"plmi", "1"}, {"ypi", "C1"}, {"_mt", "C1"}}));
    Frames(3);
    EXPECT_TRUE(client.dispatcher.messages.empty());
    EXPECT_EQ(client.match.hellos, std::vector<std::string>{"H1/H1"});
    ASSERT_EQ(network.SentBy("C1", 0).size(), 2u);
    EXPECT_EQ(network.SentBy("C1", 0)[0].text, "<m><_t>0</_t><_i>1</_i><_mt>H1</_mt></m>");
    EXPECT_EQ(client.match.GetParticipant("H1")->lastMessageId, 0) << "the dropped text counted for nothing";
}

TEST_F(DeliveryLayer, GoodbyeHandsThePeerToTheDisconnectHandlingUnconfirmed) {
    MakePeers();
    // Type 2 takes effect at once. With the id 3 and nothing received before, an ordinary text
    // would be held back instead.
    b->communication->OnMessageReceived("P1", Text({{"_i", "3"}, {"_t", "2"}}));
    Frames(2);
    EXPECT_EQ(b->match.disconnected, std::vector<std::string>{"P1"});
    EXPECT_TRUE(network.SentBy("P2", 0).empty());

    MakeHostWithClients(1);
    host->communication->OnMessageReceived("C1", Text({{"_i", "9"}, {"_t", "2"}, {"_mf", "C1"}}));
    Frames(2);
    // On the host the leaving client is reported to the link and not to the match, the reverse of
    // what happened between the two online peers above.
    EXPECT_EQ(host->link.peersLeft, std::vector<std::string>{"C1"});
    EXPECT_TRUE(host->match.disconnected.empty());
    EXPECT_TRUE(network.SentBy("H1", 0).empty());
}

// A ping is answered at once, straight through the transport: not numbered, confirmed or dispatched.
TEST_F(DeliveryLayer, PingIsAnsweredAtOnceAndNotDispatched) {
    MakePeers();
    b->communication->OnMessageReceived("P1", Text({{"_i", "0"}, {"_t", "3"}}));
    Frames(2);
    // Exactly one packet proves that the ping got its answer, type 4, and no confirmation besides.
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].to, "P1");
    EXPECT_EQ(network.sent[0].text, "<m><_i>0</_i><_t>4</_t></m>");
    EXPECT_TRUE(b->dispatcher.messages.empty());
    EXPECT_TRUE(b->errors.reports.empty());
}

// A host that keeps starting checks gives a silent client no more time: it is declared gone 5 s
// after its first ping, pinged again meanwhile, and the client that answered is left alone.
TEST_F(DeliveryLayer, PingChecksStartedWhileOneRunsKeepItsDeadline) {
    MakeHostWithClients(2);
    // C2 still receives the pings; only its answers are lost, so to the host it looks silent.
    network.lose = [](const Packet& p) { return p.from == "C2"; };
    for (int check = 0; check < 3; ++check) {
        host->Do([](MultiplayerCommunication& mc) { mc.StartPingConnectionCheck(); });
        // The checks start at 0, 2 and 4 s and the run ends at 6 s. With the deadline of the first
        // check C2 is gone at 5 s; a deadline renewed by the last one would lie at 9 s and the
        // list would still be empty.
        RunFor(2.0f);
    }
    EXPECT_EQ(host->link.peersLeft, std::vector<std::string>{"C2"});
    std::vector<std::string> pinged;
    for (const Packet& p : network.SentBy("H1", 3)) pinged.push_back(p.to);
    // C1 answered the first ping and is not asked again, while each further check pings C2 once
    // more.
    EXPECT_EQ(pinged, (std::vector<std::string>{"C1", "C2", "C2", "C2"}));
    EXPECT_TRUE(Contains(host->communication->GetStatusInformation(), "pingCountdownActive: False"));
}

TEST_F(DeliveryLayer, HostWaitsForEveryConnectedClientAndNamesTheSilentOne) {
    MakeHostWithClients(2);
    // C2 gets every text but none of its confirmations arrives, so the host cannot finish the text
    // to all.
    network.lose = [](const Packet& p) { return p.from == "C2"; };
    host->Do([](MultiplayerCommunication& mc) {
        mc.SendMessageToAll(14);
        mc.SendMessageToAll(17, {{"chm", "next"}});
    });
    RunFor(5.5f);
    EXPECT_EQ(host->match.dialogsShown,
              std::vector<std::string>{"There is a connection problem with <b>Ben</b>.\nWaiting for response..."});
    std::vector<std::string> startsTo;
    for (const Packet& p : network.SentBy("H1", 14)) startsTo.push_back(p.to);
    EXPECT_EQ(startsTo, (std::vector<std::string>{"C1", "C2", "C2"})) << "the repeat goes to the silent client only";
    // The second text must wait for every connected client, even though C1 has long confirmed the
    // first.
    EXPECT_TRUE(network.SentBy("H1", 17).empty());

    RunFor(5.0f);
    // Two first copies, to C1 and C2, and two repeats to C2 at about 5 and 10 s make four.
    EXPECT_EQ(network.SentBy("H1", 14).size(), 4u) << "repeated every time-out";

    // Ben leaves: at the next time-out the text counts as confirmed and the next one goes out.
    host->Do([&](MultiplayerCommunication& mc) { host->match.Disconnect("C2", mc); });
    RunFor(5.5f);
    EXPECT_EQ(network.SentBy("H1", 14).size(), 4u);
    ASSERT_EQ(network.SentBy("H1", 17).size(), 1u);
    EXPECT_EQ(network.SentBy("H1", 17)[0].to, "C1");
    EXPECT_FALSE(host->match.dialogText);
    // C1 got the first text and the one released after Ben had left. The repeats were not sent to
    // it, so nothing is there twice.
    EXPECT_EQ(clients[0]->dispatcher.messages.size(), 2u);
}

// One client that confirmed and then left does not stand in for another that has not confirmed.
TEST_F(DeliveryLayer, HostCountsConfirmationsOfClientsStillConnected) {
    MakeHostWithClients(3);
    // Only the confirmations of C3 are lost; C1 and C2 confirm within the first frames.
    network.lose = [](const Packet& p) { return p.from == "C3"; };
    host->Do([](MultiplayerCommunication& mc) { mc.SendMessageToAll(14); });
    Frames(4);
    // Two confirmations, from C1 and C2, now face two connected clients, C2 and C3. Comparing the
    // numbers alone would take the text as confirmed, so the layer has to go by who confirmed.
    host->Do([&](MultiplayerCommunication& mc) { host->match.Disconnect("C1", mc); });
    RunFor(5.5f);
    ASSERT_EQ(host->match.dialogsShown.size(), 1u);
    EXPECT_EQ(host->match.dialogsShown[0], "There is a connection problem with <b>Cid</b>.\nWaiting for response...");
    EXPECT_TRUE(Contains(host->communication->GetStatusInformation(), "lastMessageConfirmed: False"));
}

TEST_F(DeliveryLayer, TextInFlightToALeavingParticipantIsReleasedAndItsQueuedTextsDropped) {
    MakeHostWithClients(2);
    // Nothing reaches C1, so the first text to it stays in flight and blocks the other two.
    network.lose = [](const Packet& p) { return p.to == "C1"; };
    host->Do([](MultiplayerCommunication& mc) {
        mc.SendMessage("C1", 33);
        mc.SendMessage("C1", 34);
        mc.SendMessageToAll(14);
    });
    Frames(3);
    EXPECT_TRUE(network.SentBy("H1", 14).empty());
    // The layer is passed along so that it can drop what concerns C1. Unlike a text to all, which
    // waits for the next time-out, a text to the leaving client alone is released within a few
    // frames.
    host->Do([&](MultiplayerCommunication& mc) { host->match.Disconnect("C1", mc); });
    Frames(3);
    EXPECT_TRUE(network.SentBy("H1", 34).empty());
    ASSERT_EQ(network.SentBy("H1", 14).size(), 1u);
    EXPECT_EQ(network.SentBy("H1", 14)[0].to, "C2");
    // The id is 1 because the two texts to C1 did not use up a number.
    EXPECT_EQ(clients[1]->dispatcher.messages, std::vector<std::string>{"<m><_i>1</_i><_t>14</_t></m>"});
}

TEST_F(DeliveryLayer, BadTextsAreReportedAndLaterTextsStillProcessed) {
    MakePeers();
    // In order: an unclosed root, a type that is no number, a missing id, the refused type -1, a
    // confirmation without _mt, and a good shot. Several bad ones carry the id 1 too; as they do
    // not count, the shot with that id is still taken as new.
    for (const std::string& text : {std::string("<m><_i>1</_i>"), std::string("<m><_i>1</_i><_t>x</_t></m>"),
                                    std::string("<m><_t>32</_t></m>"), std::string("<m><_i>1</_i><_t>-1</_t></m>"),
                                    std::string("<m><_t>0</_t><_i>1</_i></m>"), Shot(1, 2, 3)})
        b->communication->OnMessageReceived("P1", text);
    Frames(8);
    ASSERT_EQ(b->errors.reports.size(), 5u);
    std::vector<std::string> messages = b->errors.Messages();
    // Only the beginning is compared, since what follows it is left open here.
    EXPECT_TRUE(messages[0].starts_with("load-xml-exception-"));
    EXPECT_EQ(std::vector<std::string>(messages.begin() + 1, messages.end()),
              (std::vector<std::string>{"messageType-parse-error", "messageId-parse-error", "messageType-not-defined",
                                        "messageConfirmation-messsage-to-null"}));
    for (const auto& report : b->errors.reports) {
        EXPECT_EQ(report.script, "MultiplayerCommunication");
        EXPECT_EQ(report.method, "ProcessReceivedMessage");
        EXPECT_TRUE(report.toast);
    }
    EXPECT_EQ(b->dispatcher.messages, std::vector<std::string>{Shot(1, 2, 3)});
    EXPECT_EQ(network.SentBy("P2", 0).size(), 1u) << "only the good text is confirmed";
}

TEST_F(DeliveryLayer, TextsFromUnknownOrDepartedDevicesAreDroppedSilently) {
    MakePeers();
    // P9 was never added to the match, and P1 is marked as disconnected before its text arrives.
    // Neither gets a confirmation, so nothing at all is sent.
    b->communication->OnMessageReceived("P9", Shot(1, 1, 1));
    b->match.participants[0].status = MultiplayerParticipant::Status::Disconnected;
    b->communication->OnMessageReceived("P1", Shot(1, 1, 1));
    Frames(4);
    EXPECT_TRUE(b->dispatcher.messages.empty());
    EXPECT_TRUE(b->errors.reports.empty());
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(DeliveryLayer, ReceivedTextsFromAnotherThreadAreProcessedOnePerFrameInOrder) {
    MakePeers();
    constexpr int COUNT = 30;
    // Calls OnMessageReceived from a second thread while the first step may already be running,
    // the way a transport would deliver. The layer must take texts over from any thread but
    // dispatch them inside Step.
    std::thread transport([&] {
        for (int id = 1; id <= COUNT; ++id) b->communication->OnMessageReceived("P1", Shot(id, id % 10, id / 10));
    });
    std::size_t previous = 0;
    for (int frame = 0; frame < COUNT + 20; ++frame) {
        b->scene.Step(FRAME);
        // Each step may add one text at most, however many are waiting.
        EXPECT_LE(b->dispatcher.messages.size(), previous + 1);
        previous = b->dispatcher.messages.size();
        // Joined after the first step, so that this step can overlap with the thread and all later
        // ones find the complete input. The 20 spare frames cover a first step that found nothing.
        if (frame == 0) transport.join();
    }
    ASSERT_EQ(b->dispatcher.messages.size(), static_cast<std::size_t>(COUNT));
    for (int id = 1; id <= COUNT; ++id) EXPECT_EQ(b->dispatcher.messages[id - 1], Shot(id, id % 10, id / 10));
}

// One received text is handled per frame, so a peer that sends without pause would fill memory:
// one that has far more waiting than a peer playing ever has is declared gone, with a report,
// and what it sent is dropped. The other peers go on as before.
TEST_F(DeliveryLayer, APeerThatFloodsTheReceivedTextsIsDeclaredGone) {
    MakePeers();
    b->match.AddParticipant("P3", "Cid");
    b->match.AddParticipant("P4", "Dan");
    // About 60 KB each, so 4000 of them come to some 240 MB: the limit on waiting bytes is reached
    // long before a limit on their number needs to be.
    const std::string big = Text({{"_i", "1"}, {"_t", "17"}, {"chm", std::string(60000, 'x')}});
    std::thread transport([&] {
        for (int i = 0; i < 4000; ++i) b->communication->OnMessageReceived("P1", big);  // many bytes
        // These texts are tiny, so here it is the number of waiting texts that has to trip the
        // limit.
        for (int i = 0; i < 4000; ++i) b->communication->OnMessageReceived("P3", Shot(i + 1, 0, 0));  // many texts
    });
    transport.join();
    b->communication->OnMessageReceived("P4", Shot(1, 2, 3));
    // Three frames are enough for P4's shot only because the flood is discarded. At one text per
    // frame it would otherwise wait behind thousands.
    Frames(3);

    EXPECT_EQ(b->link.peersLeft, (std::vector<std::string>{"P1", "P3"}));
    // One report for each flooding peer, although both go on sending long after they have been
    // declared gone.
    EXPECT_EQ(b->errors.Messages(), (std::vector<std::string>{"received-messages-flood;\r\nparticipantId-P1",
                                                             "received-messages-flood;\r\nparticipantId-P3"}));
    EXPECT_EQ(b->errors.reports[0].method, "OnMessageReceived");
    EXPECT_EQ(b->dispatcher.messages, std::vector<std::string>{Shot(1, 2, 3)});
    EXPECT_FALSE(Contains(b->communication->GetStatusInformation(), "Received messages to process:"));
}

// Error reports carry the status; however many long texts wait, it stays small.
TEST_F(DeliveryLayer, StatusReportCapsTheTextsItCarries) {
    MakePeers();
    const std::string line(60000, 'x');
    a->Do([&](MultiplayerCommunication& mc) {
        // The first text goes out at once and 39 stay queued. The status lists 20 of them, [0] to
        // [19], and sums up the rest as 19 more.
        for (int i = 0; i < 40; ++i) mc.SendMessageToAll(17, {{"chm", line}});
    });
    // No frame is run, so all 40 stay unprocessed: 20 are listed and 20 summed up. The filler
    // after the root element does no harm, as the texts are never parsed here.
    for (int i = 0; i < 40; ++i) a->communication->OnMessageReceived("P2", Shot(1, 1, 1) + line.substr(0, 20000));
    const std::string status = a->communication->GetStatusInformation();
    // The waiting texts hold over two million characters, so the bound can be met only if each
    // entry is cut short as well.
    EXPECT_LT(status.size(), 40000u);
    const std::string queued = Text({{"_i", "2"}, {"_t", "17"}, {"chm", line}});
    EXPECT_TRUE(Contains(status, "Messages to send queue:\n[0][]: <m><_i>2</_i><_t>17</_t><chm>xxx"));
    // The number in brackets is the full length of the text, not of the piece shown. The queued
    // text has the id 2, as the one in flight took 1.
    EXPECT_TRUE(Contains(status, "xxx... (" + std::to_string(queued.size()) + " bytes)\n[1][]: "));
    EXPECT_TRUE(Contains(status, "\n[19][]: "));
    EXPECT_TRUE(status.ends_with("\n... 19 more"));
    EXPECT_TRUE(Contains(status, "Received messages to process:\n[0][P2]: " + Shot(1, 1, 1) + "xxx"));
    EXPECT_TRUE(Contains(status, "\n... 20 more\n"));
}

TEST_F(DeliveryLayer, NothingIsSentOrReceivedOutsideAMatch) {
    MakePeers();
    // Sending in StandBy is reported as an error with the text, whereas sending in LeavingMatch,
    // tried next, is dropped without a report. That is why the count stays at one.
    a->match.state = State::StandBy;
    a->Do([](MultiplayerCommunication& mc) { mc.SendMessageToAll(32, {{"sr", "1"}, {"sc", "2"}}); });
    ASSERT_EQ(a->errors.reports.size(), 1u);
    EXPECT_EQ(a->errors.reports[0].message, "multiplayer-state-stand-by;\r\nmessage: " + Shot(1, 1, 2));
    a->match.state = State::LeavingMatch;
    a->Do([](MultiplayerCommunication& mc) { mc.SendMessage("P2", 18); });
    b->match.state = State::LeavingMatch;
    b->communication->OnMessageReceived("P1", Shot(1, 1, 1));
    Frames(3);
    EXPECT_TRUE(network.sent.empty());
    EXPECT_EQ(a->errors.reports.size(), 1u);
    EXPECT_TRUE(b->dispatcher.messages.empty());
}

// The receiver refuses a longer text unread, and a refused text would be repeated for ever; so the
// sender keeps to the same limit. A refused text takes no number.
TEST_F(DeliveryLayer, TextsLongerThanTheReceiverTakesAreRefusedAtTheSender) {
    MakePeers();
    // The length of the text without its content. A content of MAX_TEXT_LENGTH minus this fills
    // the text to exactly the longest one allowed.
    const std::size_t frame = Text({{"_i", "1"}, {"_t", "17"}, {"chm", ""}}).size();
    const std::string longest(MultiplayerMessage::MAX_TEXT_LENGTH - frame, 'x');
    a->Do([&](MultiplayerCommunication& mc) {
        // One character over the limit, 65537 in all.
        mc.SendMessageToAll(17, {{"chm", longest + "x"}});
        // The tags of pi are two characters shorter in total than those of chm, so it takes three
        // more characters to end up at 65537 as well.
        mc.SendMessage("P2", 18, {{"pi", longest + "xxx"}});
        mc.SendMessageToAll(17, {{"chm", longest}});
    });
    Frames(8);
    ASSERT_EQ(a->errors.reports.size(), 2u);
    EXPECT_EQ(a->errors.reports[0].method, "SendMessageToAll");
    EXPECT_EQ(a->errors.reports[0].message, "message-too-long;\r\ntype: 17, length: 65537");
    EXPECT_EQ(a->errors.reports[1].method, "SendMessage");
    EXPECT_EQ(a->errors.reports[1].message, "message-too-long;\r\ntype: 18, length: 65537");
    ASSERT_EQ(network.sent.size(), 2u) << "the longest text and its confirmation";
    EXPECT_EQ(network.sent[0].text.size(), MultiplayerMessage::MAX_TEXT_LENGTH);
    // The accepted text has the id 1, so the refused ones before it left no gap, which would have
    // held up everything after it at the receiver.
    EXPECT_EQ(b->dispatcher.messages, std::vector<std::string>{Text({{"_i", "1"}, {"_t", "17"}, {"chm", longest}})});
    EXPECT_TRUE(b->errors.reports.empty());
}

TEST_F(DeliveryLayer, SendingToOneChecksTheAddressee) {
    MakePeers();
    a->match.AddParticipant("P3", "Cid");
    a->match.participants.back().status = MultiplayerParticipant::Status::Disconnected;
    a->Do([](MultiplayerCommunication& mc) {
        // An empty or unknown addressee is a mistake of the caller and is reported. P3 is known
        // but gone, which can happen in normal play, so that text is dropped without a word.
        mc.SendMessage("", 18);
        mc.SendMessage("P9", 18);
        mc.SendMessage("P3", 18);
    });
    EXPECT_EQ(a->errors.Messages(), (std::vector<std::string>{"participantId-is-null-or-empty;\r\nparticipantId: ",
                                                             "participant-is-null;\r\nparticipantId: P9"}));
    EXPECT_FALSE(a->errors.reports[0].toast);
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(DeliveryLayer, StatusReportShowsTheStateOfTheLayer) {
    MakePeers();
    const std::string idle = a->communication->GetStatusInformation();
    // With nothing sent yet, the last message counts as confirmed, which leaves the way free for
    // the first one. The list of last messages is left out while it is empty.
    EXPECT_EQ(idle,
              "reliable: True\nrequestMessageConfirmation: True\ntimeoutCountdownActive: False\n"
              "pingCountdownActive: False\n---\n"
              "lastMessageId: 0\nlastMessageRecipient: null\nlastMessageConfirmed: True\nlastMessageConfirmedBy: \n"
              "lastMessage: null");
    a->Do([](MultiplayerCommunication& mc) { mc.SendMessageToAll(14); });
    // Read before any frame has run: the text is sent and the time-out started within the call
    // itself.
    const std::string busy = a->communication->GetStatusInformation();
    EXPECT_TRUE(Contains(busy, "timeoutCountdownActive: True"));
    EXPECT_TRUE(Contains(busy, "lastMessage: <m><_i>1</_i><_t>14</_t></m>"));
    EXPECT_TRUE(Contains(busy, "\n\nLast messages:\n[0][send][][<m><_i>1</_i><_t>14</_t></m>][0.00]"));
}

TEST_F(DeliveryLayer, LastMessagesKeepsTheTenNewest) {
    MakePeers();
    // Twelve texts are more than the list holds, so entries are pushed out. Its indices end at
    // [9].
    for (int id = 1; id <= 12; ++id) b->communication->OnMessageReceived("P1", Shot(id, 0, 0));
    Frames(14);
    const std::string status = b->communication->GetStatusInformation();
    EXPECT_FALSE(Contains(status, "[10]["));
    EXPECT_TRUE(Contains(status, "[9]["));
}

// A scene with the layer alone: no match, no transport, no dispatcher, no dialog.
TEST(DeliveryLayerAlone, MissingPartsAreReportedNotFatal) {
    // Built by hand instead of with Device, which would bring along the partners this test wants
    // absent. Only an error recorder is registered.
    Scene scene;
    scene.Log().SetEcho(false);
    RecordingErrors errors;
    scene.RegisterInstance<ErrorReporter>(&errors);
    MultiplayerCommunication* mc = nullptr;
    {
        // The block ends the activation before the scene is stepped, and each later call into the
        // layer gets its own.
        Scene::Activation active(scene);
        mc = &scene.AddComponent<MultiplayerCommunication>();
    }
    scene.Step(FRAME);
    {
        Scene::Activation active(scene);
        EXPECT_EQ(MultiplayerCommunication::Instance(), mc);
        mc->SendMessageToAll(32);
    }
    // Without a match the layer behaves as in StandBy: it reports the text and sends nothing.
    EXPECT_EQ(errors.Messages(), std::vector<std::string>{"multiplayer-state-stand-by;\r\nmessage: <m><_i>1</_i><_t>32</_t></m>"});

    FakeMatch match;
    match.AddParticipant("P2", "Ben");
    match.me.emplace("P1", "Anna", MultiplayerParticipant::Status::Connected);
    // Registered after the layer was made, so the layer has to look the match up when it needs it
    // and cannot rely on what it found at its creation.
    scene.RegisterInstance<MultiplayerMatch>(&match);
    {
        Scene::Activation active(scene);
        mc->SendMessageToAll(32);
    }
    mc->OnMessageReceived("P2", Shot(1, 1, 1));
    // Six seconds take the unsent text past a time-out as well, which must not crash either.
    for (int i = 0; i < 60; ++i) scene.Step(FRAME);
    // There is a match now but no transport, so both sending and confirming end in this report.
    // The access with at() throws if a report is missing, which fails the test instead of reading
    // past the end.
    EXPECT_EQ(errors.Messages().at(1), "unknown-game-type");
    EXPECT_EQ(errors.reports.at(1).method, "Send-all");
    EXPECT_EQ(errors.Messages().at(2), "unknown-game-type");
    EXPECT_EQ(errors.reports.at(2).method, "SendConfirmation");
}

}  // namespace
}  // namespace gsd::test
