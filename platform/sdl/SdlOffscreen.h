#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gui/GuiDrawList.h"
#include "platform/sdl/SdlText.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace gsd {

class Scene;
class SdlGuiRenderer;

// Paints draw lists without a window or display: SDL's software renderer on a surface. Used for
// screenshots, with a window or headless.
class SdlOffscreen {
public:
    SdlOffscreen(std::filesystem::path assetRoot, FontFiles fonts);
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    // Paints the UI list and the GUI list over it on a width x height picture over `background`,
    // painting again only what changed since the last picture of that size. False, with `error`
    // saying why, when no picture can be made.
    bool Paint(const UiDrawList& ui, const GuiDrawList& gui, int width, int height, const UiColor& background,
               std::string& error);
    // Paints as above and writes the picture to `path` as PNG.
    bool SavePng(const UiDrawList& ui, const GuiDrawList& gui, int width, int height, const UiColor& background,
                 const std::filesystem::path& path, std::string& error);
    // The scene's screen as it stands: its UI laid out and collected now (a command between frames
    // may have changed it) under the GUI's last pass, at the screen's size.
    bool SavePng(Scene& scene, const std::filesystem::path& path, std::string& error,
                 const UiColor& background = {0.0f, 0.0f, 0.0f, 1.0f});

    // The text of pictures of that size, for measuring the GUI with the font it will be painted
    // in; null, with `error` saying why, when no renderer can be made.
    SdlText* Text(int width, int height, std::string& error);

private:
    bool Prepare(int width, int height, std::string& error);
    void Release();

    std::filesystem::path mRoot;
    FontFiles mFonts;
    SDL_Surface* mSurface = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::unique_ptr<SdlGuiRenderer> mPainter;
    UiDrawList mSceneUi;
};

}  // namespace gsd
