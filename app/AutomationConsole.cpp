/*
 * Turns text commands into play on a scene and answers each non-blank line with one line of JSON.
 * Run reads the lines and hands them to Execute, which checks the arguments and calls the method
 * for the command. Gestures are queued in the scene's input injector and then played out by
 * stepping frames through the callbacks in mFrames. The commands that only read, such as state,
 * text and list, step no frames and report the scene as the last frame left it.
 */
#include "app/AutomationConsole.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/AutomationLobby.h"
#include "app/CommandLine.h"
#include "app/Json.h"
#include "board_ui/FinishedScreen.h"
#include "board_ui/RevealedBoards.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"
#include "platform/gui/GuiDrawList.h"
#include "platform/input/InputInjector.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"
#include "shell/Toast.h"
#include "shell/UIController.h"

namespace gsd {

namespace {

// Long enough for any gesture the console starts; a stuck one is an error, not a hang.
constexpr int kMaxInputFrames = 60 * 60;

std::string Ok() { return JsonObject().Add("ok", true).Str(); }

std::string Failure(std::string_view error) { return JsonObject().Add("ok", false).Add("error", error).Str(); }

// One string per row with one digit per cell. The remainder keeps a cell to a single character, so
// the column in the string is the column on the grid: the cells 0, 1, 12 give "012".
std::string GridRows(const SquareGrid& grid) {
    std::string json = "[";
    for (int row = 0; row < grid.Size(); ++row) {
        std::string digits;
        for (int col = 0; col < grid.Size(); ++col) digits += static_cast<char>('0' + grid(row, col) % 10);
        json += (row ? "," : "") + JsonObject::Quote(digits);
    }
    return json + "]";
}

// The whole fleet in its stored order. Ships not yet placed are listed too, so look at "placed"
// before using the row and column.
std::string Ships(const std::vector<Ship>& fleet) {
    std::string json = "[";
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        const Ship& ship = fleet[i];
        json += (i ? "," : "") + JsonObject()
                                     .Add("id", ship.id)
                                     .Add("row", ship.row)
                                     .Add("col", ship.col)
                                     .Add("orientation", ship.Horizontal() ? "horizontal" : "vertical")
                                     .Add("placed", ship.Placed())
                                     .Add("hits", ship.hits)
                                     .Add("destroyed", ship.Destroyed())
                                     .Add("size", ship.size)
                                     .Str();
    }
    return json + "]";
}

// Whether the boards are revealed after the match, and the enemy's ships they mark as not found.
std::string Revealed(const GameController& controller) {
    // Without a finished screen the boards count as not shown, and the unfound list stays empty.
    const FinishedScreen* finished = FinishedScreen::Instance();
    const bool shown = finished && finished->BoardsShown();
    std::string unfound = "[";
    if (shown) {
        const char* separator = "";
        for (const Ship* ship : RevealedBoards::Unfound(controller.opponentShips)) {
            // One entry reads [type,row,col,"orientation"], for example [3,2,5,"horizontal"]. The
            // parentheses are needed: separator + "[" alone would try to add two character
            // pointers.
            unfound += separator + ("[" + std::to_string(ship->type) + "," + std::to_string(ship->row) + "," +
                                    std::to_string(ship->col) + "," +
                                    JsonObject::Quote(ship->Horizontal() ? "horizontal" : "vertical") + "]");
            separator = ",";
        }
    }
    return JsonObject().Add("shown", shown).AddRaw("unfound", unfound + "]").Str();
}

// What the immediate-mode GUI shows in words this frame: labels and button captions.
std::string GuiTexts(const GuiDrawList& list) {
    std::string json = "[";
    // A flag rather than the index decides the comma, because items without text are skipped and
    // the first one written may not be item 0.
    bool first = true;
    for (const GuiDrawItem& item : list.Items()) {
        if (item.text.empty()) continue;
        json += (first ? "" : ",") + JsonObject::Quote(item.text);
        first = false;
    }
    return json + "]";
}

std::string Pair(int a, int b) { return "[" + std::to_string(a) + "," + std::to_string(b) + "]"; }

// The rest of the line after the command word, without surrounding blanks.
std::string Rest(std::istringstream& words) {
    // When nothing but blanks follows the command word, the read fails and this stays empty, which
    // callers take as a missing argument.
    std::string rest;
    std::getline(words >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t')) rest.pop_back();
    return rest;
}

// The words after the command word.
std::vector<std::string> Arguments(std::istringstream& words) {
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

// A whole word as a number; a fraction for a whole number, "nan" or "inf" is none.
template <class Number>
bool ReadNumber(const std::string& word, Number& out) {
    // Parsed into a local first, so a refused word leaves the caller's value as it was.
    Number value{};
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // The number must use up the word: as an int, "1.5" stops at the point and is refused, as is
    // "12px". A value too large for the type is refused through the error code.
    if (result.ec != std::errc() || result.ptr != end) return false;
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

// The limits are printed from the same constants Execute checks, so the message follows when one
// of them changes. The stream also writes 1.0 as 1, where std::to_string would give 1.000000.
std::string FramesUsage() {
    std::ostringstream usage;
    usage << "usage: frames N [DT] (N from 0 to " << AutomationConsole::kMaxFrames << ", DT from 0 to "
          << AutomationConsole::kMaxFrameTime << " seconds)";
    return usage.str();
}

std::string WaitUsage() {
    std::ostringstream usage;
    usage << "usage: wait SECONDS (from 0 to " << AutomationConsole::kMaxWaitSeconds << ")";
    return usage.str();
}

std::string DragUsage() {
    std::ostringstream usage;
    usage << "usage: drag X1 Y1 X2 Y2 [SECONDS] (from 0 to " << AutomationConsole::kMaxDragSeconds << ")";
    return usage.str();
}

std::string ResizeUsage() {
    return "usage: resize W H (each side from " + std::to_string(CommandLine::kMinScreenSide) + " to " +
           std::to_string(CommandLine::kMaxScreenSide) + " pixels)";
}

}  // namespace

// The scene is held by reference and must outlive the console. The step callback is called without
// a test, so it has to be set; screenshot and resize are tested before use and may be empty.
AutomationConsole::AutomationConsole(Scene& scene, Frames frames) : mScene(scene), mFrames(std::move(frames)) {}

void AutomationConsole::Run(std::istream& in, std::ostream& out) {
    mFrames.step(kFrameTime);  // the components start, as on the first frame of a window
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        // A blank line gets no answer, so a script that pairs answers with commands must not count
        // it.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Flushed per answer, because a program driving the console through a pipe may wait for
        // this line before it sends the next command.
        out << Execute(line, quit) << '\n' << std::flush;
    }
}

// Every branch returns, so falling out of the chain means the word is no known command. The quit
// flag is only ever raised here; the caller sets it to false beforehand.
std::string AutomationConsole::Execute(std::string_view line, bool& quit) {
    std::istringstream words{std::string(line)};
    std::string command;
    words >> command;
    // Reads the values from left to right and gives false as soon as one fails. It does not look
    // at what follows them, so "tap 10 20 30" taps at 10, 20; commands with optional or strictly
    // counted arguments use Arguments and ReadNumber instead.
    const auto numbers = [&words](auto&... values) { return static_cast<bool>((words >> ... >> values)); };
    try {
        // The path is the rest of the line, so object names with blanks in them can be given
        // without quotes.
        if (command == "click") return Click(Rest(words));
        if (command == "press") return Press(Rest(words));
        if (command == "text") return Text(Rest(words));
        if (command == "type") {
            std::string path;
            words >> path;
            // The path here is a single word, since the text takes the rest of the line. Blanks
            // inside the text are kept, those around it are dropped.
            const std::string text = Rest(words);
            return path.empty() || text.empty() ? Failure("usage: type PATH TEXT") : Type(path, text);
        }
        if (command == "list") return List(Rest(words));
        if (command == "screenshot") return Screenshot(Rest(words));
        if (command == "state") return State();
        if (command == "quit") {
            quit = true;
            mScene.Quit();
            return Ok();
        }
        if (command == "tap") {
            float x = 0, y = 0;
            return numbers(x, y) ? Tap(x, y) : Failure("usage: tap X Y");
        }
        if (command == "drag") {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!numbers(x1, y1, x2, y2)) return Failure(DragUsage());
            // Collects what the four coordinates left behind: "drag 0 0 100 0 1.5" leaves one
            // word, the duration. None keeps the 0.3 seconds below, more than one is refused.
            const std::vector<std::string> rest = Arguments(words);
            double seconds = 0.3;
            // The word is read only when there is exactly one, and the range is tested after that,
            // so it applies to the value just read.
            if (rest.size() > 1 || (rest.size() == 1 && !ReadNumber(rest[0], seconds)) || seconds < 0.0 ||
                seconds > kMaxDragSeconds)
                return Failure(DragUsage());
            return Drag(x1, y1, x2, y2, seconds);
        }
        if (command == "fire") {
            int row = 0, col = 0;
            return numbers(row, col) ? Fire(row, col) : Failure("usage: fire ROW COL");
        }
        if (command == "key") {
            std::string key;
            words >> key;
            // Back has its own call in the injector and is taken out before the other names are
            // looked up as keys.
            if (key == "back") return BackKey();
            return PressKey(key);
        }
        if (command == "frames") {
            const std::vector<std::string> arguments = Arguments(words);
            int count = 0;
            double deltaTime = kFrameTime;
            // The count of words is tested first, so neither index can run past the end. With one
            // word the frame time stays at 1/60 second.
            const bool read = (arguments.size() == 1 || arguments.size() == 2) && ReadNumber(arguments[0], count) &&
                              (arguments.size() == 1 || ReadNumber(arguments[1], deltaTime));
            if (!read || count < 0 || count > kMaxFrames || deltaTime < 0.0 || deltaTime > kMaxFrameTime)
                return Failure(FramesUsage());
            // A count of 0 is allowed: it steps nothing and just answers with the scene's time.
            return RunFrames(count, static_cast<float>(deltaTime));
        }
        if (command == "wait") {
            const std::vector<std::string> arguments = Arguments(words);
            double seconds = 0;
            if (arguments.size() != 1 || !ReadNumber(arguments[0], seconds) || seconds < 0.0 ||
                seconds > kMaxWaitSeconds)
                return Failure(WaitUsage());
            return Wait(seconds);
        }
        if (command == "live") {
            const std::vector<std::string> arguments = Arguments(words);
            double seconds = 0;
            if (arguments.size() != 1 || !ReadNumber(arguments[0], seconds) || seconds < 0.0 ||
                seconds > kMaxWaitSeconds)
                return Failure("usage: live SECONDS (from 0 to 600)");
            return Live(seconds);
        }
        if (command == "resize") {
            const std::vector<std::string> arguments = Arguments(words);
            int width = 0, height = 0;
            // Both limits are themselves allowed sizes.
            const auto side = [](int v) {
                return v >= CommandLine::kMinScreenSide && v <= CommandLine::kMaxScreenSide;
            };
            if (arguments.size() != 2 || !ReadNumber(arguments[0], width) || !ReadNumber(arguments[1], height) ||
                !side(width) || !side(height))
                return Failure(ResizeUsage());
            return Resize(width, height);
        }
    } catch (const std::exception& e) {
        // An exception thrown inside a command becomes its answer, so the script still gets one
        // line for it and can go on with the next command.
        return Failure(e.what());
    }
    return Failure("unknown command: " + command);
}

// The bound of 3600 frames is a minute at 1/60 second each, twice what the longest allowed drag of
// 30 seconds needs (1800), so a permitted gesture ends well before it.
void AutomationConsole::FinishInput() {
    for (int i = 0; i < kMaxInputFrames && mScene.GetInput().Injector().Busy(); ++i) mFrames.step(kFrameTime);
    mFrames.step(kFrameTime);
}

// Goes straight to the object at the path instead of through the injector. No gesture has to play
// out, so one frame is enough to show the effect.
std::string AutomationConsole::Click(std::string_view path) {
    Scene::Activation active(mScene);
    const UiStatus clicked = mScene.GetUiInput().Click(path);
    if (!clicked) return Failure(clicked.Error());
    mFrames.step(kFrameTime);
    return Ok();
}

// Looks the button up by its caption in the list of what the GUI drew last, so a button that has
// not been drawn yet cannot be pressed; step a frame first.
std::string AutomationConsole::Press(std::string_view text) {
    const GuiDrawItem* button = mScene.GetGui().DrawList().FindButton(text);
    if (!button) return Failure("no button showing \"" + std::string(text) + "\" on screen");
    if (!button->enabled) return Failure("the button \"" + std::string(text) + "\" is disabled");
    // The pointer refers into the draw list, which an immediate-mode GUI builds anew as frames
    // run. Take what is needed from it before FinishInput steps, and do not use it afterwards.
    mScene.GetInput().Injector().Press(button->rect);
    FinishInput();
    return Ok();
}

// Refuses before any input is sent: the path must lead to an object, that object must hold an
// input field, and the field must be usable. The shared prefix lets each refusal name the path.
std::string AutomationConsole::Type(std::string_view path, std::string_view text) {
    const UiResult<UiObject*> located = mScene.GetUi().Locate(path);
    const std::string prefix = "cannot type into \"" + std::string(path) + "\": ";
    if (!located) return Failure(prefix + located.Error());
    UiObject& object = *located.Value();
    auto* field = object.Get<UiInputField>();
    if (!field) return Failure(prefix + "it has no input field");
    // Tests the whole chain of parents, so a field that is itself active but sits in a hidden
    // panel is refused too.
    if (!object.ActiveInHierarchy() || !field->Interactable()) return Failure(prefix + "it is inactive or not interactable");
    // As a tap on the field would: it takes the keyboard, then the keys arrive frame by frame.
    mScene.GetUiInput().Focus(*field);
    // Focus has to come first, as the injected keys name no field of their own.
    mScene.GetInput().Injector().Type(std::string(text));
    FinishInput();
    return Ok();
}

std::string AutomationConsole::Tap(float x, float y) {
    mScene.GetInput().Injector().Tap({x, y});
    FinishInput();
    return Ok();
}

std::string AutomationConsole::Drag(float x1, float y1, float x2, float y2, double seconds) {
    mScene.GetInput().Injector().Drag({x1, y1}, {x2, y2}, seconds);
    FinishInput();
    return Ok();
}

// Turns a square into a tap at its centre, so the shot takes the same way as a finger's. The
// answer is ok once the tap has been played, whether or not the match accepted the shot; compare
// the opponent grid from "state" to learn that.
std::string AutomationConsole::Fire(int row, int col) {
    Scene::Activation active(mScene);
    const GameController* controller = GameController::Instance();
    if (!controller) return Failure("no match controller in this scene");
    if (controller->gameState != GameController::GameState::Running) return Failure("no match is running");
    if (!controller->opponentSquareState.Contains(row, col)) return Failure("no such square");
    const int sq = controller->SquareSize();
    // Columns run along x and rows along y, both from 0. With squares of 40 pixels and a grid at
    // 100, 200, row 2 and column 3 give x = 100 + 120 + 20 = 240 and y = 200 + 80 + 20 = 300.
    return Tap(static_cast<float>(controller->opponentGridOffsetX + col * sq + sq / 2),
               static_cast<float>(controller->opponentGridOffsetY + row * sq + sq / 2));
}

std::string AutomationConsole::BackKey() {
    mScene.GetInput().Injector().BackKey();
    FinishInput();
    return Ok();
}

std::string AutomationConsole::PressKey(std::string_view name) {
    constexpr std::string_view kShift = "shift+";
    const bool shift = name.starts_with(kShift);
    // "shift+tab" is looked up as "tab" with shift held; a name without the prefix is looked up
    // whole.
    const std::optional<Key> key = KeyFromName(shift ? name.substr(kShift.size()) : name);
    // Shift alone is refused, since it is only offered as a modifier of another key.
    if (!key || *key == Key::Shift)
        return Failure("usage: key back|tab|shift+tab|up|down|left|right|enter|space|backspace|r|1..6");
    mScene.GetInput().Injector().KeyStroke(*key, shift);
    FinishInput();
    return Ok();
}

std::string AutomationConsole::RunFrames(int count, float deltaTime) {
    for (int i = 0; i < count; ++i) mFrames.step(deltaTime);
    return JsonObject().Add("ok", true).Add("time", mScene.Time()).Str();
}

std::string AutomationConsole::Wait(double seconds) {
    const double until = mScene.Time() + seconds;
    // Counted as well: a remainder too small to move a late clock must not hold the answer back.
    const auto frames = static_cast<long>(std::ceil(seconds / kFrameTime)) + 1;
    // The last step is cut short to land on the target time: waiting 0.025 seconds takes one step
    // of about 0.0167 and one of about 0.0083, within the 3 frames allowed. Waiting 0 seconds
    // steps nothing.
    for (long i = 0; i < frames && mScene.Time() < until; ++i)
        mFrames.step(static_cast<float>(std::min<double>(kFrameTime, until - mScene.Time())));
    return JsonObject().Add("ok", true).Add("time", mScene.Time()).Str();
}

std::string AutomationConsole::Live(double seconds) {
    if (!mFrames.live) return Failure("live runs need the window (run without --headless)");
    mFrames.live(seconds);
    return JsonObject().Add("ok", true).Add("time", mScene.Time()).Str();
}

// With a callback the window is asked and the size is left to it; without one the screen is
// changed directly.
std::string AutomationConsole::Resize(int width, int height) {
    if (mFrames.resize) {
        mFrames.resize(width, height);
    } else {
        mScene.GetScreen().width = width;
        mScene.GetScreen().height = height;
    }
    mFrames.step(kFrameTime);  // laid out and drawn at the new size
    // Read back after the frame, so the answer holds the size the screen really has, which need
    // not be the one asked for.
    const Screen& screen = mScene.GetScreen();
    return JsonObject().Add("ok", true).AddRaw("screen", Pair(screen.width, screen.height)).Str();
}

std::string AutomationConsole::State() {
    // Made active before the Instance() lookups below, which take no scene of their own.
    Scene::Activation active(mScene);
    const GameController* gc = GameController::Instance();
    if (!gc) return Failure("no match controller in this scene");
    // Only the match controller is required. A scene without the panels' controller or a toast
    // still answers, with empty strings in their place.
    const UIController* ui = UIController::Instance();
    const Toast* toast = Toast::Instance();
    const UiObject* panel = ui ? ui->ActivePanel() : nullptr;
    const Screen& screen = mScene.GetScreen();
    // Add is for plain values, AddRaw for text that is already JSON; passing a finished array to
    // Add would turn it into a string. "Lose" stands for every result other than Win, so read it
    // together with the game state.
    return JsonObject()
        .Add("ok", true)
        .Add("gameState", ToString(gc->gameState))
        .Add("gameType", ToString(gc->gameType))
        .Add("currentPlayer", gc->currentPlayer)
        .Add("myPlayer", gc->MyPlayer())
        .Add("clickEnabled", gc->clickEnabled)
        .Add("gameResult", gc->GameResult() == GameController::GameResultType::Win ? "Win" : "Lose")
        .Add("activePanel", panel ? panel->Name() : "")
        .Add("toast", toast ? toast->ShownText() : "")
        .Add("focus", mScene.GetFocus().Describe())
        .AddRaw("guiTexts", GuiTexts(mScene.GetGui().DrawList()))
        .AddRaw("myGrid", GridRows(gc->mySquareState))
        .AddRaw("opponentGrid", GridRows(gc->opponentSquareState))
        .AddRaw("ships", Ships(gc->ships))
        .AddRaw("opponentShips", Ships(gc->opponentShips))
        .AddRaw("revealed", Revealed(*gc))
        .Add("squareSize", gc->SquareSize())
        .AddRaw("myGridOffset", Pair(gc->myGridOffsetX, gc->myGridOffsetY))
        .AddRaw("opponentGridOffset", Pair(gc->opponentGridOffsetX, gc->opponentGridOffsetY))
        .AddRaw("lobby", LobbyStateJson(mScene))
        .AddRaw("match", MatchStateJson(mScene))
        .AddRaw("bluetoothLobby", BluetoothLobbyStateJson(mScene))
        .AddRaw("online", OnlineLobbyStateJson(mScene))
        .AddRaw("achievements", AchievementsStateJson(mScene))
        .AddRaw("leaderboard", LeaderboardStateJson(mScene))
        .AddRaw("screen", Pair(screen.width, screen.height))
        .Add("time", mScene.Time())
        .Str();
}

std::string AutomationConsole::Text(std::string_view path) {
    const UiResult<std::string> text = mScene.GetUi().ReadText(path);
    if (!text) return Failure(text.Error());
    return JsonObject().Add("ok", true).Add("text", text.Value()).Str();
}

// The rows come from ListRowsJson, which the lobby states use too, so a list reads the same in
// both answers.
std::string AutomationConsole::List(std::string_view path) {
    const UiResult<UiObject*> list = mScene.GetUi().Locate(path);
    if (!list) return Failure("cannot list \"" + std::string(path) + "\": " + list.Error());
    return JsonObject().Add("ok", true).AddRaw("rows", ListRowsJson(*list.Value())).Str();
}

std::string AutomationConsole::Screenshot(const std::filesystem::path& file) {
    if (file.empty()) return Failure("usage: screenshot FILE.png");
    std::string error;
    // Calling an empty std::function throws, so its presence is tested first. A callback that
    // fails without a message gets the general one.
    if (!mFrames.screenshot || !mFrames.screenshot(file, error)) return Failure(error.empty() ? "no screenshot" : error);
    return JsonObject().Add("ok", true).Add("file", file.string()).Str();
}

}  // namespace gsd
