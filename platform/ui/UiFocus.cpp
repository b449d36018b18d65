#include "platform/ui/UiFocus.h"

#include <memory>

#include "platform/ui/UiInput.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {

namespace {

void Collect(UiObject& object, const UiInput& input, std::vector<UiObject*>& stops) {
    if (!object.ActiveSelf()) return;
    if (object.Has(UI_SELECTABLES)) {
        const UiRect& rect = object.ScreenRect();
        const Vector2 centre{rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
        if (input.HitTest(centre) == &object) stops.push_back(&object);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.Child(i), input, stops);
}

}  // namespace

std::vector<UiObject*> UiFocus::Stops() const {
    std::vector<UiObject*> stops;
    Collect(mTree.Root(), mInput, stops);
    return stops;
}

void UiFocus::Press(UiObject& stop) {
    // Listeners may destroy it: keep it alive through the press.
    const std::shared_ptr<UiObject> keep = stop.shared_from_this();
    if (mInput.FocusedField() && mInput.FocusedField() != stop.Get<UiInputField>()) mInput.EndEdit();
    if (stop.Destroyed()) return;
    if (const UiButton* button = stop.Get<UiButton>()) {
        button->Press();
    } else if (UiToggle* toggle = stop.Get<UiToggle>()) {
        toggle->Press();
    } else if (UiInputField* field = stop.Get<UiInputField>()) {
        mInput.Focus(*field);
    }
}

}  // namespace gsd
