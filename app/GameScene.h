#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/AssetRoot.h"
#include "platform/assets/TextureLibrary.h"
#include "platform/engine/Scene.h"
#include "platform/plugins/PluginRegistry.h"

namespace gsd {

struct BuildSettings;

// One running game: the scene with every component of the game, single-player and multiplayer, its
// panels loaded from the scene files, its pictures, settings, preference store and plugins (the
// local-network plugin as Wi-Fi Direct).
class GameScene {
public:
    struct Options {
        int width = 720;
        int height = 1280;
        std::optional<std::filesystem::path> dataDir;  // none: the XDG data directory
        std::uint64_t seed = 1;
        std::filesystem::path assetRoot = DefaultAssetRoot();
        std::unique_ptr<AudioOutput> audio;  // none: silent (headless)
        std::unique_ptr<UrlOpener> urlOpener;  // none: addresses are kept, not opened (headless)
        std::unique_ptr<Clipboard> clipboard;  // none: a clipboard of this process (headless)
    };

    // Throws std::runtime_error with a message naming the file, setting or scene path at fault.
    explicit GameScene(Options options);
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    Scene& GetScene() { return *mScene; }
    const std::filesystem::path& AssetRoot() const { return mAssetRoot; }
    // Where the scene's components create plugins by class name; a test may register a simulator
    // (the game service client's class before the first frame).
    PluginRegistry& Plugins() { return mPlugins; }

private:
    void AddComponents(const BuildSettings& settings);
    void AddEffects();
    void AddAds(const BuildSettings& settings, const std::filesystem::path& dataDir);

    std::filesystem::path mAssetRoot;
    TextureLibrary mTextures;
    PluginRegistry mPlugins;  // outlives the scene, whose components hold plugins made from it
    std::unique_ptr<Scene> mScene;
};

}  // namespace gsd
