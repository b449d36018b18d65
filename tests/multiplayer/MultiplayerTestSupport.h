/*
 * Surrounds the real delivery layer, MultiplayerCommunication, with fakes so that several devices
 * can talk within one test. Each Device has its own scene, match and recorders, and its
 * LinkTransport turns every send into packets for the shared TestNetwork. The packets wait there
 * until Deliver passes them to the OnMessageReceived of the addressed device, so the test decides
 * when a text arrives and whether it does. The network and the link hold plain pointers and
 * references: the network must outlive its devices, and Deliver may run only while the attached
 * devices exist.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/ConnectionProblemDialog.h"
#include "multiplayer/GameMessageDispatcher.h"
#include "multiplayer/MessageTransport.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/ReceivedMessage.h"
#include "platform/engine/Scene.h"
#include "shell/ErrorReporter.h"

namespace gsd::test {

// Every report of a scene, as "method: message", with whether it showed the toast.
class RecordingErrors : public ErrorReporter {
public:
    struct Report {
        std::string script;
        std::string method;
        std::string message;
        bool toast;
    };
    std::vector<Report> reports;

    // The views are copied into strings, because the caller's text need not last beyond the call.
    void Report(std::string_view script, std::string_view method, std::string_view message, bool showToast) override {
        reports.push_back({std::string(script), std::string(method), std::string(message), showToast});
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& r : reports) messages.push_back(r.message);
        return messages;
    }
};

// The match as the delivery layer sees it: set up by hand, recording what it is asked to do.
class FakeMatch : public MultiplayerMatch, public ConnectionProblemDialog {
public:
    Technology technology = Technology::Online;
    CommunicationArchitecture architecture = CommunicationArchitecture::PeerToPeer;
    CommunicationRole role = CommunicationRole::None;
    State state = State::Connected;
    // The device's own participant is held apart from participants and is empty until it is set,
    // in which case MyParticipant returns null.
    std::optional<MultiplayerParticipant> me;
    ParticipantList participants;
    bool myIdChecked = true;

    int leaveCount = 0;
    std::vector<std::string> disconnected;
    std::vector<std::string> hellos;  // "from/author"
    std::optional<std::string> dialogText;  // while shown
    std::vector<std::string> dialogsShown;

    Technology GetTechnology() const override { return technology; }
    CommunicationArchitecture GetCommunicationArchitecture() const override { return architecture; }
    CommunicationRole GetCommunicationRole() const override { return role; }
    State GetState() const override { return state; }
    MultiplayerParticipant* MyParticipant() override { return me ? &*me : nullptr; }
    const ParticipantList& Participants() const override { return participants; }
    // Searches the other participants first and then the device's own, and returns null for an
    // unknown id. The pointer leads to the stored entry, so a status changed through it, as
    // Disconnect does, shows in later lookups.
    MultiplayerParticipant* GetParticipant(const std::string& id) override {
        for (auto& p : participants)
            if (p.id == id) return &p;
        return me && me->id == id ? &*me : nullptr;
    }
    int ConnectedParticipantsCount() const override {
        int count = 0;
        // Each comparison adds 0 or 1: with three participants of whom one is disconnected the
        // count is 2. The device itself is not counted.
        for (const auto& p : participants) count += p.status == MultiplayerParticipant::Status::Connected;
        return count;
    }
    bool IsMyIdChecked() const override { return myIdChecked; }
    // Only the call is counted. The state stays as the test set it, so a test that needs the match
    // to have left must change it by hand.
    void LeaveMatch() override { ++leaveCount; }
    void OnParticipantDisconnected(const std::string& id) override { disconnected.push_back(id); }
    void ProcessHelloMessage(const std::string& from, const std::string& author, const ReceivedMessage&) override {
        hellos.push_back(from + "/" + author);
    }

    void ShowConnectionProblemDialog(const std::string& text) override {
        dialogText = text;
        dialogsShown.push_back(text);
    }
    // Clears the current text only; dialogsShown keeps it, so a test can still tell that a dialog
    // was up and has gone again.
    void HideConnectionProblemDialog() override { dialogText.reset(); }
    bool IsConnectionProblemDialogActive() const override { return dialogText.has_value(); }

    void AddParticipant(const std::string& id, const std::string& name) {
        participants.emplace_back(id, name, MultiplayerParticipant::Status::Connected);
    }
    // What the match does when a participant leaves, as far as the delivery layer takes part.
    void Disconnect(const std::string& id, MultiplayerCommunication& communication) {
        // The status changes first, so the participant already reads as disconnected when the
        // layer clears its queue. The id must be a known one, since the lookup result is used
        // without a null check.
        GetParticipant(id)->status = MultiplayerParticipant::Status::Disconnected;
        communication.ClearDisconnectedParticipantMessageQueue(id);
    }
};

class RecordingDispatcher : public GameMessageDispatcher {
public:
    std::vector<std::string> messages;
    void ProcessMessage(const std::string& message) override { messages.push_back(message); }
};

// One text on its way between two devices.
struct Packet {
    std::string from;
    std::string to;
    std::string text;
    // Parses the text anew on each call and gives -1 when no message can be read from it.
    int Type() const {
        const auto reading = ReceivedMessage::Read(text, false);
        return reading.message ? reading.message->Type() : -1;
    }
};

// Carries texts between the devices of one test, like a network: what is sent during a frame
// arrives after it, unless the test loses or holds it.
class TestNetwork {
public:
    // May stay empty, and then nothing is lost. It is asked once per packet, so a function that
    // counts its calls can drop, say, only the first one.
    std::function<bool(const Packet&)> lose;  // true: the packet never arrives
    std::vector<Packet> sent;                 // everything sent, lost or not
    std::vector<Packet> lost;

    void Attach(const std::string& id, MultiplayerCommunication* communication) { mDevices.push_back({id, communication}); }
    void Carry(Packet packet) {
        // The copy is recorded before the packet is moved into one of the other two lists.
        sent.push_back(packet);
        if (lose && lose(packet))
            lost.push_back(std::move(packet));
        else
            mInTransit.push_back(std::move(packet));
    }
    // Hands every text in transit to its receiver.
    void Deliver() {
        // Taking the whole queue first keeps the loop on a fixed set of packets. If a receiver
        // answers at once, its answer enters the emptied mInTransit and waits for the next
        // Deliver, so one call is one hop and never a whole conversation.
        std::deque<Packet> now;
        now.swap(mInTransit);
        // A packet for an id that was never attached matches no device and is dropped here; it
        // stays in sent but does not appear in lost.
        for (Packet& packet : now)
            for (auto& device : mDevices)
                if (device.id == packet.to) device.communication->OnMessageReceived(packet.from, packet.text);
    }
    // Searches sent, so lost texts and repeats count too: a message sent three times and lost
    // twice gives three packets.
    std::vector<Packet> SentBy(const std::string& id, int type) const {
        std::vector<Packet> matching;
        for (const Packet& p : sent)
            if (p.from == id && p.Type() == type) matching.push_back(p);
        return matching;
    }

private:
    struct Device {
        std::string id;
        MultiplayerCommunication* communication;
    };
    std::vector<Device> mDevices;
    std::deque<Packet> mInTransit;
};

// The link of one device into the network; "to all" goes to every connected participant it knows.
class LinkTransport : public MessageTransportFor<MultiplayerMatch::Technology::Online>,
                      public MessageTransportFor<MultiplayerMatch::Technology::Bluetooth>,
                      public MessageTransportFor<MultiplayerMatch::Technology::Wifi> {
public:
    LinkTransport(TestNetwork& network, FakeMatch& match, std::string ownId)
        : mNetwork(network), mMatch(match), mOwnId(std::move(ownId)) {}

    std::vector<std::string> peersLeft;

    // Makes a separate packet for each receiver. With two connected participants one call carries
    // two packets, and the test can lose one while the other arrives.
    void SendToAll(const std::string& text, bool) override {
        for (const auto& p : mMatch.participants)
            if (p.status == MultiplayerParticipant::Status::Connected) mNetwork.Carry({mOwnId, p.id, text});
    }
    // Unlike SendToAll, the addressed sends do not look at the participant's status, so a text to
    // a disconnected one still goes out.
    void SendTo(const std::string& id, const std::string& text, bool) override { mNetwork.Carry({mOwnId, id, text}); }
    void SendTo(const std::vector<std::string>& ids, const std::string& text, bool) override {
        for (const auto& id : ids) mNetwork.Carry({mOwnId, id, text});
    }
    void OnPeerLeft(const std::string& id) override { peersLeft.push_back(id); }

    // The same link serves all three technologies, and the scene looks it up by interface type.
    // Only the interface of the given technology is registered by this call.
    void RegisterIn(Scene& scene, MultiplayerMatch::Technology technology) {
        using T = MultiplayerMatch::Technology;
        switch (technology) {
            case T::Online: scene.RegisterInstance<MessageTransportFor<T::Online>>(this); break;
            case T::Bluetooth: scene.RegisterInstance<MessageTransportFor<T::Bluetooth>>(this); break;
            case T::Wifi: scene.RegisterInstance<MessageTransportFor<T::Wifi>>(this); break;
        }
    }

private:
    TestNetwork& mNetwork;
    FakeMatch& mMatch;
    std::string mOwnId;
};

// One device: its scene with the delivery layer, and the fakes around it.
struct Device {
    Device(TestNetwork& network, const std::string& id, const std::string& name,
           MultiplayerMatch::Technology technology = MultiplayerMatch::Technology::Online)
        : link(network, match, id) {
        // The transport and the fakes are registered before the layer is added and takes its first
        // step, so they are there when it looks for them.
        SetTechnology(technology);
        scene.Log().SetEcho(false);
        match.me.emplace(id, name, MultiplayerParticipant::Status::Connected);
        scene.RegisterInstance<ErrorReporter>(&errors);
        scene.RegisterInstance<MultiplayerMatch>(&match);
        scene.RegisterInstance<ConnectionProblemDialog>(&match);
        scene.RegisterInstance<GameMessageDispatcher>(&dispatcher);
        {
            // The scene has to be the active one while a component is created; the braces end that
            // before the scene is stepped below.
            Scene::Activation active(scene);
            communication = &scene.AddComponent<MultiplayerCommunication>();
        }
        network.Attach(id, communication);
        // A step of zero seconds lets no scene time pass, so the layer's timing begins with the
        // test's own steps.
        scene.Step(0.0f);  // starts the layer
        communication->SetEnabled(true);
    }

    const std::string& Id() const { return match.me->id; }
    // Runs code as this device's frame would.
    template <class F>
    void Do(F&& code) {
        Scene::Activation active(scene);
        code(*communication);
    }
    // Changes both sides together: what the match reports as its technology and the interface
    // under which the link can be found.
    void SetTechnology(MultiplayerMatch::Technology technology) {
        match.technology = technology;
        link.RegisterIn(scene, technology);
    }

    Scene scene;
    RecordingErrors errors;
    FakeMatch match;
    RecordingDispatcher dispatcher;
    LinkTransport link;
    MultiplayerCommunication* communication = nullptr;
};

}  // namespace gsd::test
