#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiResult.h"

namespace gsd {

// The scene's retained-mode UI: an unnamed root whose children are the top-level objects of the
// loaded scene files, and the templates (objects outside the tree that screens clone).
class UiTree {
public:
    UiTree();
    UiTree(const UiTree&) = delete;
    UiTree& operator=(const UiTree&) = delete;

    UiObject& Root() { return *mRoot; }
    const UiObject& Root() const { return *mRoot; }

    // A path from the root ("MainMenu/Canvas/MainMenuPanel"); see UiObject::Find and Require.
    UiObject* Find(std::string_view path) { return mRoot->Find(path); }
    UiObject& Require(std::string_view path) { return mRoot->Require(path); }

    // The automation rule: the path's first name may be any object of the tree, the rest a path
    // below it ("MainMenuPanel/Menu/Singleplayer"). Of several matches the one active in hierarchy
    // is taken; two or more active ones are an error, and with none active the first match is.
    UiResult<UiObject*> Locate(std::string_view path);
    // The text at that path: the object's own Text or InputField, else its first Text below
    // (a button's label). Rich-text tags are kept.
    UiResult<std::string> ReadText(std::string_view path);

    // Takes a detached object as a template; a name used twice is refused with std::invalid_argument.
    void AddTemplate(std::shared_ptr<UiObject> object);
    const UiObject* FindTemplate(std::string_view name) const;
    const UiObject& RequireTemplate(std::string_view name) const;

    // Lays out every active object for a screen of that many pixels; run it before hit-testing or
    // drawing a frame.
    void Layout(float screenWidth, float screenHeight);
    void CollectDrawList(UiDrawList& list) const { list.Collect(*mRoot); }

private:
    std::shared_ptr<UiObject> mRoot;
    std::vector<std::shared_ptr<UiObject>> mTemplates;
};

}  // namespace gsd
