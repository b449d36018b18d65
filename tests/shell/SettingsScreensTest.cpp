/*
 * Tests the settings, help and feedback screens from the player's side: options are switched and
 * looked up in the store, the help text is read as a whole, and feedback is sent to a real HTTP
 * server on this machine. Settings tests save values before the screens are added, as these read
 * them at the start, and some create the scene several times to play a restart. Feedback tests
 * open a fresh scene through Open, fill in the dialog, click Send and call Settle before they
 * judge the outcome.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/GameController.h"
#include "platform/prefs/SqliteStore.h"
#include "platform/system/ApplicationInfo.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EventHandler.h"
#include "shell/GameManager.h"
#include "shell/PanelLookup.h"
#include "shell/Prefs.h"
#include "tests/platform/http/LocalHttpServer.h"
#include "tests/platform/prefs/TemporaryDirectory.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

// Toggles are addressed by their path below the options, such as "CameraView/3DToggle". Groups
// like CameraView behave as one choice, the toggles without a group as plain switches.
class SettingsUITest : public ShellScreensTest {
protected:
    // The game's own store file: what is switched here must be there after a restart.
    void StartOnStoreFile() {
        Scene::Options options;
        // Each call opens the same file, so a second call brings up a new scene on what the first
        // one stored.
        options.store = SqliteStore::Open(storeDir.Path() / "prefs.sqlite").store;
        // A store that cannot be opened comes back null; stopping here keeps the test from running
        // on without its file.
        ASSERT_TRUE(options.store);
        CreateScene(MakeScreen(1080, 1920), std::move(options));
        AddScreens();
    }
    UiToggle& Toggle(const std::string& path) { return settings->options.Require(path).Require<UiToggle>(); }
    // The colour of the tick itself, which changes when a toggle is greyed out.
    const UiColor& CheckBoxColor(const std::string& path) {
        return settings->options.Require(path + "/Box/Check").Require<UiImage>().Color();
    }

    // Kept for the whole test, so the file outlives the first scene and is there for the second.
    testing::TemporaryDirectory storeDir;
};

TEST_F(SettingsUITest, SwitchedOptionsAreStoredAndShownAgainAfterARestart) {
    StartOnStoreFile();
    Click("MainMenuPanel/Menu/Settings");
    ASSERT_EQ(ShownPanels(), std::vector<std::string>{"SettingsPanel"});
    EXPECT_TRUE(Toggle("CameraView/2DToggle").IsOn()) << "defaults before anything is stored";
    EXPECT_TRUE(Toggle("PieceType/PieceToggle").IsOn());
    EXPECT_TRUE(Toggle("ComputerLevel/StandardToggle").IsOn());
    // One press per group moves it off its default, and the two plain switches go from off to on.
    for (const char* path : {"ComputerLevel/HardToggle", "CameraView/3DToggle", "PieceType/KnobToggle",
                             "AutoThrowToggle", "AutoMoveToggle"})
        Toggle(path).Press();
    EXPECT_FALSE(Toggle("CameraView/2DToggle").IsOn()) << "one camera view at a time";
    PressBackKey();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});

    // The restart: the new scene knows nothing of the old one but what is in the file.
    StartOnStoreFile();
    // The choices are stored as numbers: hard as 1, the 3D view as 2, the knob as 3. The fallbacks
    // differ from what is expected, so a missing key fails too.
    EXPECT_EQ(Prefs::Load(GameController::PREF_COMPUTER_LEVEL, 0), 1);
    EXPECT_EQ(Prefs::Load(SettingsUI::CAMERA_VIEW, 0), 2);
    EXPECT_EQ(Prefs::Load(SettingsUI::PIECE_TYPE, 0), 3);
    EXPECT_EQ(Prefs::Load(SettingsUI::AUTO_THROW, 0), 1);
    EXPECT_EQ(Prefs::Load(SettingsUI::AUTO_MOVE, 0), 1);
    // Fast animations were not touched, and -1 coming back shows that no default was written for
    // them.
    EXPECT_EQ(Prefs::Load(SettingsUI::FAST_ANIMATIONS, -1), -1) << "showing the stored options writes nothing";
    for (const char* path : {"ComputerLevel/HardToggle", "CameraView/3DToggle", "PieceType/KnobToggle",
                             "AutoThrowToggle", "AutoMoveToggle"})
        EXPECT_TRUE(Toggle(path).IsOn()) << path;
    for (const char* path : {"ComputerLevel/StandardToggle", "CameraView/2DToggle", "PieceType/PieceToggle",
                             "PieceType/PawnToggle"})
        EXPECT_FALSE(Toggle(path).IsOn()) << path;
}

TEST_F(SettingsUITest, StoredValuesOutsideTheChoicesShowTheFirstChoice) {
    // Camera 5, piece 0 and level 2 have no toggle and show the first of their group; camera 2 and
    // piece 2 are real choices and show theirs. A null toggle marks the plain switch, where a
    // stored 2 must read as off.
    const struct {
        const char* key;
        int stored;
        const char* shownOn;
    } cases[] = {
        {SettingsUI::CAMERA_VIEW, 5, "CameraView/2DToggle"}, {SettingsUI::CAMERA_VIEW, 2, "CameraView/3DToggle"},
        {SettingsUI::PIECE_TYPE, 0, "PieceType/PieceToggle"}, {SettingsUI::PIECE_TYPE, 2, "PieceType/PawnToggle"},
        {GameController::PREF_COMPUTER_LEVEL, 2, "ComputerLevel/StandardToggle"},
        {SettingsUI::AUTO_MOVE, 2, nullptr},
    };
    for (const auto& c : cases) {
        CreateScene();
        // Saved before the screens are added, as they read the store when they start.
        Prefs::Save(c.key, c.stored);
        AddScreens();
        if (c.shownOn) EXPECT_TRUE(Toggle(c.shownOn).IsOn()) << c.key << " = " << c.stored;
        else EXPECT_FALSE(Toggle("AutoMoveToggle").IsOn()) << "only 1 is on";
        EXPECT_EQ(Prefs::Load(c.key, -1), c.stored) << "the stored value is left as it is";
    }
}

TEST_F(SettingsUITest, FastAnimationsHoldTheComputersOnAndGiveBackItsStoredChoice) {
    // Both stored choices are tried: with off stored, the toggle must first be forced on and later
    // fall back; with on stored, it must stay on throughout.
    for (const bool storedAi : {false, true}) {
        CreateScene();
        Prefs::Save(SettingsUI::FAST_AI_ANIMATIONS, storedAi);
        AddScreens();
        UiToggle& fast = Toggle("FastAnimationsToggle");
        UiToggle& ai = Toggle("FastAIAnimationsToggle");
        // Copied before the first press as the measure for the greyed and the restored colour.
        const UiColor sceneColor = CheckBoxColor("FastAIAnimationsToggle");
        ASSERT_EQ(ai.IsOn(), storedAi);

        fast.Press();
        EXPECT_TRUE(ai.IsOn());
        EXPECT_FALSE(ai.Interactable());
        EXPECT_NE(CheckBoxColor("FastAIAnimationsToggle"), sceneColor) << "greyed out";
        EXPECT_EQ(Prefs::Load(SettingsUI::FAST_ANIMATIONS, 0), 1);
        // The forced state is for show. Were it stored, the player's own choice would be lost once
        // fast animations are switched off.
        EXPECT_EQ(Prefs::Load(SettingsUI::FAST_AI_ANIMATIONS, false), storedAi) << "forcing it on stores nothing";

        fast.Press();
        EXPECT_EQ(ai.IsOn(), storedAi);
        EXPECT_TRUE(ai.Interactable());
        EXPECT_EQ(CheckBoxColor("FastAIAnimationsToggle"), sceneColor);
        // The fallback 1 would betray a missing key, so the 0 must have been written.
        EXPECT_EQ(Prefs::Load(SettingsUI::FAST_ANIMATIONS, 1), 0);
        ai.Press();
        // Unlocked again, the toggle stores the player's press. The fallback is the old choice, so
        // an unwritten key fails here.
        EXPECT_EQ(Prefs::Load(SettingsUI::FAST_AI_ANIMATIONS, storedAi), !storedAi);
    }
}

// The hold must also apply when the option comes from the store and no press has happened. The -1
// shows that the start wrote nothing for the computer's option.
TEST_F(SettingsUITest, FastAnimationsStoredOnHoldTheComputersOnAtStart) {
    CreateScene();
    Prefs::Save(SettingsUI::FAST_ANIMATIONS, 1);
    AddScreens();
    EXPECT_TRUE(Toggle("FastAIAnimationsToggle").IsOn());
    EXPECT_FALSE(Toggle("FastAIAnimationsToggle").Interactable());
    EXPECT_EQ(Prefs::Load(SettingsUI::FAST_AI_ANIMATIONS, -1), -1);
}

TEST_F(SettingsUITest, TheListsOfSettingsAndHelpEndAboveTheBanner) {
    Start();
    for (const char* button : {"MainMenuPanel/Menu/Settings", "MainMenuPanel/Top/InfoButton"}) {
        Click(button);
        // The path is built from the panel just opened, so the same checks serve the settings and
        // the help list.
        UiObject& list = tree.Require("UI/Canvas/" + controller->ActivePanel()->Name() + "/ScrollView");
        // The height of the list's lower edge without a banner, which it must return to once the
        // banner goes.
        const float sceneBottom = list.RectTransform().OffsetMin().y;
        ads.bannerVisible = true;
        // Height and visibility are set before the event is raised, since the event itself carries
        // no height.
        ads.bannerHeight = 150;
        EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(true);
        // The banner is measured in pixels and the list in canvas units, hence the division: at a
        // scale of 2, a banner of 150 pixels would lift the edge by 75.
        EXPECT_FLOAT_EQ(list.RectTransform().OffsetMin().y, sceneBottom + 150.0f / controller->canvasScaler())
            << button;
        ads.bannerVisible = false;
        EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(false);
        EXPECT_FLOAT_EQ(list.RectTransform().OffsetMin().y, sceneBottom) << button;
        // Back to the main menu, where the next turn looks for its button.
        PressBackKey();
    }
}

// Needs nothing beyond the shared fixture; the class gives the help tests a name of their own.
class InfoUITest : public ShellScreensTest {};

TEST_F(InfoUITest, TheHelpPageExplainsPlayControlsAndTheWaysToPlayAnotherPerson) {
    Start();
    Click("MainMenuPanel/Top/InfoButton");
    ASSERT_EQ(ShownPanels(), std::vector<std::string>{"HelpPanel"});
    std::string page;
    UiObject& content = ScrollContent(info->panel);
    for (std::size_t i = 0; i < content.ChildCount(); ++i) {
        UiObject& block = content.Child(i);
        // A block is either a container with a child named Text or a text itself. One that is
        // neither gives null below and adds nothing to the page.
        const UiObject* body = block.FindByName("Text");
        // The line break keeps blocks apart, so a phrase has to stand within one block to be
        // found.
        if (const UiText* text = body ? body->Get<UiText>() : block.Get<UiText>()) page += text->PlainText() + "\n";
    }
    // Phrases and not whole sentences, so the page can be reworded as long as it still covers
    // rules, mouse, keyboard and the three ways to reach another player.
    for (const char* words :
         {"How to play", "six ships", "destroy the whole", "Mouse and touch", "right-click", "Keyboard", "Shift+Tab",
          "Escape", "1 to 6", "R turns", "Backspace", "Enter or Space fires", "Playing another person", "Wi-Fi:",
          "Bluetooth:", "Online:"})
        EXPECT_NE(page.find(words), std::string::npos) << words << " in\n" << page;
    PressBackKey();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
}

// The maker's feedback endpoint on a real local server, answering with the status it is given.
class FeedbackEndpoint {
public:
    FeedbackEndpoint() {
        mServer.Routes().Post("/app/feedback", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on a thread of the server while the test reads the list. A request
            // is recorded before its status is set, so one answered with 500 counts as received
            // too.
            std::lock_guard lock(mMutex);
            mReceived.push_back(request);
            response.status = mStatus;
        });
        mServer.Start();
    }
    std::string BaseUrl() const { return mServer.Url(""); }
    // Holds for all later requests until changed; the status is atomic because the server's
    // threads read it.
    void Answer(int status) { mStatus = status; }
    std::vector<httplib::Request> Received() {
        std::lock_guard lock(mMutex);
        return mReceived;
    }

private:
    testing::LocalHttpServer mServer;
    std::atomic<int> mStatus{200};
    std::mutex mMutex;
    std::vector<httplib::Request> mReceived;
};

class FeedbackUITest : public ShellScreensTest {
protected:
    // The game's connections close before the server stops, which would otherwise wait for them.
    void TearDown() override {
        // The activation refers to the scene and so goes first.
        active.reset();
        scene.reset();
    }
    // Builds a fresh scene and ends with the feedback dialog open. The address for feedback is a
    // parameter so that a test can point it at a place where no server listens, while the other
    // addresses stay on the local one.
    void Open(const std::string& feedbackBaseUrl) {
        CreateScene();
        scene->Log().SetEcho(false);
        // The server has a route for feedback alone, so the probe gets a 404 and is not recorded
        // among the received requests.
        manager = &scene->AddComponent<GameManager>(
            GameManager::Endpoints{endpoint.BaseUrl(), feedbackBaseUrl, endpoint.BaseUrl() + "/probe", 10.0});
        AddScreens();
        // Waits out the request made at the start, so that whatever is pending later comes from
        // the feedback dialog.
        Settle();
        Click("MainMenuPanel/Top/FeedbackButton");
        ASSERT_TRUE(Shown("FeedbackPanel"));
    }
    void Type(const char* field, const std::string& text) {
        // Typed text goes to the focused field, so the focus is set first. The panel's first child
        // is the dialog that holds the fields.
        uiInput.Focus(FirstChild(feedback->panel).Require(field).Require<UiInputField>());
        uiInput.Type(text);
    }
    // Returns a reference into the current scene's field; it must not be kept across another Open.
    const std::string& Typed(const char* field) {
        return FirstChild(feedback->panel).Require(field).Require<UiInputField>().Text();
    }
    UiButton& SendButton() {
        return FirstChild(feedback->panel).Require("Buttons/PositiveButton").Require<UiButton>();
    }
    // Steps frames until no request is in flight (a guard keeps a broken test from hanging).
    void Settle() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (manager->PendingRequests() > 0 && std::chrono::steady_clock::now() < giveUp) {
            // Going through Frame keeps the whole user interface running, so the dialog can react
            // to the answer while the test waits.
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(manager->PendingRequests(), 0u);
    }

    FeedbackEndpoint endpoint;
    GameManager* manager = nullptr;
};

TEST_F(FeedbackUITest, ABadAddressOrAnEmptyMessageIsRefusedWithANoticeAndNothingIsSent) {
    const struct {
        const char* email;
        const char* message;
        const char* notice;
    } cases[] = {
        {"player..one@example.com", "Great game", "E-mail address is not valid"},
        {"player@localhost", "Great game", "E-mail address is not valid"},
        {"player@example.com", "", "Feedback is empty"},
    };
    // The address is judged in the first two cases, where the message is fine; in the third the
    // address is fine and the message is missing.
    for (const auto& c : cases) {
        Open(endpoint.BaseUrl());
        Type("EmailInputField", c.email);
        Type("FeedbackInputField", c.message);
        Click("FeedbackPanel/Dialog/Buttons/PositiveButton");
        EXPECT_EQ(toast->ShownText(), c.notice) << c.email;
        EXPECT_TRUE(Shown("FeedbackPanel"));
        EXPECT_TRUE(SendButton().Interactable());
        // What was typed has to survive the refusal, so the player can correct it.
        EXPECT_EQ(Typed("EmailInputField"), c.email);
        // Checked right after the click and without Settle, so a request just started would still
        // be seen.
        EXPECT_EQ(manager->PendingRequests(), 0u);
    }
    EXPECT_TRUE(endpoint.Received().empty());
    // The last case had a valid address, so this is the colour of an unmarked one. It is copied
    // because the next Open replaces the scene.
    const UiColor shown = Canvas().Require("FeedbackPanel/Dialog/EmailInputField/Text").Require<UiText>().Color();
    Open(endpoint.BaseUrl());
    Type("EmailInputField", "not an address");
    Click("FeedbackPanel/Dialog/Buttons/PositiveButton");
    const UiText& email = Canvas().Require("FeedbackPanel/Dialog/EmailInputField/Text").Require<UiText>();
    EXPECT_NE(email.Color(), shown) << "the wrong address is marked";
}

TEST_F(FeedbackUITest, FeedbackReachesTheServerWithTheFormFieldsAndTheDialogClears) {
    // The address is optional: an empty one is sent as an empty field instead of being refused.
    for (const char* email : {"player@example.com", ""}) {
        Open(endpoint.BaseUrl());
        // The server outlives the scenes, so its list grows over the turns: from 0 to 1, then from
        // 1 to 2.
        const std::size_t before = endpoint.Received().size();
        Type("EmailInputField", email);
        // The ampersand also parts the fields of a form. Reading the message back whole below
        // proves that it was encoded.
        Type("FeedbackInputField", "The fleet set-up is great & quick");
        Click("FeedbackPanel/Dialog/Buttons/PositiveButton");
        // Looked at before Settle, while the request is still under way.
        EXPECT_FALSE(SendButton().Interactable()) << "one send at a time";
        Settle();

        const auto received = endpoint.Received();
        ASSERT_EQ(received.size(), before + 1) << email;
        const httplib::Request& form = received.back();
        // Every search goes on from the field found before, which checks the order as well as the
        // presence.
        std::size_t at = 0;
        for (const char* field : {"a=", "&av=", "&e=", "&m=", "&dm=", "&dt=", "&os="}) {
            const std::size_t next = form.body.find(field, at);
            ASSERT_NE(next, std::string::npos) << field << " in " << form.body;
            at = next;
        }
        EXPECT_EQ(form.get_param_value("a"), ApplicationInfo::Current().productName);
        EXPECT_EQ(form.get_param_value("av"), ApplicationInfo::Current().version);
        EXPECT_EQ(form.get_param_value("e"), email);
        EXPECT_EQ(form.get_param_value("m"), "The fleet set-up is great & quick");
        EXPECT_EQ(toast->ShownText(), "Thank you for your feedback");
        EXPECT_FALSE(Shown("FeedbackPanel"));
        // The fields are emptied although the dialog is hidden, so the next opening starts blank.
        EXPECT_EQ(Typed("EmailInputField"), "");
        EXPECT_EQ(Typed("FeedbackInputField"), "");
    }
}

TEST_F(FeedbackUITest, AFailedSendKeepsTheTextsAndSaysSo) {
    // A server answering 500, and an address where no server listens.
    std::string noServer;
    {
        // The block ends the server's life but keeps its address, which leaves a port that refuses
        // connections.
        testing::LocalHttpServer closed;
        closed.Start();  // stopping a running server closes its port
        noServer = closed.Url("");
    }
    endpoint.Answer(500);
    // An error status and a refused connection take different ways through the client but must
    // look the same to the player.
    for (const std::string& url : {endpoint.BaseUrl(), noServer}) {
        Open(url);
        Type("EmailInputField", "player@example.com");
        Type("FeedbackInputField", "Please add a bigger grid");
        Click("FeedbackPanel/Dialog/Buttons/PositiveButton");
        Settle();
        EXPECT_EQ(toast->ShownText(), "Feedback failed to send, check internet connection") << url;
        EXPECT_TRUE(Shown("FeedbackPanel"));
        EXPECT_TRUE(SendButton().Interactable()) << "the player may try again";
        EXPECT_EQ(Typed("EmailInputField"), "player@example.com");
        // Both texts stay, so another try needs no typing.
        EXPECT_EQ(Typed("FeedbackInputField"), "Please add a bigger grid");
    }
    EXPECT_EQ(endpoint.Received().size(), 1u) << "the 500 reached the server, the other went nowhere";
}

TEST_F(FeedbackUITest, TheCloseButtonAndTheBackKeyCloseTheDialogOverTheMenu) {
    Open(endpoint.BaseUrl());
    Click("FeedbackPanel/Dialog/Buttons/NegativeButton");
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
    // Opening it a second time also shows that the close button left the menu usable.
    Click("MainMenuPanel/Top/FeedbackButton");
    // One press of the back key must close the dialog and stop there; if the menu took it as well,
    // the quit dialog would appear in the list.
    PressBackKey();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"}) << "closed, and no quit dialog";
}

}  // namespace
}  // namespace gsd
