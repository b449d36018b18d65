#include "app/MultiplayerSoak.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/GameScene.h"
#include "app/ObservedBluetooth.h"
#include "app/ObservedGameServiceClient.h"
#include "app/ObservedWifiP2p.h"
#include "core/GameController.h"
#include "multiplayer/Chat.h"
#include "multiplayer/ColorPicker.h"
#include "multiplayer/GameMessageDispatcher.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/MultiplayerMessage.h"
#include "multiplayer/MultiplayerMessageProcessing.h"
#include "multiplayer/ReceivedMessage.h"
#include "platform/engine/Scene.h"
#include "platform/online/SimulatedGameService.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/bluetooth/SimulatedBluetoothNetwork.h"
#include "platform/plugins/wifip2p/SimulatedWifiNetwork.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiSelectables.h"
#include "shell/ErrorReporter.h"
#include "transport/bluetooth/Bluetooth.h"
#include "transport/online/OnlineGame.h"
#include "transport/wifip2p/WifiP2p.h"

namespace gsd {

namespace {

using State = MultiplayerMatch::State;
using Keys = MultiplayerMessage;

constexpr std::chrono::milliseconds FRAME{100};
constexpr float FRAME_TIME = static_cast<float>(FRAME.count()) / 1000.0f;
// Groups of devices playing side by side, each on its own network.
constexpr int MAX_GROUPS = 50;
constexpr int CHAT_LINES_PER_DEVICE = 4;
// Once its match is under way each device sends a line this often, the devices a frame apart.
constexpr long long CHAT_LINE_INTERVAL_FRAMES = 40;

// The stall limit: a session that works waits that long for progress with at most this probability.
constexpr double STALL_CUT_PROBABILITY = 1e-9;
// A text may wait at its receiver behind this many others per device of the group, one a frame.
constexpr int QUEUE_FRAMES_PER_DEVICE = 2;
// The longest the game keeps quiet by itself: the pauses of a turn, the radio forming a group.
constexpr double QUIET_SECONDS = 2.0 * MultiplayerCommunication::MESSAGE_TIMEOUT;

std::uint64_t Mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    std::uint64_t z = seed + 0x9e3779b97f4a7c15u * (a + 1) + 0xbf58476d1ce4e5b9u * (b + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// Counts the error reports by kind: script, method and the tag before any details.
class CountingErrors : public ErrorReporter {
public:
    std::map<std::string, int> byKind;

    void Report(std::string_view script, std::string_view method, std::string_view message, bool) override {
        const std::string_view tag = message.substr(0, message.find(';'));
        ++byKind[std::string(script) + "." + std::string(method) + ": " + std::string(tag)];
    }
};

// Stands in the dispatcher's slot: notes every text the delivery layer hands on, with its author,
// then lets the game's dispatcher act on it.
class DispatchRecorder : public GameMessageDispatcher {
public:
    struct Dispatched {
        std::string author;
        int type;
        std::string text;
    };

    explicit DispatchRecorder(const Scene& scene) : mScene(scene) {}

    std::vector<Dispatched> dispatched;

    void ProcessMessage(const std::string& message) override {
        const auto* communication = mScene.Find<MultiplayerCommunication>();
        const MessageReading reading = ReceivedMessage::Read(message, false);
        dispatched.push_back({communication ? communication->DispatchedAuthor().value_or("") : "",
                              reading.message ? reading.message->Type() : -1, message});
        MultiplayerMessageProcessing::Instance().ProcessMessage(message);
    }

private:
    const Scene& mScene;
};

// The simulated network of one group, of the transport asked for, on the soak's clock.
class SoakNetwork {
public:
    SoakNetwork(const MultiplayerSoakOptions& options, std::uint64_t seed) {
        if (options.transport == MultiplayerSoakTransport::Online) {
            SimulatedGameServiceConfig config;
            config.steppedClock = true;
            config.seed = seed;
            config.meanMessageDelayMs = options.delayMs;
            config.messageJitterMs = options.delayMs / 2;
            mOnline.emplace(config);
        } else if (options.transport == MultiplayerSoakTransport::Bluetooth) {
            SimulatedBluetoothConfig config;
            SetFaults(config, options, seed);
            mBluetooth.emplace(config);
        } else {
            SimulatedWifiConfig config;
            SetFaults(config, options, seed);
            config.steppedClock = true;
            mWifi.emplace(config);
        }
    }

    bool IsBluetooth() const { return mBluetooth.has_value(); }
    bool IsOnline() const { return mOnline.has_value(); }

    // Adds a device whose radio `registry` makes, and returns its address (online: its player id,
    // with an account of that name stored on the device).
    std::string AddDevice(const std::string& name, PluginRegistry& registry) {
        if (mOnline) {
            const SimulatedGameService::DeviceId device = mOnline->AddDevice(registry);
            const std::string password = "soak-" + name;
            const std::string playerId = mOnline->RegisterAccount(name, password);
            mOnline->StoreAccount(device, {SimulatedGameServiceConfig{}.domain, name, password});
            return playerId;
        }
        if (mBluetooth) return mBluetooth->DeviceAddress(mBluetooth->AddDevice(name, registry));
        return mWifi->DeviceAddress(mWifi->AddDevice(name, registry));
    }

    void AdvanceTime(std::chrono::microseconds step) {
        if (mOnline)
            mOnline->AdvanceTime(step);
        else if (mBluetooth)
            mBluetooth->AdvanceTime(step);
        else
            mWifi->AdvanceTime(step);
    }

private:
    static void SetFaults(LinkFaults& faults, const MultiplayerSoakOptions& options, std::uint64_t seed) {
        faults.seed = seed;
        faults.lossProbability = options.loss;
        faults.duplicateProbability = options.duplicate;
        faults.meanDelayMs = options.delayMs;
        faults.jitterMs = options.delayMs / 2;
        faults.keepOrder = true;
    }

    std::optional<SimulatedWifiNetwork> mWifi;
    std::optional<SimulatedBluetoothNetwork> mBluetooth;
    std::optional<SimulatedGameService> mOnline;
};

// The radio a device's bridge makes: the network's plugin, watched.
template <class Observed, class Radio>
void RegisterObserved(PluginRegistry& registry, PluginRegistry& radios, RadioWatch& watch) {
    registry.Register(std::string(Radio::CLASS_NAME), [&radios, &watch]() -> std::unique_ptr<Plugin> {
        PluginCreation<Radio> radio = radios.Create<Radio>(Radio::CLASS_NAME);
        if (!radio.plugin) return nullptr;
        return std::make_unique<Observed>(std::move(radio.plugin), watch);
    });
}

// One device: a scene with the multiplayer stack, its bridge on the simulated radio, and a bot.
class SoakDevice {
public:
    SoakDevice(SoakNetwork& network, std::string name, std::uint64_t seed, const std::filesystem::path& sceneDir)
        : mName(std::move(name)) {
        mAddress = network.AddDevice(mName, mRadioRegistry);
        if (network.IsOnline())
            RegisterObserved<ObservedGameServiceClient, GameServiceClient>(mRegistry, mRadioRegistry, mWatch);
        else if (network.IsBluetooth())
            RegisterObserved<ObservedBluetooth, BluetoothPlugin>(mRegistry, mRadioRegistry, mWatch);
        else
            RegisterObserved<ObservedWifiP2p, WifiP2pPlugin>(mRegistry, mRadioRegistry, mWatch);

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
        if (network.IsOnline())
            online = &scene.AddComponent<OnlineGame>(mRegistry);
        else if (network.IsBluetooth())
            bluetooth = &scene.AddComponent<Bluetooth>(mRegistry);
        else
            wifi = &scene.AddComponent<WifiP2p>(mRegistry);
        player = &scene.AddComponent<AutoPlayer>();
        mRecorder.emplace(scene);
        scene.RegisterInstance<GameMessageDispatcher>(&*mRecorder);
        scene.Step(0.0f);  // starts the components
        if (online)
            online->Authenticate(true);  // the stored account, as at start
        else
            OnBridge([](auto& bridge) { bridge.Initialize(); });  // what the lobby does when it opens
    }

    bool IsOnline() const { return online != nullptr; }

    // What a player does in the lobby, on the device's bridge.
    bool RadioReady() {
        if (online) return online->Authenticated();
        return OnBridge([](auto& bridge) { return bridge.isEnabled() && !bridge.myAddress().empty(); });
    }
    // Over Bluetooth the host becomes visible, and the bridge hosts once it is.
    void HostGame() {
        Do([&] {
            if (online)
                online->QuickGame();
            else if (bluetooth)
                bluetooth->RequestDiscoverable();
            else
                wifi->CreateGroup();
        });
    }
    // Online, the quick game pairs the players instead.
    void Search() {
        Do([&] {
            if (online)
                online->QuickGame();
            else
                OnBridge([](auto& bridge) { bridge.DiscoverDevices(); });
        });
    }
    std::optional<int> FoundIndex(const std::string& address) {
        return OnBridge([&](auto& bridge) -> std::optional<int> {
            for (int i = 0; i < bridge.foundDevicesCount(); ++i)
                if (bridge.GetFoundDeviceAddress(i) == address) return i;
            return std::nullopt;
        });
    }
    void Join(int found) {
        Do([&] {
            const std::optional<std::string> address =
                OnBridge([&](auto& bridge) { return bridge.GetFoundDeviceAddress(found); });
            if (!address) return;
            if (bluetooth)
                bluetooth->StartClient(*address);
            else
                wifi->Connect(*address);
        });
    }
    // The lobby's start button.
    void StartMatchAsHost() {
        Do([&] {
            OnBridge([](auto& bridge) {
                bridge.CancelDiscovery();
                bridge.StopAcceptingNewConnetionsOnHost();
            });
            match->StartMatch();
        });
    }

    template <class Code>
    void Do(Code&& code) {
        Scene::Activation active(*mScene);
        code();
    }
    void Step() { mScene->Step(FRAME_TIME); }

    const std::string& Name() const { return mName; }
    const std::string& Address() const { return mAddress; }
    const RadioWatch& Watch() const { return mWatch; }
    const CountingErrors& Errors() const { return mErrors; }
    void NewSession() {
        mWatch.NewSession();
        mRecorder->dispatched.clear();
    }

    // The chat lines received, in order.
    std::vector<std::string> ChatLines() const {
        std::vector<std::string> lines;
        for (const auto& text : mRecorder->dispatched) {
            if (text.type != Keys::TYPE_CHAT_MESSAGE) continue;
            const MessageReading reading = ReceivedMessage::Read(text.text, false);
            if (reading.message) lines.emplace_back(reading.message->First(Keys::CHAT_MESSAGE).value_or(""));
        }
        return lines;
    }

    // The shot texts received, in order; only those of that author when one is named.
    std::vector<std::string> Shots(const std::optional<std::string>& author = std::nullopt) const {
        std::vector<std::string> shots;
        for (const auto& text : mRecorder->dispatched)
            if (text.type == Keys::TYPE_SHOT_ON_POSITION && (!author || text.author == *author))
                shots.push_back(text.text);
        return shots;
    }

    std::string MyId() const {
        const MultiplayerParticipant* me = match->MyParticipant();
        return me ? me->id : std::string();
    }

    GameController* game = nullptr;
    Multiplayer* match = nullptr;
    Chat* chat = nullptr;
    AutoPlayer* player = nullptr;

private:
    template <class Action>
    std::invoke_result_t<Action, WifiP2p&> OnBridge(Action action) {
        return bluetooth ? action(*bluetooth) : action(*wifi);
    }

    WifiP2p* wifi = nullptr;  // one of the three bridges
    Bluetooth* bluetooth = nullptr;
    OnlineGame* online = nullptr;
    std::string mName;
    std::string mAddress;
    PluginRegistry mRadioRegistry;  // the network's own plugin, wrapped below
    PluginRegistry mRegistry;
    RadioWatch mWatch;
    CountingErrors mErrors;
    std::optional<DispatchRecorder> mRecorder;
    std::unique_ptr<Scene> mScene;  // last: it goes first, while all the above still stand
};

// A host and its clients on their own network, playing their sessions one after another: the host
// and the first client play, a second client watches, and everyone chats.
class SoakGroup {
public:
    SoakGroup(const MultiplayerSoakOptions& options, int group, int sessions, const std::filesystem::path& sceneDir)
        : mNetwork(options, Mix(options.seed, static_cast<std::uint64_t>(group), 0xfeed)),
          mStallFrames(StallFrames(options)),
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

    // One frame: the network's time moves on by the frame time and what arrived meanwhile is handed
    // to the devices, then every device steps and the bots act.
    void Advance() {
        if (Done()) return;
        mNetwork.AdvanceTime(FRAME);
        for (auto& device : mDevices) device->Step();
        ++mFrame;
        ++mMatchFrames;
        NoteProgress();
        RunBots();
    }

    void AddTo(MultiplayerSoakResult& result) const {
        result.completed += mResult.completed;
        result.consistent += mResult.consistent;
        result.cut += mResult.cut;
        result.maxFrames = std::max(result.maxFrames, mResult.maxFrames);
        result.longestStallSeconds = std::max(result.longestStallSeconds, mResult.longestStallSeconds);
        result.chatSent += mResult.chatSent;
        result.chatDeliveredOk += mResult.chatDeliveredOk;
        for (const auto& device : mDevices) {
            result.repeats += static_cast<long long>(device->Watch().Repeats());
            for (const auto& [kind, count] : device->Errors().byKind) result.errorReports[kind] += count;
        }
    }

private:
    enum class Phase { Initializing, Hosting, Searching, Joining, Playing, Leaving, Done };

    // Near a loss of 1 the limit outgrows any run; it stays a number of frames.
    static long long StallFrames(const MultiplayerSoakOptions& options) {
        return static_cast<long long>(std::min(std::ceil(MultiplayerSoakStallLimit(options) / FRAME_TIME), 1e18));
    }

    SoakDevice& Host() { return *mDevices.front(); }
    std::vector<SoakDevice*> Clients() {
        std::vector<SoakDevice*> clients;
        for (std::size_t i = 1; i < mDevices.size(); ++i) clients.push_back(mDevices[i].get());
        return clients;
    }
    // The host plays the first client; a second client watches.
    static constexpr std::size_t PLAYERS = 2;
    SoakDevice* Watcher() { return mDevices.size() > PLAYERS ? mDevices[PLAYERS].get() : nullptr; }

    // Progress: some device heard a text it had not heard before in this session, or the session
    // moved on to its next step.
    void NoteProgress() {
        std::uint64_t heard = 0;
        for (const auto& device : mDevices) heard += device->Watch().NewTextsHeard();
        if (heard == mTextsHeard) return;
        mTextsHeard = heard;
        Progressed();
    }
    void Progressed() {
        mResult.longestStallSeconds =
            std::max(mResult.longestStallSeconds, static_cast<double>(mFrame - mProgressFrame) * FRAME_TIME);
        mProgressFrame = mFrame;
    }
    bool Stalled() const { return mFrame - mProgressFrame > mStallFrames; }

    void Enter(Phase phase) {
        mPhase = phase;
        mPhaseFrames = 0;
        Progressed();
    }

    void StartSession() {
        if (mSessionsLeft == 0) return Enter(Phase::Done);
        --mSessionsLeft;
        for (auto& device : mDevices) device->NewSession();
        mReady.assign(mDevices.size(), false);
        mLinesSent.assign(mDevices.size(), 0);
        mResult.chatSent += static_cast<int>(mDevices.size()) * CHAT_LINES_PER_DEVICE;
        Enter(Phase::Hosting);
        Host().HostGame();  // the lobby's host button
    }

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

    bool AllConnected() const {
        return std::all_of(mDevices.begin(), mDevices.end(),
                           [](const auto& d) { return d->match->state == State::Connected; });
    }

    void RunBots() {
        ++mPhaseFrames;
        if (Stalled()) {
            // Nothing to leave: the devices cannot get ready for a session, or out of one.
            if (mPhase == Phase::Leaving || mPhase == Phase::Initializing) return Enter(Phase::Done);
            ++mResult.cut;
            if (mPhase == Phase::Playing) CountChatLines();
            return Leave();
        }
        switch (mPhase) {
            case Phase::Initializing:
                if (std::all_of(mDevices.begin(), mDevices.end(), [](const auto& d) { return d->RadioReady(); }))
                    StartSession();
                return;
            case Phase::Hosting:
                if (Host().match->state != State::MatchSetup) return;
                Enter(Phase::Searching);
                for (SoakDevice* client : Clients()) client->Search();
                // The room starts the match by itself once both are in.
                if (Host().IsOnline()) Enter(Phase::Joining);
                return;
            case Phase::Searching: {
                // The clients connect together, so the group is complete before the first one's
                // socket is up and the host sees its set of peers change only while nobody plays.
                std::vector<int> found;
                for (SoakDevice* client : Clients())
                    if (const std::optional<int> index = client->FoundIndex(Host().Address())) found.push_back(*index);
                if (found.size() < Clients().size()) return;
                Enter(Phase::Joining);
                for (std::size_t i = 0; i < found.size(); ++i) Clients()[i]->Join(found[i]);
                return;
            }
            case Phase::Joining:
                if (Host().IsOnline()) {
                    if (!AllConnected()) return;
                    mMatchFrames = 0;
                    return Enter(Phase::Playing);
                }
                if (!AllMet()) return;
                Host().StartMatchAsHost();
                mMatchFrames = 0;
                return Enter(Phase::Playing);
            case Phase::Playing: return Play();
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

    static bool Ended(const SoakDevice& device) {
        return device.game->gameState == GameController::GameState::Ended;
    }

    // The players place their fleets at random and press play once their set-up screens are up, and
    // their bots fire until the match ends; meanwhile everybody chats.
    void Play() {
        if (Broken()) {
            CountChatLines();
            return Leave();
        }
        for (std::size_t i = 0; i < PLAYERS; ++i) {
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
        Talk();
        if (!SessionOver()) return;
        ++mResult.completed;
        const bool chatOk = CountChatLines() == static_cast<int>(mDevices.size()) * CHAT_LINES_PER_DEVICE;
        if (PlayersAgree() && WatcherSawEveryShot() && chatOk) ++mResult.consistent;
        mResult.maxFrames = std::max(mResult.maxFrames, mMatchFrames);
        Leave();
    }

    std::string LineText(std::size_t device, int line) const {
        return "line " + std::to_string(line + 1) + " from " + mDevices[device]->Name();
    }
    std::size_t ExpectedLines() const { return (mDevices.size() - 1) * CHAT_LINES_PER_DEVICE; }

    // A device opens its chat window, types its next line, sends it with the send button and closes
    // the window again.
    void Talk() {
        for (std::size_t i = 0; i < mDevices.size(); ++i) {
            SoakDevice& device = *mDevices[i];
            const long long due = (mLinesSent[i] + 1) * CHAT_LINE_INTERVAL_FRAMES + static_cast<long long>(i);
            if (mLinesSent[i] >= CHAT_LINES_PER_DEVICE || mPhaseFrames < due ||
                device.match->state != State::Connected)
                continue;
            device.Do([&] {
                UiButton& open = device.chat->panel.Require("ChatButton").Require<UiButton>();
                open.Press();
                UiObject& window = device.chat->panel.Require("Panel");
                window.Require("Text").Require<UiInputField>().SetText(LineText(i, mLinesSent[i]));
                window.Require("SendButton").Require<UiButton>().Press();
                open.Press();
            });
            ++mLinesSent[i];
        }
    }

    // Both players see the end of the match, every line has been sent and reached the others, and a
    // watcher has as many shots of each player as that player's opponent.
    bool SessionOver() {
        if (!Ended(*mDevices[0]) || !Ended(*mDevices[1])) return false;
        if (std::any_of(mLinesSent.begin(), mLinesSent.end(), [](int sent) { return sent < CHAT_LINES_PER_DEVICE; }))
            return false;
        if (std::any_of(mDevices.begin(), mDevices.end(),
                        [&](const auto& d) { return d->ChatLines().size() < ExpectedLines(); }))
            return false;
        const SoakDevice* watcher = Watcher();
        if (!watcher) return true;
        for (std::size_t shooter = 0; shooter < PLAYERS; ++shooter)
            if (watcher->Shots(mDevices[shooter]->MyId()).size() < mDevices[1 - shooter]->Shots().size()) return false;
        return true;
    }

    bool PlayersAgree() {
        const GameController& host = *mDevices[0]->game;
        const GameController& client = *mDevices[1]->game;
        return host.mySquareState == client.opponentSquareState && host.opponentSquareState == client.mySquareState &&
               host.GameResult() != client.GameResult();
    }

    // The watcher got each player's shots exactly as that player's opponent did: once each, in order.
    bool WatcherSawEveryShot() {
        const SoakDevice* watcher = Watcher();
        if (!watcher) return true;
        for (std::size_t shooter = 0; shooter < PLAYERS; ++shooter)
            if (watcher->Shots(mDevices[shooter]->MyId()) != mDevices[1 - shooter]->Shots()) return false;
        return true;
    }

    // A line counts when each other device got it exactly once, in its place among its sender's
    // lines. Returns how many of this session's lines count.
    int CountChatLines() {
        int ok = 0;
        for (std::size_t sender = 0; sender < mDevices.size(); ++sender) {
            const std::string prefix = "[" + mDevices[sender]->Name() + "]: ";
            for (int line = 0; line < CHAT_LINES_PER_DEVICE; ++line) {
                const std::string expected = prefix + LineText(sender, line);
                bool everywhere = true;
                for (std::size_t receiver = 0; receiver < mDevices.size(); ++receiver) {
                    if (receiver == sender) continue;
                    std::vector<std::string> fromSender;
                    for (const std::string& received : mDevices[receiver]->ChatLines())
                        if (received.starts_with(prefix)) fromSender.push_back(received);
                    const bool once = std::count(fromSender.begin(), fromSender.end(), expected) == 1;
                    const bool inPlace = static_cast<std::size_t>(line) < fromSender.size() &&
                                         fromSender[static_cast<std::size_t>(line)] == expected;
                    everywhere = everywhere && once && inPlace;
                }
                ok += everywhere;
            }
        }
        mResult.chatDeliveredOk += ok;
        return ok;
    }

    SoakNetwork mNetwork;  // first: it outlives the devices on it
    std::vector<std::unique_ptr<SoakDevice>> mDevices;
    const long long mStallFrames;

    int mSessionsLeft;
    Phase mPhase = Phase::Initializing;
    long long mFrame = 0;
    long long mPhaseFrames = 0;
    long long mMatchFrames = 0;
    long long mProgressFrame = 0;
    std::uint64_t mTextsHeard = 0;
    std::vector<bool> mReady;
    std::vector<int> mLinesSent;
    MultiplayerSoakResult mResult;
};

}  // namespace

double MultiplayerSoakStallLimit(const MultiplayerSoakOptions& options) {
    // One round: a text waits its time-out while it and the confirmations cross their hops (to the
    // host and back; with a second client, from the host to it and back as well), each hop taking
    // the longest delay and the texts queued before it at its receiver.
    const int hops = options.clients == 1 ? 2 : 4;
    const int devices = options.clients + 1;
    const double longestDelay = (options.delayMs + options.delayMs / 2) / 1000.0;
    const double hopSeconds = longestDelay + QUEUE_FRAMES_PER_DEVICE * devices * double{FRAME_TIME};
    const double round = MultiplayerCommunication::MESSAGE_TIMEOUT + hops * hopSeconds;
    // A round brings something new when every hop keeps its text; rounds fail independently. When
    // nothing can get through, no number of rounds helps.
    const double through = std::pow(1.0 - options.loss, hops);
    const double rounds = through <= 0.0 || through >= 1.0
                              ? 1.0
                              : std::ceil(std::log(STALL_CUT_PROBABILITY) / std::log1p(-through));
    return rounds * round + QUIET_SECONDS;
}

MultiplayerSoakResult RunMultiplayerSoak(const MultiplayerSoakOptions& options) {
    if (options.sessions < 0) throw std::invalid_argument("the number of sessions must be 0 or more");
    if (options.clients != 1 && options.clients != 2)
        throw std::invalid_argument("the number of clients must be 1 or 2");
    if (!(options.loss >= 0.0 && options.loss <= 1.0)) throw std::invalid_argument("the loss must be from 0 to 1");
    if (!(options.duplicate >= 0.0 && options.duplicate <= 1.0))
        throw std::invalid_argument("the duplication must be from 0 to 1");
    if (options.delayMs < 0) throw std::invalid_argument("the delay must be 0 ms or more");
    if (options.transport == MultiplayerSoakTransport::Online) {
        if (options.clients != 1) throw std::invalid_argument("online rooms are for two: one client");
        if (options.loss > 0.0 || options.duplicate > 0.0)
            throw std::invalid_argument("the online service neither loses nor duplicates texts");
    }

    const std::filesystem::path sceneDir = DefaultAssetRoot() / "scene";
    const int groups = std::min(options.sessions, MAX_GROUPS);
    std::vector<std::unique_ptr<SoakGroup>> running;
    for (int group = 0; group < groups; ++group) {
        const int sessions = options.sessions / groups + (group < options.sessions % groups ? 1 : 0);
        running.push_back(std::make_unique<SoakGroup>(options, group, sessions, sceneDir));
    }
    while (std::any_of(running.begin(), running.end(), [](const auto& group) { return !group->Done(); }))
        for (auto& group : running) group->Advance();
    MultiplayerSoakResult result;
    result.matches = options.sessions;
    for (const auto& group : running) group->AddTo(result);
    return result;
}

std::string FormatMultiplayerSoakLine(const MultiplayerSoakOptions& options, const MultiplayerSoakResult& r) {
    char line[320];
    std::snprintf(line, sizeof line,
                  "mp: matches=%d completed=%d consistent=%d cut=%d repeats=%lld max_frames=%lld "
                  "longest_stall_s=%.1f stall_limit_s=%.1f\nchat: sent=%d delivered_ok=%d",
                  r.matches, r.completed, r.consistent, r.cut, r.repeats, r.maxFrames, r.longestStallSeconds,
                  MultiplayerSoakStallLimit(options), r.chatSent, r.chatDeliveredOk);
    return line;
}

int RunMultiplayerSoakCommand(const CommandLine& line) {
    MultiplayerSoakOptions options;
    options.sessions = line.simulateCount;
    options.clients = line.clients;
    options.loss = line.loss;
    options.delayMs = line.delayMs;
    options.duplicate = line.duplicate;
    options.seed = line.seed.value_or(1);
    options.transport = line.transport;
    const MultiplayerSoakResult result = RunMultiplayerSoak(options);
    std::puts(FormatMultiplayerSoakLine(options, result).c_str());
    std::fflush(stdout);
    for (const auto& [kind, count] : result.errorReports)
        std::fprintf(stderr, "gridstrikeduels: %d error reports %s\n", count, kind.c_str());
    const bool clean = result.completed == result.matches && result.consistent == result.completed;
    return clean ? 0 : 1;
}

}  // namespace gsd
