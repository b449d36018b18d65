#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/Gui.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiObject.h"

namespace gsd {

class Input;
class UiInput;
class UiTree;
struct Screen;

// The keyboard focus of a scene, over what a player can press on any screen: the reachable
// selectables of the retained-mode UI and the focusable buttons of the GUI's pass on screen, in
// reading order (rows from the top, each from the left). Tab and Down or Right move it to the next
// stop, Shift+Tab and Up or Left to the previous one, both wrapping around; Enter or Space presses
// the stop as a tap would. A key pressed while an input field takes typing belongs to the field,
// except Tab, Up and Down, which end editing and move on.
//
// The focus shows as an outline on top of everything, but only once a key has been used: a press
// of the mouse or a finger hides it, and the next key shows it again where it was. A screen with
// a cursor of its own (a ship on the set-up grid, the target on the enemy grid) takes its keys
// before this runs, consuming them, and calls TakeKeyboard.
class KeyboardFocus {
public:
    KeyboardFocus(Input& input, Gui& gui, UiTree& tree, UiInput& ui)
        : mInput(input), mGui(gui), mTree(tree), mUi(tree, ui), mUiInput(ui) {}

    // After the components' LateUpdate, before the GUI pass: the keys nothing consumed.
    void Route(const Screen& screen);
    // At the end of the GUI pass.
    void DrawOutline(const Screen& screen);

    // A key has been used since the last press of the mouse or a finger.
    bool Visible() const { return mVisible; }
    // Visible, and resting on a stop that is still on screen.
    bool OnStop() const;
    // The screen's own cursor has the keyboard: the focus leaves its stop and stays visible.
    void TakeKeyboard();
    // The words of the stop it rests on: a GUI button's text or a UI object's path; empty for none.
    std::string Describe() const;

    // The width of the outline, and of every cursor drawn like it, on this screen.
    static float OutlineWidth(const Screen& screen);

private:
    struct Stop {
        UiRef ui;                           // a selectable of the UI, or
        std::optional<Gui::ButtonId> gui;   // a button of the GUI
        UiRect place;  // where it stands in reading order
        std::string text;
    };

    std::vector<Stop> Stops() const;
    std::optional<std::size_t> Find(const std::vector<Stop>& stops) const;
    bool Same(const Stop& a, const Stop& b) const;
    void Press(const Stop& stop);

    Input& mInput;
    Gui& mGui;
    UiTree& mTree;
    UiFocus mUi;
    UiInput& mUiInput;
    std::optional<Stop> mFocused;
    bool mVisible = false;
};

}  // namespace gsd
