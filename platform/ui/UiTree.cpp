/*
 * Resolves slash-separated paths to objects of the scene's UI, reads the text found there, and
 * keeps a separate list of named templates. Locate gathers candidates from the whole tree through
 * CollectMatches and then settles on one or fails; ReadText builds on Locate and puts its own
 * prefix before the error. Those two report problems as UiResult failures, while AddTemplate and
 * RequireTemplate throw.
 */
#include "platform/ui/UiTree.h"

#include <stdexcept>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSelectables.h"

namespace gsd {

namespace {

struct Matches {
    UiObject* firstActive = nullptr;
    UiObject* firstInactive = nullptr;
    int activeCount = 0;
};

// Walks depth first and goes on below a match, so nested objects with the same name are tried as
// well. For "Menu/Play" each object named "Menu" is asked for "Play" below it.
void CollectMatches(UiObject& object, std::string_view head, std::string_view rest, Matches& matches) {
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        UiObject& child = object.Child(i);
        if (child.Name() == head) {
            if (UiObject* target = child.Find(rest)) {
                if (!target->ActiveInHierarchy()) {
                    if (!matches.firstInactive) matches.firstInactive = target;
                } else if (matches.activeCount++ == 0) {
                    matches.firstActive = target;
                }
            }
        }
        CollectMatches(child, head, rest, matches);
    }
}

// Depth first: a text deep under the first child wins over the second child's own text. Whether an
// object is active plays no part.
const UiText* FirstTextBelow(const UiObject& object) {
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const UiObject& child = object.Child(i);
        if (const UiText* text = child.Get<UiText>()) return text;
        if (const UiText* text = FirstTextBelow(child)) return text;
    }
    return nullptr;
}

}  // namespace

UiTree::UiTree() : mRoot(UiObject::Create("")) {}

UiResult<UiObject*> UiTree::Locate(std::string_view path) {
    if (path.empty()) return UiResult<UiObject*>::Failure("the path is empty");
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    // Without the npos check, slash + 1 would wrap to 0 and rest would be the whole path again.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // "/Play" has an empty head and "Menu/" an empty rest after its slash, so both fail here;
    // "Menu" alone goes on with an empty rest.
    if (head.empty() || (slash != std::string_view::npos && rest.empty())) {
        return UiResult<UiObject*>::Failure("no scene object at that path");
    }
    Matches matches;
    CollectMatches(*mRoot, head, rest, matches);
    if (matches.activeCount > 1) {
        return UiResult<UiObject*>::Failure(std::to_string(matches.activeCount) +
                                            " active scene objects match that path");
    }
    if (matches.firstActive) return matches.firstActive;
    if (matches.firstInactive) return matches.firstInactive;
    return UiResult<UiObject*>::Failure("no scene object at that path");
}

UiResult<std::string> UiTree::ReadText(std::string_view path) {
    const std::string prefix = "cannot read the text of \"" + std::string(path) + "\": ";
    const UiResult<UiObject*> located = Locate(path);
    if (!located) return UiResult<std::string>::Failure(prefix + located.Error());
    const UiObject& object = *located.Value();
    if (const UiText* text = object.Get<UiText>()) return text->Text();
    // Asked before the search below, or a field with a text child would answer with that child's
    // text.
    if (const UiInputField* field = object.Get<UiInputField>()) return field->ShownText();
    if (const UiText* text = FirstTextBelow(object)) return text->Text();
    return UiResult<std::string>::Failure(prefix + "it has no text");
}

void UiTree::AddTemplate(std::shared_ptr<UiObject> object) {
    // Checked before the push, so a refused template leaves the list unchanged. The object must
    // not be null.
    if (FindTemplate(object->Name())) {
        throw std::invalid_argument("template \"" + object->Name() + "\" is defined twice");
    }
    mTemplates.push_back(std::move(object));
}

const UiObject* UiTree::FindTemplate(std::string_view name) const {
    for (const auto& object : mTemplates) {
        if (object->Name() == name) return object.get();
    }
    return nullptr;
}

const UiObject& UiTree::RequireTemplate(std::string_view name) const {
    if (const UiObject* object = FindTemplate(name)) return *object;
    throw UiMissingObject("the scene has no template \"" + std::string(name) + "\"");
}

void UiTree::Layout(float screenWidth, float screenHeight) { UiLayoutPass::Run(*mRoot, screenWidth, screenHeight); }

}  // namespace gsd
