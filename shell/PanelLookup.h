#pragma once

#include <functional>
#include <string_view>

namespace gsd {

class UiObject;

// How the screens find their part of the scene. A missing object is a broken scene: each lookup
// throws UiMissingObject naming the object and path it expected.

// The first child of a screen's scene object: the canvas that holds the panels.
UiObject& FirstChild(UiObject& object);
// The panel `name` under the first child of the screen's scene object.
UiObject& FindPanel(UiObject& sceneObject, std::string_view name);
// The content object of the panel's "ScrollView": its first child's first child.
UiObject& ScrollContent(UiObject& panel);
// Runs `action` when the button at `path` below `parent` is clicked.
void OnClick(UiObject& parent, std::string_view path, std::function<void()> action);

}  // namespace gsd
