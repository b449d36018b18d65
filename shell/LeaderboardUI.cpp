/*
 * Fills the panel with one leaderboard's top entries and the player's own entry. Opening the
 * screen and pressing a board button both end in Load, which empties the page and, when signed in,
 * sends two requests to the service. FillOwn and FillTop take the answers, in whichever order they
 * come. They share the player id and the kept top page, so the own row gets marked either way.
 */
#include "shell/LeaderboardUI.h"

#include "platform/settings/BuildSettings.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTree.h"
#include "shell/PanelLookup.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

namespace {

// Each channel is the hex byte divided by 255: E3 is 227, and 227 / 255 = 0.890196.
constexpr UiColor kChosenFrame{0.890196f, 0.725490f, 0.309804f, 1.0f};    // #E3B94F
constexpr UiColor kOtherFrame{0.560784f, 0.701961f, 0.819608f, 1.0f};     // #8FB3D1
constexpr UiColor kOwnRow{0.113725f, 0.352941f, 0.501961f, 0.95f};        // #1D5A80F2
constexpr UiColor kOtherRow{0.050980f, 0.129412f, 0.219608f, 0.784314f};  // #0D2138C8

}  // namespace

LeaderboardUI::LeaderboardUI(UiObject& sceneObject, const UiTree& tree)
    : OnlineServiceScreen(FindPanel(sceneObject, PANEL)),
      mSingleplayerButton(panel.Require("Boards/SingleplayerButton")),
      mMultiplayerButton(panel.Require("Boards/MultiplayerButton")),
      mOwnRank(panel.Require("OwnRank").Require<UiText>()),
      mList(Rows(), tree.RequireTemplate(ROW_TEMPLATE)),
      mLeaderboardId(setting::LEADERBOARD_SINGLEPLAYER) {
    // The template is checked once here, since FillTop asks each row for these three texts and for
    // the image it colours.
    RequireRowParts(tree.RequireTemplate(ROW_TEMPLATE), {"Rank", "Name", "Score"});
    tree.RequireTemplate(ROW_TEMPLATE).Require<UiImage>();
    OnClick(panel, "Boards/SingleplayerButton",
            [this] { ShowLeaderboard(std::string(setting::LEADERBOARD_SINGLEPLAYER)); });
    OnClick(panel, "Boards/MultiplayerButton",
            [this] { ShowLeaderboard(std::string(setting::LEADERBOARD_MULTIPLAYER)); });
}

LeaderboardUI::~LeaderboardUI() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<LeaderboardScreen>(this);
}

void LeaderboardUI::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<LeaderboardScreen>(this);
}

std::string LeaderboardUI::OwnRankText() const { return mOwnRank.Text(); }

void LeaderboardUI::Show(std::function<void()> back) {
    Open(std::move(back));
    Load();
}

void LeaderboardUI::ShowLeaderboard(const std::string& leaderboardId) {
    mLeaderboardId = leaderboardId;
    Load();
}

void LeaderboardUI::MarkChosenButton() {
    // Any id other than the multiplayer one marks the single-player button.
    const bool multiplayer = mLeaderboardId == setting::LEADERBOARD_MULTIPLAYER;
    mSingleplayerButton.Require<UiImage>().SetColor(multiplayer ? kOtherFrame : kChosenFrame);
    mMultiplayerButton.Require<UiImage>().SetColor(multiplayer ? kChosenFrame : kOtherFrame);
}

void LeaderboardUI::Load() {
    MarkChosenButton();
    mList.Clear();
    // FillOwn redraws from `mTop`, so a page kept from the previous board would put that board's
    // rows back in the list.
    mTop.reset();
    OnlineGame* online = SignedInService();
    if (!online) return mOwnRank.SetText(NOT_SIGNED_IN);
    mOwnRank.SetText(LOADING);
    mOwnPlayerId.clear();
    // Both answers belong to this load: a later load or leaving the screen makes both stale.
    const std::function<bool()> current = loads.Begin();
    // One entry is requested, and FillOwn reads just the first of the page.
    online->LoadPlayerCenteredScores(mLeaderboardId, 1, [this, current](GameServiceClient::ScorePage page) {
        if (current()) FillOwn(page);
    });
    online->LoadTopScores(mLeaderboardId, TOP_ROWS, [this, current](GameServiceClient::ScorePage page) {
        if (current()) FillTop(page);
    });
}

void LeaderboardUI::FillOwn(const GameServiceClient::ScorePage& page) {
    if (!page.valid) return mOwnRank.SetText(LOAD_FAILED);
    if (page.scores.empty()) return mOwnRank.SetText(NO_OWN_SCORE);
    const GameServiceClient::Score& own = page.scores.front();
    mOwnPlayerId = own.playerId;
    mOwnRank.SetText("Your rank: <b>#" + std::to_string(own.rank) + "</b> with <b>" + std::to_string(own.value) +
                     "</b> points");
    // If the top list came first, its rows were drawn while the player id was still empty. If it
    // has not come yet, FillTop will find the id already set.
    if (mTop) FillTop(*mTop);  // the own row is marked now
}

void LeaderboardUI::FillTop(const GameServiceClient::ScorePage& page) {
    mTop = page;
    // Clearing first lets FillOwn call this a second time without doubling the rows.
    mList.Clear();
    if (!page.valid) return mOwnRank.SetText(LOAD_FAILED);
    for (const GameServiceClient::Score& score : page.scores) {
        UiObject& row = mList.AddRow();
        row.Require("Rank").Require<UiText>().SetText(std::to_string(score.rank));
        row.Require("Name").Require<UiText>().SetText(score.displayName.empty() ? score.playerId : score.displayName);
        row.Require("Score").Require<UiText>().SetText(std::to_string(score.value));
        // While the own id is unknown it is empty, and the first test keeps an entry with an empty
        // id from matching it.
        const bool own = !mOwnPlayerId.empty() && score.playerId == mOwnPlayerId;
        row.Require<UiImage>().SetColor(own ? kOwnRow : kOtherRow);
    }
}

}  // namespace gsd
