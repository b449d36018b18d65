/*
 * Fills the achievements panel with one row per achievement reported by the game service. Show
 * opens the screen, empties the list and starts a load; its callback passes the answer to Fill,
 * which sorts it, writes the summary line and has AddRow build the rows. Names, descriptions and
 * sort order come from one table through Order, so a new entry there serves all three. The info
 * line doubles as the status text for loading, failure and not being signed in.
 */
#include "shell/AchievementsUI.h"

#include <algorithm>
#include <array>

#include "platform/settings/BuildSettings.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTree.h"
#include "shell/PanelLookup.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

namespace {

struct Known {
    std::string_view id;
    const char* title;
    const char* description;
};

// In the order the screen lists them; an id the game does not know follows under its own name.
constexpr std::array<Known, 5> kKnown{{
    {setting::ACHIEVEMENT_DESTROYER, "Destroyer", "Sink enemy ships"},
    {setting::ACHIEVEMENT_RECON, "Recon", "Sink a ship in the first 30 seconds of a match"},
    {setting::ACHIEVEMENT_NO_HESITATIONS, "No hesitations", "Win a match in less than 2 minutes"},
    {setting::ACHIEVEMENT_ADMIRAL, "Admiral", "End a match with over half your shots on target"},
    {setting::ACHIEVEMENT_ADMIRAL_OF_THE_FLEET, "Admiral of the fleet", "Win matches"},
}};

// The index in kKnown, or kKnown.size() for an unknown id. Sorting relies on that to put unknown
// ids last, and Title and Description on it to choose their fallback, so test it before indexing.
std::size_t Order(const std::string& id) {
    const auto found = std::find_if(kKnown.begin(), kKnown.end(), [&](const Known& k) { return k.id == id; });
    return static_cast<std::size_t>(found - kKnown.begin());
}

}  // namespace

AchievementsUI::AchievementsUI(UiObject& sceneObject, const UiTree& tree)
    : OnlineServiceScreen(FindPanel(sceneObject, PANEL)),
      mInfo(panel.Require("Info").Require<UiText>()),
      mList(Rows(), tree.RequireTemplate(ROW_TEMPLATE)) {
    // These are the parts AddRow looks up in a row; keep the two in step.
    RequireRowParts(tree.RequireTemplate(ROW_TEMPLATE), {"Name", "Description", "Bar/Fill", "Progress", "Unlocked"});
}

AchievementsUI::~AchievementsUI() {
    // Both registrations made in Awake are undone, the class's own and the AchievementsScreen one.
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<AchievementsScreen>(this);
}

void AchievementsUI::Awake() {
    // Registered under two types: Instance() looks up the class itself, while other code can ask
    // for the AchievementsScreen interface.
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<AchievementsScreen>(this);
}

std::string AchievementsUI::Title(const std::string& id) {
    const std::size_t order = Order(id);
    return order < kKnown.size() ? kKnown[order].title : id;
}

std::string AchievementsUI::Description(const std::string& id) {
    const std::size_t order = Order(id);
    return order < kKnown.size() ? kKnown[order].description : "";
}

std::string AchievementsUI::InfoText() const { return mInfo.Text(); }

void AchievementsUI::Show(std::function<void()> back) {
    Open(std::move(back));
    // Rows from an earlier visit go before the sign-in check, so they do not stay beside "Not
    // signed in" or "Loading...".
    mList.Clear();
    OnlineGame* online = SignedInService();
    if (!online) return mInfo.SetText(NOT_SIGNED_IN);
    // Set before the request, so that an answer arriving during the call is not overwritten by
    // "Loading...".
    mInfo.SetText(LOADING);
    online->LoadAchievements(
        [this, current = loads.Begin()](bool success, std::vector<GameServiceClient::AchievementProgress> list) {
            // Asked when the answer arrives, before the list is touched, so an answer that no
            // longer counts is dropped.
            if (current()) Fill(success, std::move(list));
        });
}

void AchievementsUI::Fill(bool success, std::vector<GameServiceClient::AchievementProgress> achievements) {
    mList.Clear();
    if (!success) return mInfo.SetText(LOAD_FAILED);
    // Stable, because unknown ids all compare equal and should keep the order the service sent
    // them in.
    std::stable_sort(achievements.begin(), achievements.end(),
                     [](const auto& a, const auto& b) { return Order(a.id) < Order(b.id); });
    const auto unlocked =
        std::count_if(achievements.begin(), achievements.end(), [](const auto& a) { return a.unlocked; });
    mInfo.SetText(std::to_string(unlocked) + " of " + std::to_string(achievements.size()) + " unlocked");
    for (const GameServiceClient::AchievementProgress& achievement : achievements) AddRow(achievement);
}

void AchievementsUI::AddRow(const GameServiceClient::AchievementProgress& achievement) {
    UiObject& row = mList.AddRow();
    // At least 1, which avoids a division by zero below and keeps the clamp's upper bound from
    // falling under its lower one.
    const int total = std::max(1, achievement.totalSteps);
    // An unlocked achievement shows a full bar whatever step count came with it; otherwise steps
    // outside the range are pulled into it.
    const int steps = achievement.unlocked ? total : std::clamp(achievement.currentSteps, 0, total);
    row.Require("Name").Require<UiText>().SetText(Title(achievement.id));
    row.Require("Description").Require<UiText>().SetText(Description(achievement.id));
    // The right anchor is a fraction of the parent's width: 3 steps of 10 put it at 0.3, and the
    // text reads "3 / 10".
    row.Require("Bar/Fill").RectTransform().anchorMax.x = static_cast<float>(steps) / static_cast<float>(total);
    const std::string progress = total > 1              ? std::to_string(steps) + " / " + std::to_string(total)
                                 : achievement.unlocked ? "Unlocked"
                                                        : "Locked";
    row.Require("Progress").Require<UiText>().SetText(progress);
    row.Require("Unlocked").SetActive(achievement.unlocked);
}

}  // namespace gsd
