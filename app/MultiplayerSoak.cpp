#include "app/MultiplayerSoak.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/GameScene.h"
#include "app/ObservedWifiP2p.h"
#include "core/GameController.h"
#include "multiplayer/Chat.h"
#include "multiplayer/ColorPicker.h"
#include "multiplayer/MatchHooks.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "platform/engine/Scene.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/wifip2p/SimulatedWifiNetwork.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiSelectables.h"
#include "shell/ErrorReporter.h"
#include "transport/wifip2p/WifiP2p.h"

namespace gsd {

namespace {

using Clock = std::chrono::steady_clock;
using State = MultiplayerMatch::State;

constexpr float FRAME_TIME = 0.1f;
// Groups of devices playing side by side, each on its own network.
constexpr int MAX_GROUPS = 50;
constexpr int CHAT_LINES_PER_DEVICE = 4;
constexpr int CHAT_LINE_INTERVAL_FRAMES = 3;
// Beyond these (game time: a tenth of a second each) a step is stuck and the session failed.
constexpr long long SETUP_FRAME_LIMIT = 3'000;
constexpr long long MATCH_FRAME_LIMIT = 40'000;
constexpr long long CHAT_FRAME_LIMIT = 20'000;
// A text still missing this long after its latest arrival time went down with a closed link.
constexpr std::chrono::milliseconds ARRIVAL_MARGIN{500};
// While the devices wait for the radio, frames only run when it has said something, or this often.
constexpr std::chrono::milliseconds RADIO_WAIT_FRAME{20};

std::uint64_t Mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    std::uint64_t z = seed + 0x9e3779b97f4a7c15u * (a + 1) + 0xbf58476d1ce4e5b9u * (b + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

class CountingErrors : public ErrorReporter {
public:
    int count = 0;
    std::string first;

    void Report(std::string_view script, std::string_view method, std::string_view message, bool) override {
        if (count++ == 0) first = std::string(script) + "." + std::string(method) + ": " + std::string(message);
    }
};

// Stands in the chat's slot for the dispatcher: notes every received line, then hands it on.
class ChatLineRecorder : public MatchChat {
public:
    explicit ChatLineRecorder(Chat& chat) : mChat(chat) {}
    std::vector<std::string> received;

    void SetPanelVisibility(bool visible) override { mChat.SetPanelVisibility(visible); }
    void AddMessage(const std::string& text) override {
        received.push_back(text);
        mChat.AddMessage(text);
    }
    void Clear() override { mChat.Clear(); }

private:
    Chat& mChat;
};

// One device: a scene with the multiplayer stack, its bridge on the simulated radio, and a bot.
class SoakDevice {
public:
    SoakDevice(SimulatedWifiNetwork& network, std::string name, std::uint64_t seed,
               const std::filesystem::path& sceneDir)
        : mName(std::move(name)) {
        const SimulatedWifiNetwork::DeviceId id = network.AddDevice(mName, mRadioRegistry);
        mAddress = network.DeviceAddress(id);
        mRegistry.Register(std::string(WifiP2pPlugin::CLASS_NAME), [this]() -> std::unique_ptr<Plugin> {
            PluginCreation<WifiP2pPlugin> radio = mRadioRegistry.Create<WifiP2pPlugin>(WifiP2pPlugin::CLASS_NAME);
            if (!radio.plugin) return nullptr;
            return std::make_unique<ObservedWifiP2p>(std::move(radio.plugin), mWatch);
        });

        Scene::Options options;
        options.seed = seed;
        mScene = std::make_unique<Scene>(std::move(options));
        Scene& scene = *mScene;
        scene.Log().SetEcho(false);
        scene.RegisterInstance<ErrorReporter>(&mErrors);
        Scene::Activation active(scene);
        UiTree& ui = scene.GetUi();
        for (const char* file : {"multiplayer.xml", "chat.xml"})
            if (const UiStatus loaded = LoadSceneFile(ui, sceneDir / file); !loaded)
                throw std::runtime_error("scene: " + loaded.Error());
        game = &scene.AddComponent<GameController>();
        scene.AddComponent<MultiplayerCommunication>();
        match = &scene.AddComponent<Multiplayer>(ui.Require("MultiplayerUI"), ui);
        chat = &scene.AddComponent<Chat>(ui.Require("ChatUI"), ui);
        chat->messageSprite = "icon_chat";
        chat->closeSprite = "icon_close";
        scene.AddComponent<MultiplayerColorPicker>(ui.Require("ChatUI"));
        wifi = &scene.AddComponent<WifiP2p>(mRegistry);
        player = &scene.AddComponent<AutoPlayer>();
        mRecorder.emplace(*chat);
        scene.RegisterInstance<MatchChat>(&*mRecorder);
        scene.Step(0.0f);  // starts the components
        wifi->Initialize();  // what the lobby does when it opens
        mWatch.ReleaseHeldCalls();
    }

    template <class Code>
    void Do(Code&& code) {
        Scene::Activation active(*mScene);
        code();
    }
    void Step() { mScene->Step(FRAME_TIME); }
    bool Idle() const { return mScene->Queue().Empty(); }

    const std::string& Name() const { return mName; }
    const std::string& Address() const { return mAddress; }
    const RadioWatch& Watch() const { return mWatch; }
    void ReleaseRadioCalls() { mWatch.ReleaseHeldCalls(); }
    const CountingErrors& Errors() const { return mErrors; }
    std::vector<std::string>& ReceivedLines() { return mRecorder->received; }
    void NewSession() {
        mWatch.sentThisSession.clear();
        mRecorder->received.clear();
    }

    GameController* game = nullptr;
    Multiplayer* match = nullptr;
    Chat* chat = nullptr;
    WifiP2p* wifi = nullptr;
    AutoPlayer* player = nullptr;

private:
    std::string mName;
    std::string mAddress;
    PluginRegistry mRadioRegistry;  // the network's own plugin, wrapped below
    PluginRegistry mRegistry;
    RadioWatch mWatch;
    CountingErrors mErrors;
    std::optional<ChatLineRecorder> mRecorder;
    std::unique_ptr<Scene> mScene;  // last: it goes first, while all the above still stand
};

// A host and its clients on their own network, playing their sessions one after another.
class SoakGroup {
public:
    SoakGroup(const MultiplayerSoakOptions& options, int group, int sessions, const std::filesystem::path& sceneDir)
        : mNetwork(NetworkConfig(options, group)),
          mArrivalLimit(std::chrono::milliseconds(options.delayMs + options.delayMs / 2) + ARRIVAL_MARGIN),
          mSessionsLeft(sessions) {
        const std::string suffix = "-" + std::to_string(group + 1);
        for (int device = 0; device <= options.clients; ++device) {
            const std::string name = (device == 0 ? "Host" : "Client" + std::to_string(device)) + suffix;
            mDevices.push_back(
                std::make_unique<SoakDevice>(mNetwork, name, Mix(options.seed, static_cast<std::uint64_t>(group),
                                                                  static_cast<std::uint64_t>(device)),
                                             sceneDir));
        }
    }

    bool Done() const { return mPhase == Phase::Done; }

    // Steps every device once, unless a text is still on its way or the devices wait for the radio
    // and it has said nothing yet. False when nothing was stepped.
    bool Advance() {
        if (Done() || !NetworkSettled()) return false;
        const bool radioSilent = std::all_of(mDevices.begin(), mDevices.end(), [](const auto& d) { return d->Idle(); });
        const Clock::time_point now = Clock::now();
        if (WaitsForRadio() && radioSilent && now - mLastFrame < RADIO_WAIT_FRAME) return false;
        mLastFrame = now;
        for (auto& device : mDevices) device->Step();
        ++mPhaseFrames;
        ++mMatchFrames;
        RunBots();
        // What any device sent in this frame goes on the air now, when none can see it this frame.
        for (auto& device : mDevices) device->ReleaseRadioCalls();
        return true;
    }

    void AddTo(MultiplayerSoakResult& result) const {
        result.matches += mResult.matches;
        result.completed += mResult.completed;
        result.consistent += mResult.consistent;
        result.maxFrames = std::max(result.maxFrames, mResult.maxFrames);
        result.chatSent += mResult.chatSent;
        result.chatDeliveredOk += mResult.chatDeliveredOk;
        for (const auto& device : mDevices) {
            result.repeats += static_cast<long long>(device->Watch().repeats);
            if (device->Errors().count > 0 && result.firstErrorReport.empty())
                result.firstErrorReport = device->Errors().first;
            result.errorReports += device->Errors().count;
        }
    }

private:
    enum class Phase { Initializing, Hosting, Searching, Joining, Playing, Chatting, Leaving, Done };

    static SimulatedWifiConfig NetworkConfig(const MultiplayerSoakOptions& options, int group) {
        SimulatedWifiConfig config;
        config.seed = Mix(options.seed, static_cast<std::uint64_t>(group), 0xfeed);
        config.lossProbability = options.loss;
        config.meanDelayMs = options.delayMs;
        config.jitterMs = options.delayMs / 2;
        config.keepOrder = true;
        return config;
    }

    SoakDevice& Host() { return *mDevices.front(); }
    std::vector<SoakDevice*> Clients() {
        std::vector<SoakDevice*> clients;
        for (std::size_t i = 1; i < mDevices.size(); ++i) clients.push_back(mDevices[i].get());
        return clients;
    }

    // Until every client has its connection to the host, only the radio can move things on.
    bool WaitsForRadio() {
        if (mPhase == Phase::Joining) return !AllConnected();
        return mPhase == Phase::Initializing || mPhase == Phase::Hosting || mPhase == Phase::Searching;
    }

    bool AllConnected() {
        const auto clients = Clients();
        return Host().match->ConnectedParticipantsCount() == static_cast<int>(clients.size()) &&
               std::all_of(clients.begin(), clients.end(),
                           [](const SoakDevice* client) { return client->match->state == State::MatchSetup; });
    }

    // Every text sent has arrived and been handed to its scene, or been lost.
    bool NetworkSettled() {
        const SimulatedWifiTraffic traffic = mNetwork.Traffic();
        std::uint64_t heard = 0;
        for (const auto& device : mDevices) heard += device->Watch().textsHeard.load();
        const auto signedCount = [](std::uint64_t value) { return static_cast<long long>(value); };
        long long onTheWay = signedCount(traffic.textsSent) - signedCount(traffic.textsLost) -
                             signedCount(traffic.textsDelivered) - mTextsGone;
        long long unheard = signedCount(traffic.textsDelivered) - signedCount(heard) - mTextsUnheard;
        // A text given up for gone that arrived after all.
        if (onTheWay < 0) mTextsGone += onTheWay, onTheWay = 0;
        if (unheard < 0) mTextsUnheard += unheard, unheard = 0;
        if (onTheWay == 0 && unheard == 0) {
            mWaitingSince.reset();
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (!mWaitingSince) mWaitingSince = now;
        if (now - *mWaitingSince < mArrivalLimit) return false;
        // Texts on a link that closed meanwhile never arrive.
        mTextsGone += onTheWay;
        mTextsUnheard += unheard;
        mWaitingSince.reset();
        return true;
    }

    void Enter(Phase phase) {
        mPhase = phase;
        mPhaseFrames = 0;
    }

    void StartSession() {
        if (mSessionsLeft == 0) return Enter(Phase::Done);
        --mSessionsLeft;
        for (auto& device : mDevices) device->NewSession();
        mReady.assign(mDevices.size(), false);
        mLinesSent.assign(mDevices.size(), 0);
        mChatOpened = false;
        if (Chatting())
            mResult.chatSent += static_cast<int>(mDevices.size()) * CHAT_LINES_PER_DEVICE;
        else
            ++mResult.matches;
        Enter(Phase::Hosting);
        Host().Do([&] { Host().wifi->CreateGroup(); });  // the lobby's host button
    }

    bool Chatting() const { return mDevices.size() > 2; }

    void Leave() {
        for (auto& device : mDevices) device->Do([&] { device->match->LeaveMatch(); });
        Enter(Phase::Leaving);
    }

    static bool Knows(const Multiplayer& match, const SoakDevice& other) {
        const auto& participants = match.Participants();
        return std::any_of(participants.begin(), participants.end(), [&](const MultiplayerParticipant& p) {
            return p.status == MultiplayerParticipant::Status::Connected && p.name == other.Name();
        });
    }

    // Everyone has everyone else by name, and the clients have their own ids from the host.
    bool AllMet() {
        for (auto& device : mDevices) {
            if (device->match->state != State::MatchSetup) return false;
            if (device.get() != &Host() && !device->match->MyIdChecked) return false;
            for (auto& other : mDevices)
                if (other != device && !Knows(*device->match, *other)) return false;
        }
        return true;
    }

    std::optional<int> FoundIndex(SoakDevice& client) {
        WifiP2p& wifi = *client.wifi;
        for (int i = 0; i < wifi.foundDevicesCount(); ++i)
            if (wifi.GetFoundDeviceAddress(i) == Host().Address()) return i;
        return std::nullopt;
    }

    void RunBots() {
        const long long limit = mPhase == Phase::Playing ? MATCH_FRAME_LIMIT
                                : mPhase == Phase::Chatting ? CHAT_FRAME_LIMIT
                                                            : SETUP_FRAME_LIMIT;
        if (mPhaseFrames > limit) {
            if (mPhase == Phase::Leaving || mPhase == Phase::Initializing) return Enter(Phase::Done);
            if (mPhase == Phase::Chatting) CountChatLines();
            return Leave();
        }
        switch (mPhase) {
            case Phase::Initializing:
                if (std::all_of(mDevices.begin(), mDevices.end(),
                                [](const auto& d) { return d->wifi->isEnabled() && !d->wifi->myAddress().empty(); }))
                    StartSession();
                return;
            case Phase::Hosting:
                if (Host().match->state != State::MatchSetup) return;
                Enter(Phase::Searching);
                for (SoakDevice* client : Clients()) client->Do([&] { client->wifi->DiscoverDevices(); });
                return;
            case Phase::Searching: {
                // The clients connect together, so the group is complete before the first one's
                // socket is up and the host sees its set of peers change only while nobody plays.
                std::vector<int> found;
                for (SoakDevice* client : Clients())
                    if (const std::optional<int> index = FoundIndex(*client)) found.push_back(*index);
                if (found.size() < Clients().size()) return;
                Enter(Phase::Joining);
                for (std::size_t i = 0; i < found.size(); ++i) {
                    SoakDevice& client = *Clients()[i];
                    client.Do([&] {
                        if (const std::optional<std::string> address = client.wifi->GetFoundDeviceAddress(found[i]))
                            client.wifi->Connect(*address);
                    });
                }
                return;
            }
            case Phase::Joining:
                if (!AllMet()) return;
                // The lobby's start button.
                Host().Do([&] {
                    Host().wifi->CancelDiscovery();
                    Host().wifi->StopAcceptingNewConnetionsOnHost();
                    Host().match->StartMatch();
                });
                mMatchFrames = 0;
                return Enter(Chatting() ? Phase::Chatting : Phase::Playing);
            case Phase::Playing: return Play();
            case Phase::Chatting: return Talk();
            case Phase::Leaving:
                if (std::all_of(mDevices.begin(), mDevices.end(),
                                [](const auto& d) { return d->match->state == State::StandBy; }))
                    StartSession();
                return;
            case Phase::Done: return;
        }
    }

    bool Broken() const {
        return std::any_of(mDevices.begin(), mDevices.end(), [](const auto& d) {
            return d->match->state == State::StandBy || d->match->state == State::LeavingMatch;
        });
    }

    // Each side places its fleet at random and presses play once its set-up screen is up; the
    // bots fire until the match ends.
    void Play() {
        if (Broken()) return Leave();
        for (std::size_t i = 0; i < mDevices.size(); ++i) {
            SoakDevice& device = *mDevices[i];
            if (mReady[i] || device.match->state != State::Connected) continue;
            mReady[i] = true;
            device.Do([&] {
                device.player->NewMatch();
                device.game->DeployRandomShipsPosition();
                device.match->SendShipsPlacement(device.game->ships);
                device.match->SetMyParticipantReadyToPlay();
            });
        }
        const GameController& host = *Host().game;
        const GameController& client = *Clients().front()->game;
        const auto ended = [](const GameController& game) { return game.gameState == GameController::GameState::Ended; };
        if (!ended(host) || !ended(client)) return;
        ++mResult.completed;
        if (host.mySquareState == client.opponentSquareState && host.opponentSquareState == client.mySquareState &&
            host.GameResult() != client.GameResult())
            ++mResult.consistent;
        mResult.maxFrames = std::max(mResult.maxFrames, mMatchFrames);
        Leave();
    }

    std::string LineText(std::size_t device, int line) const {
        return "line " + std::to_string(line + 1) + " from " + mDevices[device]->Name();
    }

    // Every device opens its chat window and sends its lines, typed into the field and sent with
    // the send button, one every few frames.
    void Talk() {
        if (Broken()) {
            CountChatLines();
            return Leave();
        }
        const bool allInSetup = std::all_of(mDevices.begin(), mDevices.end(),
                                            [](const auto& d) { return d->match->state == State::Connected; });
        if (!allInSetup) return;
        if (!mChatOpened) {
            mChatOpened = true;
            for (auto& device : mDevices)
                device->Do([&] { device->chat->panel.Require("ChatButton").Require<UiButton>().Press(); });
        }
        for (std::size_t i = 0; i < mDevices.size(); ++i) {
            SoakDevice& device = *mDevices[i];
            if (mLinesSent[i] >= CHAT_LINES_PER_DEVICE || mPhaseFrames % CHAT_LINE_INTERVAL_FRAMES != 0) continue;
            device.Do([&] {
                UiObject& window = device.chat->panel.Require("Panel");
                window.Require("Text").Require<UiInputField>().SetText(LineText(i, mLinesSent[i]));
                window.Require("SendButton").Require<UiButton>().Press();
            });
            ++mLinesSent[i];
        }
        const std::size_t expected = (mDevices.size() - 1) * CHAT_LINES_PER_DEVICE;
        const bool allArrived = std::all_of(mDevices.begin(), mDevices.end(),
                                            [&](const auto& d) { return d->ReceivedLines().size() >= expected; });
        const bool allSent = std::all_of(mLinesSent.begin(), mLinesSent.end(),
                                         [](int sent) { return sent == CHAT_LINES_PER_DEVICE; });
        if (!allSent || !allArrived) return;
        CountChatLines();
        Leave();
    }

    // A line counts when each other device got it exactly once, in its place among its sender's
    // lines.
    void CountChatLines() {
        for (std::size_t sender = 0; sender < mDevices.size(); ++sender) {
            const std::string prefix = "[" + mDevices[sender]->Name() + "]: ";
            for (int line = 0; line < CHAT_LINES_PER_DEVICE; ++line) {
                const std::string expected = prefix + LineText(sender, line);
                bool everywhere = true;
                for (std::size_t receiver = 0; receiver < mDevices.size(); ++receiver) {
                    if (receiver == sender) continue;
                    std::vector<std::string> fromSender;
                    for (const std::string& received : mDevices[receiver]->ReceivedLines())
                        if (received.starts_with(prefix)) fromSender.push_back(received);
                    const bool once = std::count(fromSender.begin(), fromSender.end(), expected) == 1;
                    const bool inPlace = static_cast<std::size_t>(line) < fromSender.size() &&
                                         fromSender[static_cast<std::size_t>(line)] == expected;
                    everywhere = everywhere && once && inPlace;
                }
                mResult.chatDeliveredOk += everywhere;
            }
        }
    }

    SimulatedWifiNetwork mNetwork;  // first: it outlives the devices on it
    std::vector<std::unique_ptr<SoakDevice>> mDevices;
    const Clock::duration mArrivalLimit;
    std::optional<Clock::time_point> mWaitingSince;
    Clock::time_point mLastFrame;
    long long mTextsGone = 0;
    long long mTextsUnheard = 0;

    int mSessionsLeft;
    Phase mPhase = Phase::Initializing;
    long long mPhaseFrames = 0;
    long long mMatchFrames = 0;
    std::vector<bool> mReady;
    std::vector<int> mLinesSent;
    bool mChatOpened = false;
    MultiplayerSoakResult mResult;
};

}  // namespace

MultiplayerSoakResult RunMultiplayerSoak(const MultiplayerSoakOptions& options) {
    if (options.sessions < 0) throw std::invalid_argument("the number of sessions must be 0 or more");
    if (options.clients != 1 && options.clients != 2) throw std::invalid_argument("the number of clients must be 1 or 2");
    if (!(options.loss >= 0.0 && options.loss <= 1.0)) throw std::invalid_argument("the loss must be from 0 to 1");
    if (options.delayMs < 0) throw std::invalid_argument("the delay must be 0 ms or more");

    const std::filesystem::path sceneDir = DefaultAssetRoot() / "scene";
    const int groups = std::min(options.sessions, MAX_GROUPS);
    std::vector<std::unique_ptr<SoakGroup>> running;
    for (int group = 0; group < groups; ++group) {
        const int sessions = options.sessions / groups + (group < options.sessions % groups ? 1 : 0);
        running.push_back(std::make_unique<SoakGroup>(options, group, sessions, sceneDir));
    }
    for (;;) {
        bool stepped = false;
        bool done = true;
        for (auto& group : running) {
            stepped = group->Advance() || stepped;
            done = done && group->Done();
        }
        if (done) break;
        if (!stepped) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    MultiplayerSoakResult result;
    for (const auto& group : running) group->AddTo(result);
    return result;
}

std::string FormatMultiplayerSoakLine(const MultiplayerSoakOptions& options, const MultiplayerSoakResult& r) {
    char line[256];
    if (options.clients == 2)
        std::snprintf(line, sizeof line, "chat: sent=%d delivered_ok=%d", r.chatSent, r.chatDeliveredOk);
    else
        std::snprintf(line, sizeof line, "mp: matches=%d completed=%d consistent=%d repeats=%lld max_frames=%lld",
                      r.matches, r.completed, r.consistent, r.repeats, r.maxFrames);
    return line;
}

int RunMultiplayerSoakCommand(const CommandLine& line) {
    MultiplayerSoakOptions options;
    options.sessions = line.simulateCount;
    options.clients = line.clients;
    options.loss = line.loss;
    options.delayMs = line.delayMs;
    options.seed = line.seed.value_or(1);
    const MultiplayerSoakResult result = RunMultiplayerSoak(options);
    std::puts(FormatMultiplayerSoakLine(options, result).c_str());
    if (result.errorReports > 0)
        std::fprintf(stderr, "gridstrikeduels: %d error reports, the first: %s\n", result.errorReports,
                     result.firstErrorReport.c_str());
    const bool clean = options.clients == 2 ? result.chatDeliveredOk == result.chatSent
                                            : result.completed == result.matches && result.consistent == result.completed;
    return clean ? 0 : 1;
}

}  // namespace gsd
