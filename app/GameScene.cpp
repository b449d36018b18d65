/*
 * Builds one running game in the order its parts depend on each other: settings, preference store
 * and plugin classes, then the scene with its UI tree, then the components. Components get their
 * UI root, pictures and setting values from here, as constructor arguments or as fields set right
 * after they are added. The pictures and the plugin registry belong to GameScene and outlive the
 * scene that uses them. Settings, a store or a scene file that cannot be read end the constructor
 * with an exception.
 */
#include "app/GameScene.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "board_ui/BoardRenderer.h"
#include "board_ui/CameraController.h"
#include "board_ui/FinishedScreen.h"
#include "board_ui/FireworkSpawner.h"
#include "board_ui/GameSetupUI.h"
#include "board_ui/GameUI.h"
#include "board_ui/MultiplayerGameSetupUI.h"
#include "core/GameController.h"
#include "lobby/bluetooth/BluetoothUI.h"
#include "lobby/online/OnlineGameInvitationUI.h"
#include "lobby/online/OnlineGameUI.h"
#include "lobby/wifip2p/WifiP2pUI.h"
#include "multiplayer/Chat.h"
#include "multiplayer/ColorPicker.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "platform/assets/PixelPicture.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Debug.h"
#include "platform/online/xmpp/XmppGameServiceFactory.h"
#include "platform/plugins/bluetooth/BluezBluetoothFactory.h"
#include "platform/plugins/wifip2p/LanWifiP2pFactory.h"
#include "platform/prefs/DataDirectory.h"
#include "platform/settings/BuildSettings.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "services/Analytics.h"
#include "shell/AchievementsUI.h"
#include "shell/ColorPicker.h"
#include "services/Achievements.h"
#include "services/Ads.h"
#include "services/GameServiceFront.h"
#include "services/Leaderboard.h"
#include "services/ads/HousePromotions.h"
#include "shell/EventHandler.h"
#include "shell/FeedbackUI.h"
#include "shell/GameManager.h"
#include "shell/GameVariantUI.h"
#include "shell/InfoUI.h"
#include "shell/LeaderboardUI.h"
#include "shell/MainMenuUI.h"
#include "shell/NoInternetConnectionUI.h"
#include "shell/QuitGameUI.h"
#include "shell/QuitToMainMenuUI.h"
#include "shell/SettingsUI.h"
#include "shell/StatisticsUI.h"
#include "shell/Toast.h"
#include "shell/UIController.h"
#include "transport/bluetooth/Bluetooth.h"
#include "transport/online/OnlineGame.h"
#include "transport/wifip2p/WifiP2p.h"

namespace gsd {

namespace {

// A SettingsError from loading the file or from reading its values becomes a std::runtime_error
// whose text starts with "settings: ".
BuildSettings ReadSettings(const std::filesystem::path& file) {
    try {
        return BuildSettings::Read(Settings::Load(file));
    } catch (const SettingsError& e) {
        throw std::runtime_error(std::string("settings: ") + e.what());
    }
}

// The game's canvas first: the match's dialogs and the chat of the other files draw over it.
UiStatus LoadGameScene(UiTree& tree, const std::filesystem::path& folder) {
    const std::filesystem::path canvas = folder / "ui.xml";
    if (UiStatus loaded = LoadSceneFile(tree, canvas); !loaded) return loaded;
    std::error_code error;
    std::vector<std::filesystem::path> overlays;
    // The error_code forms report a failed open or step through error instead of throwing, and the
    // loop then ends early. The check after it is what keeps a half-read folder from passing as a
    // scene with fewer overlays.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".xml" && it->path() != canvas)
            overlays.push_back(it->path());
    if (error) return UiStatus::Failure(folder.string() + ": cannot list the scene folder: " + error.message());
    // The file system lists files in no particular order; sorting gives the same load order, and
    // so the same drawing order, on each machine. For example, chat.xml is loaded before
    // multiplayer.xml.
    std::sort(overlays.begin(), overlays.end());
    for (const std::filesystem::path& file : overlays)
        if (UiStatus loaded = LoadSceneFile(tree, file); !loaded) return loaded;
    return UiStatus::Ok();
}

Analytics::Options AnalyticsOptions(const BuildSettings& settings, const std::filesystem::path& dataDirectory) {
    return {settings.analyticsEndpoint, settings.analyticsSiteId, dataDirectory / Analytics::QUEUE_FILE_NAME,
            settings.webRequestTimeLimitSeconds};
}

// Index 0 is the normal theme and index 1 the white one: "ship5_h" becomes "ship5_h_normal" and
// "ship5_h_white". The array holds pointers to the library's textures, so the library has to
// outlive its users.
TextureArray Themed(TextureLibrary& textures, const std::string& name) {
    return {&textures.Require(name + "_normal"), &textures.Require(name + "_white")};
}

}  // namespace

// mAssetRoot is declared before mTextures, so it is set by the time the pictures folder is derived
// from it. A throw from a step of the body leaves no GameScene behind.
GameScene::GameScene(Options options) : mAssetRoot(options.assetRoot), mTextures(mAssetRoot / "pictures") {
    const BuildSettings settings = ReadSettings(mAssetRoot / "settings.conf");
    const DataDirectorySources dataSources = DataDirectorySources::FromEnvironment(options.dataDir);
    SqliteStore::Opening opening = OpenPreferenceStore(dataSources);
    if (!opening.store) throw std::runtime_error(opening.error);
    // Taken before opening.store is moved into the scene's options, because the failure handler is
    // set on the store once the scene exists.
    SqliteStore& store = *opening.store;
    // Registered ahead of AddComponents, which hands mPlugins to the Bluetooth, WifiP2p and
    // OnlineGame components.
    RegisterLanWifiP2p(mPlugins, settings, ResolveDataDirectory(dataSources).path);
    RegisterBluezBluetooth(mPlugins, settings);
    RegisterXmppGameService(mPlugins, settings, ResolveDataDirectory(dataSources).path);

    Scene::Options sceneOptions;
    sceneOptions.seed = options.seed;
    sceneOptions.store = std::move(opening.store);
    sceneOptions.audio = std::move(options.audio);
    sceneOptions.urlOpener = std::move(options.urlOpener);
    sceneOptions.clipboard = std::move(options.clipboard);
    sceneOptions.screen.width = options.width;
    sceneOptions.screen.height = options.height;
    mScene = std::make_unique<Scene>(std::move(sceneOptions));
    // The handler below keeps this plain pointer, not mScene; it can be set only now because it
    // writes to the scene's log.
    Scene* scene = mScene.get();
    // A write the store could not make becomes an error report like any other failure.
    store.SetFailureHandler([scene](const std::string& message) { scene->Log().Write(LogType::Error, message); });

    // Stays in force to the end of the constructor, so loading the UI and adding the components
    // both run with this scene active.
    Scene::Activation active(*mScene);
    if (const UiStatus loaded = LoadGameScene(mScene->GetUi(), mAssetRoot / "scene"); !loaded)
        throw std::runtime_error("scene: " + loaded.Error());
    // An object the components look up but the scene files lack surfaces here as UiMissingObject;
    // the message gets a prefix and the exception the type the header promises.
    try {
        AddComponents(settings);
        mScene->AddComponent<Analytics>(AnalyticsOptions(settings, ResolveDataDirectory(dataSources).path));
        AddAds(settings, ResolveDataDirectory(dataSources).path);
    } catch (const UiMissingObject& e) {
        throw std::runtime_error(std::string("broken scene: ") + e.what());
    }
}

// Members are destroyed in reverse order of declaration: the scene first, then the plugin
// registry, then the textures its components point to.
GameScene::~GameScene() = default;

// Adds the game's components and wires them. GameController comes before the BoardRenderer built
// on it, and the fields set on returned references are in place before the scene's first step.
void GameScene::AddComponents(const BuildSettings& settings) {
    Scene& scene = *mScene;
    UiObject& ui = scene.GetUi().Require("UI");

    EventHandler::Of(scene);
    scene.AddComponent<GameManager>(GameManager::Endpoints{settings.errorReportBaseUrl, settings.feedbackBaseUrl,
                                                           settings.connectivityProbeUrl,
                                                           settings.webRequestTimeLimitSeconds});

    auto& controller = scene.AddComponent<GameController>();
    controller.ship5HTex = Themed(mTextures, "ship5_h");
    controller.ship5VTex = Themed(mTextures, "ship5_v");
    controller.ship4HTex = Themed(mTextures, "ship4_h");
    controller.ship4VTex = Themed(mTextures, "ship4_v");
    controller.ship3HTex = Themed(mTextures, "ship3_h");
    controller.ship3VTex = Themed(mTextures, "ship3_v");
    controller.ship2HTex = Themed(mTextures, "ship2_h");
    controller.ship2VTex = Themed(mTextures, "ship2_v");
    // The position is what tells the clips apart: 0 is the miss, 1 and 2 the hits, 3 the win and 4
    // the loss.
    controller.audioClip = {AudioClip{"miss"}, AudioClip{"hit_1"}, AudioClip{"hit_2"}, AudioClip{"win"}, AudioClip{"lose"}};
    auto& board = scene.AddComponent<BoardRenderer>(controller);
    board.squareTex = &mTextures.Require("square");
    board.highlightTex = &mTextures.Require("highlight");
    board.targetTex = &mTextures.Require("target");
    board.hitTex = &mTextures.Require("hit");
    board.missTex = {&mTextures.Require("miss"), &mTextures.Require("miss_white"), &mTextures.Require("miss2_white")};
    board.destroyedTex = &mTextures.Require("destroyed");
    board.themeSwitchTex = &mTextures.Require("theme_switch");

    // The toast panel is looked up below the first child of "UI", so the order of the children in
    // ui.xml matters.
    scene.AddComponent<Toast>(ui.Child(0).Require("ToastPanel"));
    auto& uiController = scene.AddComponent<UIController>(ui);
    uiController.bgSprites = {"bg_menu", "bg_game_normal", "bg_game_white"};
    auto& mainMenu = scene.AddComponent<MainMenuUI>(ui);
    mainMenu.mSoundSprite = {"icon_sound_on", "icon_sound_off"};
    mainMenu.storePages = {settings.urlAndroidStoreVarnelUrl, settings.urlAndroidStoreAppUrl};
    scene.AddComponent<GameSetupUI>(ui);
    scene.AddComponent<MultiplayerGameSetupUI>(ui);
    scene.AddComponent<GameUI>(ui);
    scene.AddComponent<FinishedScreen>().transpTex = &mTextures.Require("result_overlay");
    AddEffects();
    scene.AddComponent<StatisticsUI>(ui);
    scene.AddComponent<SettingsUI>(ui);
    scene.AddComponent<InfoUI>(ui);
    scene.AddComponent<FeedbackUI>(ui);
    scene.AddComponent<ColorPicker>(ui).hsvPixels = ReadPixelPicture(mTextures.Folder() / "hue_saturation.png");
    scene.AddComponent<QuitGameUI>(ui);
    scene.AddComponent<QuitToMainMenuUI>(ui);
    scene.AddComponent<NoInternetConnectionUI>(ui);

    // Multiplayer: the match, its delivery layer, chat and colours, the bridges and their lobbies.
    UiTree& tree = scene.GetUi();
    // "MultiplayerUI" and "ChatUI" come from overlay files, not from the canvas, so they are
    // looked up in the whole tree rather than below ui.
    scene.AddComponent<MultiplayerCommunication>();
    scene.AddComponent<Multiplayer>(tree.Require("MultiplayerUI"), tree);
    auto& chat = scene.AddComponent<Chat>(tree.Require("ChatUI"), tree);
    chat.messageSprite = "icon_chat";
    chat.closeSprite = "icon_close";
    scene.AddComponent<MultiplayerColorPicker>(tree.Require("ChatUI"));
    scene.AddComponent<Bluetooth>(mPlugins);
    scene.AddComponent<BluetoothUI>(ui, tree);
    scene.AddComponent<WifiP2p>(mPlugins);
    scene.AddComponent<WifiP2pUI>(ui, tree);
    scene.AddComponent<OnlineGameUI>(ui, tree);
    scene.AddComponent<OnlineGameInvitationUI>(ui);
    scene.AddComponent<AchievementsUI>(ui, tree);
    scene.AddComponent<LeaderboardUI>(ui, tree);
    scene.AddComponent<GameVariantUI>(ui);

    // Online play and the game service's achievements and leaderboards. Without a client class in
    // the registry at the first frame, online play is not available.
    scene.AddComponent<OnlineGame>(mPlugins);
    scene.AddComponent<Achievements>();
    scene.AddComponent<Leaderboard>();
    scene.AddComponent<GameServiceFront>();
}

// The banner and interstitials: the maker's promotions from the feed, or the bundled ones of this game.
void GameScene::AddAds(const BuildSettings& settings, const std::filesystem::path& dataDir) {
    HousePromotions::Options promotions;
    promotions.feedUrl = settings.promotionFeedUrl;
    // Without a data directory the cache folder stays unset; joining an empty path would give
    // "promotions" relative to the working directory.
    if (!dataDir.empty()) promotions.cacheFolder = dataDir / "promotions";
    promotions.timeLimitSeconds = settings.webRequestTimeLimitSeconds;
    const std::string title = ApplicationInfo::Current().productName;
    promotions.bundled = {{Promotion::Kind::Banner, title, "promo_gsd_banner", settings.urlAndroidStoreAppUrl},
                          {Promotion::Kind::Interstitial, title, "promo_gsd_interstitial", settings.urlAndroidStoreAppUrl}};
    // Ads takes ownership of the promotions; the textures they use belong to GameScene and are
    // destroyed after the scene.
    mScene->AddComponent<Ads>(std::make_unique<HousePromotions>(std::move(promotions), mTextures, mScene->Queue()));
}

// The world camera with its pan and zoom, and the fireworks of a win seen through it: the bursts
// fill the upper half of the screen, above the outcome.
void GameScene::AddEffects() {
    Scene& scene = *mScene;
    auto& camera = scene.AddComponent<Camera>();
    auto& cameraController = scene.AddComponent<CameraController>(camera);
    // Starts the camera at the controller's own start size, so both agree before the first zoom.
    camera.orthographicSize = cameraController.cameraStartOrthographicSize;
    auto& fireworks = scene.AddComponent<FireworkSpawner>();
    fireworks.sparkTex = &mTextures.Require("spark");
    // Worked out once from the start size, so a later zoom does not change it: a start size of 8
    // gives y = 4.
    fireworks.position = {0.0f, 0.5f * cameraController.cameraStartOrthographicSize, 0.0f};
}

}  // namespace gsd
