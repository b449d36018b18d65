/*
 * Fills two groups of counters, single-player and multiplayer, from Prefs and shows them. The
 * constructor binds each group to a key prefix and four text objects; Show reads the counters
 * again before opening the panel, so the numbers are those stored at that moment. The same Fill
 * serves both groups, since only the prefixes and texts differ.
 */
#include "shell/StatisticsUI.h"

#include <charconv>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "shell/PanelLookup.h"
#include "shell/Prefs.h"
#include "shell/UIController.h"

namespace gsd {

namespace {

UiText& RequireText(UiObject& content, const std::string& name) {
    UiObject* object = content.FindByName(name);
    if (!object) throw UiMissingObject(content.Describe() + " has no object \"" + name + "\"");
    return object->Require<UiText>();
}

// The key is the prefix followed by the counter's name: "internet_game_" and "win" give
// "internet_game_win". A counter never written reads as 0.
int LoadCounter(std::string_view prefix, std::string_view key) {
    return Prefs::Load(std::string(prefix) + std::string(key), 0);
}

// Hits per shot in percent, two decimals with a point whatever the process locale ("57.14").
std::string FormatAccuracy(int hits, int misses) {
    const int shots = hits + misses;
    // With no shots the divisor becomes 1, so 0 hits give "0.00" instead of a division by zero; 4
    // hits and 3 misses give 4 / 7 * 100, written "57.14".
    const float accuracy = static_cast<float>(hits) / static_cast<float>(shots == 0 ? 1 : shots) * 100.0f;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, accuracy, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

}  // namespace

StatisticsUI::StatisticsUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "StatisticsPanel")),
      mGroups{FindGroup(ScrollContent(panel), "", "Singleplayer"),
              FindGroup(ScrollContent(panel), "internet_game_", "Multiplayer")} {
    WireBackButton(panel);
}

StatisticsUI::~StatisticsUI() { GetScene().UnregisterInstance(this); }

void StatisticsUI::Awake() { GetScene().RegisterInstance(this); }

// keyPrefix is kept as a view, so the caller must pass text that outlives the screen, as the
// literals in the constructor do.
StatisticsUI::Group StatisticsUI::FindGroup(UiObject& content, std::string_view keyPrefix, std::string_view textPrefix) {
    const std::string prefix(textPrefix);
    return Group{keyPrefix, RequireText(content, prefix + "Wins"), RequireText(content, prefix + "Losses"),
                 RequireText(content, prefix + "Accuracy"), RequireText(content, prefix + "DestroyedShips")};
}

void StatisticsUI::Show() {
    Init();
    if (auto* controller = UIController::Instance()) controller->ShowPanel(panel);
}

void StatisticsUI::Init() {
    for (const Group& group : mGroups) Fill(group);
}

void StatisticsUI::Fill(const Group& group) {
    const int wins = LoadCounter(group.keyPrefix, "win");
    const int losses = LoadCounter(group.keyPrefix, "lose");
    const int misses = LoadCounter(group.keyPrefix, "shot_miss_count");
    const int hits = LoadCounter(group.keyPrefix, "shot_hit_count");
    const int destroyed = LoadCounter(group.keyPrefix, "destroyed_ships_count");
    group.wins.SetText(std::to_string(wins));
    group.losses.SetText(std::to_string(losses));
    group.accuracy.SetText(FormatAccuracy(hits, misses));
    group.destroyedShips.SetText(std::to_string(destroyed));
}

}  // namespace gsd
