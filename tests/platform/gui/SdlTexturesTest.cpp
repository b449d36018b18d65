/*
 * Exercises the picture store behind a software renderer: which pictures it keeps as one paint
 * follows another, and whether loading many at once gives the same result as loading each on
 * demand. Prepare names what a paint draws, Holds tells whether a picture is still loaded, and Get
 * hands it out.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/SdlTextures.h"

namespace gsd {
namespace {

// The pictures of a software renderer drawing on a surface, from the game's assets.
class SdlTexturesTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so mSurface must stay declared
    // before mRenderer, which draws on it.
    SdlTexturesTest()
        : mSurface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888)),
          mRenderer(SDL_CreateSoftwareRenderer(mSurface)) {}
    // A SdlTextures made in a test body is destroyed before this runs, while its renderer still
    // exists.
    ~SdlTexturesTest() override {
        SDL_DestroyRenderer(mRenderer);
        SDL_FreeSurface(mSurface);
    }

    SDL_Surface* mSurface;
    SDL_Renderer* mRenderer;
};

// Stands for one paint that draws a single picture; each earlier picture then counts as undrawn.
void PrepareOne(SdlTextures& textures, const std::string& name) {
    const std::string* names[] = {&name};
    textures.Prepare(names);
}

TEST_F(SdlTexturesTest, PicturesNoPaintDrawsAreLetGoOfBeyondTheBudgetTheLeastRecentlyDrawnFirst) {
    SdlTextures textures(mRenderer, GSD_SOURCE_ASSET_DIR);
    // Three backgrounds of 720 x 1280: 3.5 MiB each, so the budget holds one of them undrawn.
    const std::string menu = "bg_menu_portrait", sea = "bg_game_normal_portrait", chart = "bg_game_white_portrait";
    PrepareOne(textures, menu);
    PrepareOne(textures, sea);
    EXPECT_TRUE(textures.Holds(menu)) << "within the budget";
    // Now menu and sea are both undrawn, 7 MiB together, and the older use is menu's.
    PrepareOne(textures, chart);
    EXPECT_FALSE(textures.Holds(menu)) << "the least recently drawn goes";
    EXPECT_TRUE(textures.Holds(sea));
    EXPECT_TRUE(textures.Holds(chart));
    // Leaves sea used before chart, so the return of menu pushes out sea.
    PrepareOne(textures, sea);
    PrepareOne(textures, chart);
    PrepareOne(textures, menu);  // drawn again: loaded again
    EXPECT_NE(textures.Get(menu).texture, nullptr);
    EXPECT_TRUE(textures.Holds(chart)) << "drawn more recently than the sea";
    EXPECT_FALSE(textures.Holds(sea));
}

TEST_F(SdlTexturesTest, PicturesDecodedTogetherEqualThoseLoadedOneByOne) {
    std::vector<std::string> names = {"ship5_h_normal", "ship4_v_white", "square", "result_overlay",
                                      "hue_saturation", "bg_game_normal_landscape", "app_icon", "no_such_picture"};
    // The list must be complete before pointers into it are taken, since growing it can move the
    // strings.
    names.push_back(names[0]);  // named twice in one paint
    std::vector<const std::string*> pointers;
    for (const std::string& name : names) pointers.push_back(&name);
    // Two stores, so neither can hand out what the other loaded; oneByOne gets no Prepare and
    // loads within Get.
    SdlTextures together(mRenderer, GSD_SOURCE_ASSET_DIR), oneByOne(mRenderer, GSD_SOURCE_ASSET_DIR);
    together.Prepare(pointers);
    for (const std::string& name : names) {
        const SdlTextures::Picture& a = together.Get(name);
        const SdlTextures::Picture& b = oneByOne.Get(name);
        ASSERT_EQ(a.texture == nullptr, b.texture == nullptr) << name;
        EXPECT_EQ(a.texture == nullptr, name == "no_such_picture") << name;
        if (!a.texture) continue;
        EXPECT_EQ(a.width, b.width) << name;
        EXPECT_EQ(a.height, b.height) << name;
        EXPECT_EQ(a.opaque, b.opaque) << name;
        ASSERT_NE(a.pixels, nullptr) << name << ": a software renderer's picture reads in place";
        // Compares width * 4 bytes a row, each side by its own pitch, so padding at the row ends
        // doesn't count.
        for (int y = 0; y < a.height; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(a.pixels->pixels) + y * a.pixels->pitch,
                                  static_cast<const Uint8*>(b.pixels->pixels) + y * b.pixels->pitch,
                                  static_cast<std::size_t>(a.width) * 4),
                      0)
                << name << " row " << y;
    }
}

}  // namespace
}  // namespace gsd
