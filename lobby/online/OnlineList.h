#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace gsd {

class UiObject;

// A list of the online panels: its rows are clones of a template, each named by its place in the
// list (so `click …/List/0` picks the first); its title, where it has one, is the list object's own text.
class OnlineList {
public:
    OnlineList(UiObject& list, const UiObject& rowTemplate);

    UiObject& list;

    void SetTitle(const std::string& text);
    std::string Title() const;
    void Clear();
    UiObject& AddRow();
    std::size_t RowCount() const;

private:
    const UiObject& mRowTemplate;
};

// Throws UiMissingObject unless the row template has each of these children.
void RequireRowParts(const UiObject& rowTemplate, std::initializer_list<const char*> children);

// Tells whether the answer to a load still matters: not once a later load began, the load was
// cancelled or the owner is gone. Answers may arrive after any of these.
class LoadGuard {
public:
    // The check for the load that begins now.
    std::function<bool()> Begin();
    void Cancel() { ++*mGeneration; }
    // The check for an answer that matters as long as the owner lives.
    std::function<bool()> Alive() const;

private:
    std::shared_ptr<int> mGeneration = std::make_shared<int>(0);
};

}  // namespace gsd
