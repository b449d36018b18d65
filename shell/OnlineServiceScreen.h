#pragma once

#include <functional>

#include "lobby/online/OnlineList.h"
#include "platform/engine/Component.h"
#include "shell/BannerClearance.h"

namespace gsd {

class OnlineGame;
class UiObject;

// What the achievements and leaderboard screens share: a full-screen panel with a back button and a
// scroll list kept clear of the banner, reading from the game service, and a way back to the screen
// that opened it.
class OnlineServiceScreen : public Component {
public:
    UiObject& panel;

    bool IsShown() const;
    // The back key: to the screen that opened this one, else the main menu.
    void GoBack();

protected:
    // `panel` has a "BackButton" and a "ScrollView" whose content holds the rows.
    explicit OnlineServiceScreen(UiObject& panel);

    // Opens the panel; `back` is kept for GoBack.
    void Open(std::function<void()> back);
    UiObject& Rows() const { return mRows; }
    // The service while the player is signed in.
    OnlineGame* SignedInService() const;

    void OnEnable() override;
    void OnDisable() override;

    LoadGuard loads;

private:
    UiObject& mRows;
    BannerClearance mBannerClearance;
    std::function<void()> mBack;
    int mBannerSubscription = 0;
};

}  // namespace gsd
