/*
 * Runs several game devices inside one test process and carries texts between them. A MatchDevice
 * builds a scene with the controller, communication and match components and registers its
 * PipeTransport as the bridge for one technology. Outgoing texts go from the transport to the
 * network's carrier, while the recording screens keep what the match asks of its surroundings as
 * lines a test can search. Nothing reaches another device until Deliver runs: first the carrier's
 * texts, then the queued news of closed links. A transport sends only to addresses in its own
 * peers list, so a two-way link needs an entry on both sides.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "multiplayer/MatchHooks.h"
#include "multiplayer/MessageTransport.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiTree.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"

namespace gsd::test {

using Technology = MultiplayerMatch::Technology;
using Role = MultiplayerMatch::CommunicationRole;
using MatchState = MultiplayerMatch::State;

// Declared ahead because the network and the transport refer to devices while a device holds its
// transport by value. The bodies that look inside a device therefore stand after its definition.
class MatchDevice;

// The devices of one test and the links between them. Texts and the news that a link closed
// reach the other side after the frame in which they were sent.
class MatchNetwork {
public:
    TestNetwork carrier;

    void Attach(MatchDevice& device);
    // Gives null for an address that no attached device has, so callers check the result.
    MatchDevice* Find(const std::string& address) const;
    void Later(std::function<void()> event) { mEvents.push_back(std::move(event)); }
    void Deliver() {
        carrier.Deliver();
        std::vector<std::function<void()>> events;
        // Swapping first lets an event queue further events without changing the vector being
        // looped over. Those new events wait for the next Deliver.
        events.swap(mEvents);
        for (auto& event : events) event();
    }

private:
    // Plain pointers without ownership, and nothing removes an entry, so a device must stay alive
    // as long as Find or a queued event can reach it.
    std::vector<MatchDevice*> mDevices;
    std::vector<std::function<void()>> mEvents;
};

// One device's bridge in the test: carries texts to the devices it is linked to and tells the match
// when a link closes, as a technology's transport does.
class PipeTransport : public MessageTransportFor<Technology::Online>,
                      public MessageTransportFor<Technology::Bluetooth>,
                      public MessageTransportFor<Technology::Wifi>,
                      public MatchTransportFor<Technology::Online>,
                      public MatchTransportFor<Technology::Bluetooth>,
                      public MatchTransportFor<Technology::Wifi> {
public:
    // Only stores the references: the device is still being constructed at this point, so nothing
    // may be asked of it here.
    PipeTransport(MatchNetwork& network, MatchDevice& device) : mNetwork(network), mDevice(device) {}

    std::string address;          // where the network delivers this device's texts
    std::string reportedAddress;  // what the plugin says the own address is
    std::string name;
    // This side's half of each link. Closing removes the entry here at once, but the entry on the
    // other device goes only at the next Deliver.
    std::vector<std::string> peers;
    std::vector<std::string> roomOrder;  // online: the room's participants as the service lists them
    int leaveCount = 0;
    // Ids passed to OnPeerLeft in call order, repeats included, whether or not a link to them
    // existed.
    std::vector<std::string> peersDeclaredGone;

    // Queues one packet for each peer. The reliable flag is ignored here and in SendTo, so both
    // kinds of text travel the same way.
    void SendToAll(const std::string& text, bool) override {
        for (const auto& peer : peers) mNetwork.carrier.Carry({address, peer, text});
    }
    // A text to an id without a link is dropped silently, which is what happens to anything sent
    // after Close.
    void SendTo(const std::string& id, const std::string& text, bool) override {
        if (Linked(id)) mNetwork.carrier.Carry({address, id, text});
    }
    void SendTo(const std::vector<std::string>& ids, const std::string& text, bool reliable) override {
        for (const auto& id : ids) SendTo(id, text, reliable);
    }
    void OnPeerLeft(const std::string& id) override;

    std::string MyId() const override { return reportedAddress; }
    std::string MyName() const override { return name; }
    void LeaveMatch() override;
    std::vector<std::string> GetParticipants() const override { return roomOrder; }

    bool Linked(const std::string& id) const { return std::find(peers.begin(), peers.end(), id) != peers.end(); }
    void Unlink(const std::string& id) { std::erase(peers, id); }
    // The link closes: the other side hears of it after this frame.
    void Close(const std::string& id);

private:
    MatchNetwork& mNetwork;
    MatchDevice& mDevice;
};

// What the match asks of the lobby, the set-up screen, the chat and analytics, as lines.
class RecordingLobby : public MatchLobbyFor<Technology::Online>,
                       public MatchLobbyFor<Technology::Bluetooth>,
                       public MatchLobbyFor<Technology::Wifi> {
public:
    // Writes into a list owned by the caller, which must outlive this object.
    explicit RecordingLobby(std::vector<std::string>& calls) : mCalls(calls) {}

    void Show() override { mCalls.push_back("lobby.Show"); }
    void HideClientPanel(bool deferred) override {
        mCalls.push_back(std::string("HideClientPanel ") + (deferred ? "1" : "0"));
    }
    void ClientAddConnectedDevice(const std::string& n) override { mCalls.push_back("ClientAddConnectedDevice " + n); }
    void ClientRemoveConnectedDevice(const std::string& n) override {
        mCalls.push_back("ClientRemoveConnectedDevice " + n);
    }
    // A missing version is written as the word null, so "Anna" without one gives
    // "HostSetParticipantAppVersion Anna null".
    void HostSetParticipantAppVersion(const std::string& n, const std::optional<std::string>& v) override {
        mCalls.push_back("HostSetParticipantAppVersion " + n + " " + v.value_or("null"));
    }
    void HostRenameParticipant(const std::string& o, const std::string& n) override {
        mCalls.push_back("HostRenameParticipant " + o + " " + n);
    }
    void ClientRenameParticipant(const std::string& o, const std::string& n) override {
        mCalls.push_back("ClientRenameParticipant " + o + " " + n);
    }

private:
    std::vector<std::string>& mCalls;
};

class RecordingScreens : public MultiplayerGameSetupScreen, public MatchChat, public AnalyticsPort {
public:
    // Shared with the lobby member, so the lines keep the order of calls across lobby, set-up
    // screen, chat panel and analytics.
    std::vector<std::string> calls;
    // Chat texts are kept apart from the calls. Clear adds a line to calls and leaves these texts
    // in place.
    std::vector<std::string> chat;
    // Holds a reference to this object's calls, so the lobby of a copied object would still write
    // into the original's list.
    RecordingLobby lobby{calls};

    void Show() override { calls.push_back("setup.Show"); }
    void StartGame() override { calls.push_back("setup.StartGame"); }
    void SetPanelVisibility(bool visible) override {
        calls.push_back(std::string("chat.Visible ") + (visible ? "1" : "0"));
    }
    void AddMessage(const std::string& text) override { chat.push_back(text); }
    void Clear() override { calls.push_back("chat.Clear"); }
    void LogEvent(std::string_view event, std::string_view parameter, std::string_view value) override {
        calls.push_back("event " + std::string(event) + " " + std::string(parameter) + " " + std::string(value));
    }

    // Compares whole lines, arguments included: "chat.Visible 1" is found, "chat.Visible" alone is
    // not.
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    // Registers the lobby for every technology, whereas a device registers its transport for one
    // only.
    void RegisterIn(Scene& scene) {
        scene.RegisterInstance<MatchLobbyFor<Technology::Online>>(&lobby);
        scene.RegisterInstance<MatchLobbyFor<Technology::Bluetooth>>(&lobby);
        scene.RegisterInstance<MatchLobbyFor<Technology::Wifi>>(&lobby);
        scene.RegisterInstance<MultiplayerGameSetupScreen>(this);
        scene.RegisterInstance<MatchChat>(this);
        scene.RegisterInstance<AnalyticsPort>(this);
    }
};

// One device: a scene with the match controller, the delivery layer, the match with its dialogs
// from the real scene file, and the test's bridge and screens.
class MatchDevice {
public:
    MatchDevice(MatchNetwork& network, const std::string& address, const std::string& name, Technology technology,
                std::uint64_t seed)
        : scene(Options(seed)), transport(network, *this) {
        scene.Log().SetEcho(false);
        // Must be set before Attach below, which hands the address to the carrier.
        transport.address = transport.reportedAddress = address;
        transport.name = name;
        const UiStatus loaded = LoadSceneFile(tree, std::string(GSD_SCENE_DIR) + "/multiplayer.xml");
        if (!loaded) throw std::runtime_error(loaded.Error());
        // The reporter, screens and transport are registered before the components are added, so
        // they are already in the scene when the components come to life.
        scene.RegisterInstance<ErrorReporter>(&errors);
        screens.RegisterIn(scene);
        RegisterTransport(technology);
        {
            Scene::Activation active(scene);
            game = &scene.AddComponent<GameController>();
            communication = &scene.AddComponent<MultiplayerCommunication>();
            match = &scene.AddComponent<Multiplayer>(tree.Require("MultiplayerUI"), tree);
        }
        match->technology = technology;
        match->SetApplicationInfo({"Grid Strike Duels", "com.example.gridstrike", "1.4", "", "", ""});
        network.Attach(*this);
        scene.Step(0.0f);
        game->gameType = GameController::GameType::Multiplayer;
    }

    // Touches no member, which matters because it runs while the scene, the first member, is being
    // initialised.
    static Scene::Options Options(std::uint64_t seed) {
        Scene::Options options;
        options.seed = seed;
        options.screen.width = 1080;
        options.screen.height = 1920;
        return options;
    }

    // The same object serves as message transport and match transport, so texts and link closings
    // share one peers list.
    void RegisterTransport(Technology technology) {
        switch (technology) {
            case Technology::Online:
                scene.RegisterInstance<MessageTransportFor<Technology::Online>>(&transport);
                scene.RegisterInstance<MatchTransportFor<Technology::Online>>(&transport);
                break;
            case Technology::Bluetooth:
                scene.RegisterInstance<MessageTransportFor<Technology::Bluetooth>>(&transport);
                scene.RegisterInstance<MatchTransportFor<Technology::Bluetooth>>(&transport);
                break;
            case Technology::Wifi:
                scene.RegisterInstance<MessageTransportFor<Technology::Wifi>>(&transport);
                scene.RegisterInstance<MatchTransportFor<Technology::Wifi>>(&transport);
                break;
        }
    }

    // Runs code as this device's frame would.
    template <class F>
    decltype(auto) Do(F&& code) {
        // The scene stays active until the code has returned, and a reference returned by the code
        // is passed on as a reference.
        Scene::Activation active(scene);
        return code();
    }

    const std::string& Address() const { return transport.address; }
    // Gives an empty text while the match has no participant for this device.
    std::string MyId() { return match->MyParticipant() ? match->MyParticipant()->id : std::string(); }
    bool DialogShown(const char* name) { return tree.Require(std::string("MultiplayerUI/Canvas/") + name).ActiveSelf(); }
    std::string DialogText(const char* name) {
        return tree.Require(std::string("MultiplayerUI/Canvas/") + name + "/Dialog/Text").Require<UiText>().Text();
    }
    // A tag is the part of a report before its first semicolon: "a;b" gives "a". Without a
    // semicolon the search yields npos and the whole message is kept.
    std::vector<std::string> ReportTags() const {
        std::vector<std::string> tags;
        for (const auto& report : errors.reports) tags.push_back(report.message.substr(0, report.message.find(';')));
        return tags;
    }
    bool Reported(const std::string& tag) const {
        const auto tags = ReportTags();
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }

    Scene scene;
    RecordingErrors errors;
    UiTree tree;
    PipeTransport transport;
    RecordingScreens screens;
    // These point to components added to the scene in the constructor and are not deleted here.
    GameController* game = nullptr;
    MultiplayerCommunication* communication = nullptr;
    Multiplayer* match = nullptr;
};

inline void MatchNetwork::Attach(MatchDevice& device) {
    mDevices.push_back(&device);
    carrier.Attach(device.Address(), device.communication);
}

// The first device with the address wins, so devices in one network need distinct addresses.
inline MatchDevice* MatchNetwork::Find(const std::string& address) const {
    for (MatchDevice* device : mDevices)
        if (device->Address() == address) return device;
    return nullptr;
}

inline void PipeTransport::Close(const std::string& id) {
    Unlink(id);
    // The event runs later, when the caller's strings may be gone, so both addresses are captured
    // by value.
    const std::string self = address;
    MatchNetwork& network = mNetwork;
    mNetwork.Later([&network, self, id] {
        // Checked when the event runs, not when it is queued: if both sides close in the same
        // frame, each has already unlinked the other and neither gets a second report.
        if (MatchDevice* other = network.Find(id); other && other->transport.Linked(self)) {
            other->transport.Unlink(self);
            other->Do([&] { other->match->OnParticipantDisconnected(self); });
        }
    });
}

// The link is removed before the own match is told, so texts the match then sends to this id are
// dropped. The own match hears at once, the peer at the next Deliver.
inline void PipeTransport::OnPeerLeft(const std::string& id) {
    peersDeclaredGone.push_back(id);
    Close(id);
    mDevice.match->OnParticipantDisconnected(id);
}

inline void PipeTransport::LeaveMatch() {
    ++leaveCount;
    // Loops over a copy because Close erases from peers. Looping over the original would break the
    // iteration and leave Close with a reference to an erased string.
    for (const std::string& peer : std::vector<std::string>(peers)) Close(peer);
}

}  // namespace gsd::test
