/*
 * Builds and takes apart the UI object tree, looks objects up in it and copies it. Ownership runs
 * downward through the shared pointers in mChildren, while mParent is a plain back pointer that
 * Adopt sets and Destroy or the parent's destructor clears. Upward walks over mParent answer
 * whether an object is active, destroyed and how it is named, so a change to one object shows in
 * its whole subtree without being written there. Attach keeps the mKinds mask in step with
 * mComponents, which the header's lookups rely on.
 */
#include "platform/ui/UiObject.h"

#include <algorithm>

namespace gsd {

std::string UiSource::Describe() const {
    if (!file) return {};
    return *file + ":" + std::to_string(line);
}

UiObject* UiRef::Get() const {
    // The lock holds the object only during this call; the returned pointer does not keep it
    // alive.
    const std::shared_ptr<UiObject> object = mObject.lock();
    return object && !object->Destroyed() ? object.get() : nullptr;
}

std::shared_ptr<UiObject> UiObject::Create(std::string name) {
    // Shared ownership is required from the start: Destroy() calls shared_from_this(), which
    // throws for an object no shared_ptr owns.
    return std::make_shared<UiObject>(Token{}, std::move(name));
}

UiObject::UiObject(Token, std::string name) : mName(std::move(name)) {}

UiObject::~UiObject() {
    // A child that outlives this object (held during a click) must not reach back to it.
    for (const auto& child : mChildren) {
        // With the link cut, Destroyed() can no longer find a destroyed ancestor, so the child
        // needs its own flag for handles to it to keep reading as null.
        child->mParent = nullptr;
        child->mDestroyed = true;
    }
}

bool UiObject::ActiveInHierarchy() const {
    for (const UiObject* object = this; object; object = object->mParent) {
        if (!object->mActive) return false;
    }
    return true;
}

std::size_t UiObject::SiblingIndex() const {
    // A top-level object gives 0, the same as a first child.
    if (!mParent) return 0;
    const auto& siblings = mParent->mChildren;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    return static_cast<std::size_t>(it - siblings.begin());
}

UiObject& UiObject::AddChild(std::string name) { return Adopt(Create(std::move(name))); }

UiObject& UiObject::Adopt(std::shared_ptr<UiObject> child) {
    if (!child || child->mParent || child.get() == this) {
        throw std::invalid_argument("only a detached object can be adopted");
    }
    child->mParent = this;
    mChildren.push_back(std::move(child));
    return *mChildren.back();
}

void UiObject::Destroy() {
    const std::shared_ptr<UiObject> self = shared_from_this();  // lives until the end of this call
    // Set before the parent check so that a top-level object is marked too. A repeated call finds
    // no parent and ends there.
    mDestroyed = true;
    if (!mParent) return;
    auto& siblings = mParent->mChildren;
    siblings.erase(std::find(siblings.begin(), siblings.end(), self));
    mParent = nullptr;
}

bool UiObject::Destroyed() const {
    for (const UiObject* object = this; object; object = object->mParent) {
        if (object->mDestroyed) return true;
    }
    return false;
}

const UiObject* UiObject::Find(std::string_view path) const {
    const UiObject* current = this;
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty steps match nothing: "/a", "a//b" and "a/" all give null. The second test catches
        // the trailing slash, which would otherwise read as plain "a".
        if (step.empty() || (slash != std::string_view::npos && path.empty())) return nullptr;
        const auto& children = current->mChildren;
        const auto it =
            std::find_if(children.begin(), children.end(), [step](const auto& c) { return c->mName == step; });
        current = it == children.end() ? nullptr : it->get();
    }
    return current;
}

UiObject* UiObject::Find(std::string_view path) {
    return const_cast<UiObject*>(static_cast<const UiObject*>(this)->Find(path));
}

UiObject& UiObject::Require(std::string_view path) {
    if (UiObject* object = Find(path)) return *object;
    throw UiMissingObject(Describe() + " has no child at path \"" + std::string(path) + "\"");
}

const UiObject* UiObject::FindByName(std::string_view name) const {
    for (const auto& child : mChildren) {
        if (child->mName == name) return child.get();
        // A child's whole subtree is searched before its next sibling, so a nested match under the
        // first child wins over a direct second child of that name.
        if (const UiObject* found = child->FindByName(name)) return found;
    }
    return nullptr;
}

UiObject* UiObject::FindByName(std::string_view name) {
    return const_cast<UiObject*>(static_cast<const UiObject*>(this)->FindByName(name));
}

std::string UiObject::Path() const {
    std::vector<const std::string*> names;
    for (const UiObject* object = this; object; object = object->mParent) {
        // Unnamed objects leave no empty step in the path. If the whole chain is unnamed the path
        // is empty, and Describe() words that as the scene root.
        if (!object->mName.empty()) names.push_back(&object->mName);
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

UiComponent& UiObject::Attach(std::unique_ptr<UiComponent> component) {
    const UiKind kind = component->Kind();
    if ((mKinds & kind) != 0) {
        throw std::invalid_argument(Describe() + " cannot take a second " + std::string(UiKindName(kind)));
    }
    // Grid, vertical and horizontal groups have different kind bits, so the check above lets a
    // mixed pair through. Both checks come before any change, so a refusal leaves the object as it
    // was.
    if ((kind & UI_LAYOUT_GROUPS) != 0 && (mKinds & UI_LAYOUT_GROUPS) != 0) {
        throw std::invalid_argument(Describe() + " cannot take a second layout group");
    }
    component->mOwner = this;
    mKinds |= kind;
    mComponents.push_back(std::move(component));
    return *mComponents.back();
}

std::string UiObject::Describe() const {
    const std::string path = Path();
    std::string text = path.empty() ? std::string("the scene root") : "object \"" + path + "\"";
    if (mSource.file) text += " (" + mSource.Describe() + ")";
    return text;
}

namespace {

std::shared_ptr<UiObject> DeepCopy(const UiObject& original) {
    std::shared_ptr<UiObject> copy = UiObject::Create(original.Name());
    copy->SetActive(original.ActiveSelf());
    copy->RectTransform() = original.RectTransform();
    copy->SetSource(original.Source());
    for (const auto& component : original.Components()) copy->Attach(component->Clone());
    for (std::size_t i = 0; i < original.ChildCount(); ++i) copy->Adopt(DeepCopy(original.Child(i)));
    return copy;
}

}  // namespace

// The copy is complete before it joins the tree, so `parent` may be `original` itself or lie below
// it without the copy being copied again.
UiObject& Clone(const UiObject& original, UiObject& parent) { return parent.Adopt(DeepCopy(original)); }

}  // namespace gsd
