#pragma once

#include <array>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;
class UiText;

// The counters of single-player and multiplayer games.
class StatisticsUI : public Component {
public:
    // "StatisticsPanel" is found under the first child of `sceneObject`.
    explicit StatisticsUI(UiObject& sceneObject);
    ~StatisticsUI() override;

    static StatisticsUI* Instance() { return CurrentInstance<StatisticsUI>(); }

    UiObject& panel;

    void Show();
    void Init();

protected:
    void Awake() override;

private:
    // One group of counters: the store keys' prefix and its four texts.
    struct Group {
        std::string_view keyPrefix;
        UiText& wins;
        UiText& losses;
        UiText& accuracy;
        UiText& destroyedShips;
    };

    static Group FindGroup(UiObject& content, std::string_view keyPrefix, std::string_view textPrefix);
    static void Fill(const Group& group);

    std::array<Group, 2> mGroups;
};

}  // namespace gsd
