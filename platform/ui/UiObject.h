#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiRectTransform.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

// A scene object or component that code needs and the scene lacks: a broken scene.
class UiMissingObject : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where an object was written: scene file and line (empty for objects made in code).
struct UiSource {
    std::shared_ptr<const std::string> file;
    int line = 0;

    std::string Describe() const;
};

class UiObject;

// A handle that reads as null once its object (or any object above it) is destroyed.
class UiRef {
public:
    UiRef() = default;
    UiObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    friend class UiObject;
    explicit UiRef(std::weak_ptr<UiObject> object) : mObject(std::move(object)) {}

    std::weak_ptr<UiObject> mObject;
};

// A node of the retained-mode UI: a name, an active flag, a rect transform, components and
// children. Parents own their children. Objects are always made through Create or AddChild.
class UiObject : public std::enable_shared_from_this<UiObject> {
    struct Token {};

public:
    static std::shared_ptr<UiObject> Create(std::string name);
    UiObject(Token, std::string name);
    ~UiObject();
    UiObject(const UiObject&) = delete;
    UiObject& operator=(const UiObject&) = delete;

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    bool ActiveSelf() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    // Active itself and every object above it.
    bool ActiveInHierarchy() const;

    UiRectTransform& RectTransform() { return mRectTransform; }
    const UiRectTransform& RectTransform() const { return mRectTransform; }
    // Results of the last layout pass (screen pixels, y down); meaningful for objects that were
    // active in hierarchy during it. The clip is the screen cut by the viewports above.
    const UiRect& ScreenRect() const { return mScreenRect; }
    const UiRect& ClipRect() const { return mClipRect; }

    // --- hierarchy
    UiObject* Parent() const { return mParent; }
    std::size_t ChildCount() const { return mChildren.size(); }
    UiObject& Child(std::size_t index) const { return *mChildren.at(index); }
    std::size_t SiblingIndex() const;
    // A new empty object appended as the last child.
    UiObject& AddChild(std::string name);
    // Appends a detached object (one made by Create) as the last child.
    UiObject& Adopt(std::shared_ptr<UiObject> child);
    // Detaches this object from its parent now; it and everything below it count as destroyed
    // (their handles read as null) and are freed as soon as nothing is using them, so a click
    // listener may destroy its own button.
    void Destroy();
    bool Destroyed() const;
    UiRef Ref() { return UiRef(weak_from_this()); }

    // --- lookups
    // A path of child names below this object ("Menu/Multiplayer/WifiButton"), taking the first
    // child of each name; the empty path is this object. Null when a step is missing.
    UiObject* Find(std::string_view path);
    const UiObject* Find(std::string_view path) const;
    // As Find, but a missing child is an error naming this object, the path and the scene file.
    UiObject& Require(std::string_view path);
    // The first object of that name below this one, depth first, in child order.
    UiObject* FindByName(std::string_view name);
    const UiObject* FindByName(std::string_view name) const;
    // The names from the top-level object down to this one, joined by '/'.
    std::string Path() const;
    const UiSource& Source() const { return mSource; }
    void SetSource(UiSource source) { mSource = std::move(source); }

    // --- components
    template <class T>
    T* Get() const {
        static_assert(std::is_base_of_v<UiComponent, T>);
        if ((mKinds & T::KINDS) == 0) return nullptr;
        for (const auto& component : mComponents) {
            if ((component->Kind() & T::KINDS) != 0) return static_cast<T*>(component.get());
        }
        return nullptr;
    }
    // As Get, but a missing component is an error naming the object and its scene file.
    template <class T>
    T& Require() const {
        if (T* component = Get<T>()) return *component;
        throw UiMissingObject(Describe() + " has no " + std::string(UiKindName(T::KINDS)));
    }
    bool Has(unsigned kinds) const { return (mKinds & kinds) != 0; }
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // Takes a component (a clone, or one the loader built); an object holds one of each kind and
    // at most one layout group, so a second one is refused with std::invalid_argument.
    UiComponent& Attach(std::unique_ptr<UiComponent> component);
    const std::vector<std::unique_ptr<UiComponent>>& Components() const { return mComponents; }

    // "object "Menu/Settings" (main_menu.xml:12)", for error messages.
    std::string Describe() const;

private:
    friend class UiLayoutPass;

    std::string mName;
    bool mActive = true;
    bool mDestroyed = false;
    UiRectTransform mRectTransform;
    UiRect mScreenRect;
    UiRect mClipRect;
    UiObject* mParent = nullptr;
    std::vector<std::shared_ptr<UiObject>> mChildren;
    std::vector<std::unique_ptr<UiComponent>> mComponents;
    unsigned mKinds = 0;
    UiSource mSource;
};

// A deep copy of `original` (name, active flag, transform, components with their settings,
// children) appended as the last child of `parent`. Listeners are not copied; the caller wires
// the copy.
UiObject& Clone(const UiObject& original, UiObject& parent);

}  // namespace gsd
