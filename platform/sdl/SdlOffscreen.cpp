/*
 * Paints draw lists into a surface in memory and can write it as PNG. Painting, saving and
 * measuring text all pass through Prepare, which makes the surface, renderer and painter for a
 * size and keeps them while the size stays the same.
 */
#include "platform/sdl/SdlOffscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/engine/Scene.h"
#include "platform/sdl/SdlGuiRenderer.h"

namespace gsd {

SdlOffscreen::SdlOffscreen(std::filesystem::path assetRoot, FontFiles fonts)
    : mRoot(std::move(assetRoot)), mFonts(std::move(fonts)) {}

SdlOffscreen::~SdlOffscreen() { Release(); }

void SdlOffscreen::Release() {
    mPainter.reset();  // its textures belong to the renderer
    // Goes before the surface, which it paints into.
    if (mRenderer) SDL_DestroyRenderer(mRenderer);
    if (mSurface) SDL_FreeSurface(mSurface);
    mRenderer = nullptr;
    mSurface = nullptr;
}

bool SdlOffscreen::Prepare(int width, int height, std::string& error) {
    // Keeping the painter also keeps its record of what it painted, so the next picture of this
    // size repaints only changes.
    if (mSurface && mSurface->w == width && mSurface->h == height) return true;
    Release();
    if (width <= 0 || height <= 0) {
        error = "picture size must be positive";
        return false;
    }
    mSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (mSurface) mRenderer = SDL_CreateSoftwareRenderer(mSurface);
    // Covers a failed surface as well, since the renderer is then still null.
    if (!mRenderer) {
        error = std::string("no software renderer: ") + SDL_GetError();
        // Drops a surface left without a renderer, which the size test above would otherwise take
        // as ready.
        Release();
        return false;
    }
    mPainter = std::make_unique<SdlGuiRenderer>(mRenderer, mRoot, mFonts, mSurface->format->format, mSurface);
    return true;
}

// The text belongs to the painter, so the pointer ends with the next call that asks for another
// size.
SdlText* SdlOffscreen::Text(int width, int height, std::string& error) {
    return Prepare(width, height, error) ? &mPainter->Text() : nullptr;
}

bool SdlOffscreen::Paint(const UiDrawList& ui, const GuiDrawList& gui, int width, int height,
                         const UiColor& background, std::string& error) {
    if (!Prepare(width, height, error)) return false;
    mPainter->Render(ui, gui, background);
    // SDL may queue drawing commands; this carries them out, so that the surface holds the
    // finished picture when it is read.
    SDL_RenderFlush(mRenderer);
    return true;
}

bool SdlOffscreen::SavePng(const UiDrawList& ui, const GuiDrawList& gui, int width, int height,
                           const UiColor& background, const std::filesystem::path& path, std::string& error) {
    if (!Paint(ui, gui, width, height, background, error)) return false;
    if (IMG_SavePNG(mSurface, path.string().c_str()) != 0) {
        error = "cannot write " + path.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

bool SdlOffscreen::SavePng(Scene& scene, const std::filesystem::path& path, std::string& error,
                           const UiColor& background) {
    const Screen& screen = scene.GetScreen();
    UiTree& ui = scene.GetUi();
    // The layout uses the same size as the picture painted below.
    ui.Layout(static_cast<float>(screen.width), static_cast<float>(screen.height));
    ui.CollectDrawList(mSceneUi);
    return SavePng(mSceneUi, scene.GetGui().DrawList(), screen.width, screen.height, background, path, error);
}

}  // namespace gsd
