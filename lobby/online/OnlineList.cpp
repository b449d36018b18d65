/*
 * Keeps a list's rows as children of one UI object and issues the checks that tell a current load
 * answer from an outdated one. No row count is stored; it is read from the children.
 */
#include "lobby/online/OnlineList.h"

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"

namespace gsd {

OnlineList::OnlineList(UiObject& listObject, const UiObject& rowTemplate)
    : list(listObject), mRowTemplate(rowTemplate) {}

void OnlineList::SetTitle(const std::string& text) { list.Require<UiText>().SetText(text); }

std::string OnlineList::Title() const { return list.Require<UiText>().Text(); }

void OnlineList::Clear() {
    // Goes from the last child to the first, so a removal never shifts a child still to be
    // visited.
    for (std::size_t i = list.ChildCount(); i > 0; --i) {
        list.Child(i - 1).Destroy();
    }
}

UiObject& OnlineList::AddRow() {
    // Counted before the clone joins the list, so the first row is named "0".
    const std::size_t index = RowCount();
    UiObject& row = Clone(mRowTemplate, list);
    row.SetName(std::to_string(index));
    return row;
}

std::size_t OnlineList::RowCount() const { return list.ChildCount(); }

void RequireRowParts(const UiObject& rowTemplate, std::initializer_list<const char*> children) {
    for (const char* child : children)
        if (!rowTemplate.Find(child)) throw UiMissingObject(rowTemplate.Describe() + " has no \"" + child + "\"");
}

std::function<bool()> LoadGuard::Begin() {
    const int generation = ++*mGeneration;
    // With two loads begun, the first check holds 1 while the counter stands at 2, so it answers
    // false. The weak pointer makes it false too once the guard is destroyed.
    return [weak = std::weak_ptr<int>(mGeneration), generation] {
        const std::shared_ptr<int> current = weak.lock();
        return current && *current == generation;
    };
}

}  // namespace gsd

namespace gsd {

std::function<bool()> LoadGuard::Alive() const {
    // Cancel and later loads do not affect this check.
    return [weak = std::weak_ptr<int>(mGeneration)] { return !weak.expired(); };
}

}  // namespace gsd
