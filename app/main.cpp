/*
 * Starts the program: reads the command line, picks one mode and turns the outcome into an exit
 * code. The game and automation modes build a GameScene first and then something to show it with,
 * a window or an offscreen picture. Automation takes its commands from standard input and drives
 * the same scene through callbacks for stepping, saving pictures and, with a window, resizing and
 * running. The simulation modes need neither window nor scene from here and report on standard
 * output. A bad command line exits with 2 and an exception from the chosen mode with 1.
 */
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/AutomationConsole.h"
#include "app/CommandLine.h"
#include "app/GameScene.h"
#include "app/MultiplayerSoak.h"
#include "app/Simulation.h"
#include "platform/http/WebClient.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlSystem.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/system/ApplicationInfo.h"

namespace {

using gsd::CommandLine;

// Clock ticks serve as the seed, so runs started without one differ from each other. To replay a
// run, a seed has to be given on the command line.
std::uint64_t FreshSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

gsd::GameScene::Options SceneOptions(const CommandLine& line, bool onDesktop) {
    gsd::GameScene::Options options;
    options.width = line.width;
    options.height = line.height;
    options.dataDir = line.dataDir;
    options.seed = line.seed.value_or(FreshSeed());
    // Without a desktop, audio, link opener and clipboard stay as the options set them by default,
    // so a headless run opens no sound device through SdlAudio.
    if (onDesktop) {
        options.audio = std::make_unique<gsd::SdlAudio>(options.assetRoot);
        options.urlOpener = std::make_unique<gsd::SdlUrlOpener>();
        options.clipboard = std::make_unique<gsd::SdlClipboard>();
    }
    // The scene's connection test needs it: loading it while the scene is built keeps it off the
    // frame thread (not while SDL starts, which loads libraries of its own).
    gsd::WebClient::LoadLibraryInBackground();
    return options;
}

// The asset folder is asked of the finished game, so the GameScene has to be built before the
// window.
gsd::SdlWindowOptions WindowOptions(const CommandLine& line, const gsd::GameScene& game) {
    gsd::SdlWindowOptions options;
    options.width = line.width;
    options.height = line.height;
    options.assetRoot = game.AssetRoot();
    return options;
}

int RunGame(const CommandLine& line) {
    gsd::GameScene game(SceneOptions(line, true));
    // Declared after the game because it uses the game's scene. Locals are destroyed in reverse
    // order, so the window goes first.
    gsd::SdlWindow window(game.GetScene(), WindowOptions(line, game));
    window.Run();
    return 0;
}

int RunAutomation(const CommandLine& line) {
    // Only headless automation goes without the desktop services; automation in a window gets the
    // same ones as the game.
    gsd::GameScene game(SceneOptions(line, !line.headless));
    gsd::Scene& scene = game.GetScene();
    if (line.headless) {
        gsd::SdlOffscreen offscreen(game.AssetRoot(), {});
        // Text is measured with the font the screenshots paint it in. The offscreen picture follows
        // the screen's size and its text with it, so the measurer is taken again after each change.
        gsd::SdlText* text = nullptr;
        // Asks for the text measurer that fits the current screen size and gives it to the GUI.
        // The result can be null, in which case the GUI is given null as well.
        const auto measure = [&] {
            std::string error;
            text = offscreen.Text(scene.GetScreen().width, scene.GetScreen().height, error);
            scene.GetGui().SetTextMeasurer(text);
        };
        // Needed before the console exists, so that text is already measured properly if a command
        // asks for it before the first step.
        measure();
        gsd::AutomationConsole console(
            scene, {[&](float dt) {
                        // Taken before the step, so that layout during the step uses the measurer
                        // for the present size and not one from before a resize.
                        measure();
                        scene.Step(dt);
                        // Closes the text frame after each step, and is skipped when no measurer
                        // could be had.
                        if (text) text->EndFrame();
                    },
                    [&](const std::filesystem::path& file, std::string& failure) {
                        const bool saved = offscreen.SavePng(scene, file, failure);
                        // Painting the picture may have changed the text's size, so the GUI's
                        // measurer is renewed before the next command.
                        measure();
                        return saved;
                    },
                    {}});
        console.Run(std::cin, std::cout);
        // The offscreen picture is destroyed at the end of this block while the scene lives on
        // inside the game. Clearing the pointer keeps the GUI from using a measurer that came from
        // it during the scene's own teardown.
        scene.GetGui().SetTextMeasurer(nullptr);
        return 0;
    }
    gsd::SdlWindow window(scene, WindowOptions(line, game));
    // The callbacks hold the window by reference, so it is declared first and outlives the
    // console.
    gsd::AutomationConsole console(
        scene, {[&window](float dt) { window.StepFrame(dt); },
                [&window](const std::filesystem::path& file, std::string& error) {
                    return window.SaveScreenshot(file, error);
                },
                [&window](int width, int height) { window.Resize(width, height); },
                [&window](double seconds) { window.RunFor(seconds); }});
    console.Run(std::cin, std::cout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures are decoded into buffers of megabytes and freed at once: fixing the threshold keeps
    // each one mapped on its own and given back when freed, rather than held on in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The program's own name in argv[0] is skipped, so Parse sees only the arguments.
    const CommandLine line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "gridstrikeduels: %s\n%s", line.error.c_str(), CommandLine::Usage());
        // Usage errors go to standard error, leaving standard output free for results that scripts
        // read.
        return 2;
    }
    try {
        switch (line.mode) {
            case CommandLine::Mode::Help:
                std::fputs(CommandLine::Usage(), stdout);
                return 0;
            case CommandLine::Mode::Version:
                std::printf("%s %s\n", gsd::ApplicationInfo::Current().productName.c_str(),
                            gsd::ApplicationInfo::Current().version.c_str());
                return 0;
            case CommandLine::Mode::Simulate:
                // The seed defaults to 1 here and not to the clock, so two runs with the same
                // arguments start from the same seed. The rates still vary, as they come from wall
                // time.
                std::puts(gsd::FormatMatchLine(
                              gsd::SimulateMatches(line.simulateCount, line.seed.value_or(1), line.level))
                              .c_str());
                std::puts(gsd::FormatComputerLine(
                              gsd::SimulateComputerShots(line.simulateCount, line.seed.value_or(1), line.level))
                              .c_str());
                return 0;
            case CommandLine::Mode::SimulateMultiplayer:
                // The soak command's own result becomes the exit code.
                return gsd::RunMultiplayerSoakCommand(line);
            case CommandLine::Mode::Automation:
                return RunAutomation(line);
            case CommandLine::Mode::Game:
                return RunGame(line);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gridstrikeduels: %s\n", e.what());
        return 1;
    }
    // Reached only if the mode matches none of the cases, since each of them returns.
    return 0;
}
