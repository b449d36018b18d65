/*
 * Runs the chat window and the colour picker on a user interface loaded from chat.xml, for devices
 * that share one simulated network. A ChatDevice loads the scene, lets a test edit it, adds both
 * components and steps once. Tests then act through Do, which makes that device's scene the active
 * one, and afterwards read the UI tree or the packets the network has recorded. No test here makes
 * the network deliver, so a line reaches the other side only when a test hands it to that device's
 * chat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "board_ui/BoardRenderer.h"
#include "core/GameController.h"
#include "multiplayer/Chat.h"
#include "multiplayer/ColorPicker.h"
#include "platform/gui/GuiDrawList.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiSelectables.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"

namespace gsd::test {
namespace {

const std::filesystem::path kSceneDir = GSD_SCENE_DIR;
constexpr UiColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A device of an online match with the chat window and the colour picker of the scene file.
// `editScene` changes the loaded scene before the chat is made from it.
struct ChatDevice {
    // The order matters: the scene is loaded, then edited, and only then do the components look up
    // their parts in it. An edit made after AddComponent would miss what the chat takes from the
    // scene while it is made.
    ChatDevice(TestNetwork& network, const std::string& id, const std::string& name,
               const std::function<void(UiTree&)>& editScene = {})
        : device(network, id, name) {
        // The guard lasts until the constructor ends, so loading, adding the components and the
        // first step all run with this device's scene active, also when a second device exists.
        Scene::Activation active(device.scene);
        UiTree& ui = device.scene.GetUi();
        // A fatal ASSERT returns from the function it stands in, which a constructor does not
        // allow, so a failed load is recorded as a non-fatal failure.
        EXPECT_TRUE(LoadSceneFile(ui, kSceneDir / "chat.xml"));
        if (editScene) editScene(ui);
        chat = &device.scene.AddComponent<Chat>(ui.Require("ChatUI"), ui);
        // These two names are what the tests later find as the button's texture: the chat icon
        // while the window is closed, the close icon while it is open.
        chat->messageSprite = "icon_chat";
        chat->closeSprite = "icon_close";
        picker = &device.scene.AddComponent<MultiplayerColorPicker>(ui.Require("ChatUI"));
        device.scene.Step(0.0f);
    }
    // Runs the code at once and drops the activation on return, so a lambda may capture the test's
    // locals by reference.
    template <class Code>
    void Do(Code code) {
        Scene::Activation active(device.scene);
        code();
    }
    UiObject& Window() { return chat->panel.Require("Panel"); }
    UiInputField& Field() { return Window().Require("Text").Require<UiInputField>(); }
    UiImage& ButtonImage() { return chat->panel.Require("ChatButton").Require<UiImage>(); }
    // Sends by the same route as a user, through the field and the send button, instead of calling
    // the chat. Callers wrap it in Do because the button's handler needs the active scene.
    void Type(const std::string& text) {
        Field().SetText(text);
        Window().Require("SendButton").Require<UiButton>().Press();
    }

    Device device;
    // The scene owns both components; these pointers are valid only as long as `device` is.
    Chat* chat = nullptr;
    MultiplayerColorPicker* picker = nullptr;
};

class ChatWindow : public ::testing::Test {
protected:
    // Both devices are made first, then each lists the other as a participant, since a match knows
    // only the participants it was given.
    void SetUp() override {
        anna = std::make_unique<ChatDevice>(network, "P1", "Anna");
        ben = std::make_unique<ChatDevice>(network, "P2", "Ben");
        anna->device.match.AddParticipant("P2", "Ben");
        ben->device.match.AddParticipant("P1", "Anna");
    }
    // Counts what Anna's device handed to the network, whether or not it was ever delivered.
    std::vector<Packet> ChatPackets() const { return network.SentBy("P1", MultiplayerMessage::TYPE_CHAT_MESSAGE); }

    // Declared before the devices that are built on it, so it is destroyed after them.
    TestNetwork network;
    std::unique_ptr<ChatDevice> anna;
    std::unique_ptr<ChatDevice> ben;
};

TEST_F(ChatWindow, KeepsTheLastFiftyLines) {
    anna->Do([&] {
        for (int i = 1; i <= 51; ++i) anna->chat->AddMessage("line " + std::to_string(i));
    });
    const std::vector<std::string> lines = anna->chat->Lines();
    ASSERT_EQ(lines.size(), Chat::MAX_LINES);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 51");
}

TEST_F(ChatWindow, ALineArrivingWhileClosedMarksTheButtonUntilTheWindowOpens) {
    anna->Do([&] { anna->chat->AddMessage("[Ben]: hi"); });
    EXPECT_EQ(anna->ButtonImage().Color(), Chat::UNREAD_COLOR);

    anna->Do([&] { anna->chat->SwitchVisibility(); });
    EXPECT_TRUE(anna->chat->IsChatWindowOpenned());
    EXPECT_EQ(anna->ButtonImage().Color(), kWhite);
    EXPECT_EQ(anna->ButtonImage().Texture(), "icon_close");
    EXPECT_EQ(anna->chat->panel.Require("ChatButton").RectTransform().anchoredPosition, Chat::OPEN_BUTTON_POSITION);
    // The same call that marked the button while the window was closed must leave it white now.
    anna->Do([&] { anna->chat->AddMessage("[Ben]: still there?"); });
    EXPECT_EQ(anna->ButtonImage().Color(), kWhite) << "a line read as it comes is no unread one";

    anna->Do([&] { anna->chat->SwitchVisibility(); });
    EXPECT_FALSE(anna->chat->IsChatWindowOpenned());
    EXPECT_EQ(anna->ButtonImage().Texture(), "icon_chat");
    EXPECT_EQ(anna->chat->panel.Require("ChatButton").RectTransform().anchoredPosition, Chat::CLOSED_BUTTON_POSITION);
}

TEST_F(ChatWindow, AnEmptyFieldOrThePlaceholderSendsNothing) {
    // The placeholder counts as no input even when it is set as the field's real text.
    for (const char* text : {"", Chat::PLACEHOLDER}) {
        anna->Do([&] { anna->Type(text); });
        EXPECT_TRUE(ChatPackets().empty()) << '"' << text << '"';
        EXPECT_TRUE(anna->chat->Lines().empty());
    }
}

// The sender escapes the five XML characters into the line; both sides show it as typed, and a
// peer's rich-text tags stay plain text.
TEST_F(ChatWindow, ALineShowsAsTypedOnBothSides) {
    // Holds all five characters that XML escapes: <, >, &, the double quote and the apostrophe.
    const std::string typed = R"(<b>big</b> & "quotes" 'too')";
    anna->Do([&] { anna->Type(typed); });
    const std::string shown = "[Anna]: " + typed;
    EXPECT_EQ(anna->chat->Lines(), std::vector<std::string>{shown}) << "the sender sees its line at once";
    EXPECT_TRUE(anna->Field().Text().empty()) << "the field goes back to its placeholder";

    const std::vector<Packet> sent = ChatPackets();
    ASSERT_EQ(sent.size(), 1u);
    const MessageReading reading = ReceivedMessage::Read(sent[0].text, true);
    ASSERT_TRUE(reading.message);
    const std::optional<std::string_view> line = reading.message->First(MultiplayerMessage::CHAT_MESSAGE);
    ASSERT_TRUE(line);
    // The reader hands the value out still escaped. Turning it back is left to AddMessage on the
    // receiving side, which the check on Ben's lines below proves.
    EXPECT_EQ(*line, "[Anna]: &lt;b&gt;big&lt;/b&gt; &amp; &quot;quotes&quot; &apos;too&apos;");

    ben->Do([&] { ben->chat->AddMessage(std::string(*line)); });
    EXPECT_EQ(ben->chat->Lines(), std::vector<std::string>{shown});
    // Each line is a child of the scroll view's content. Its rich text must be off, or the <b>
    // would be obeyed instead of shown.
    UiObject* content = ben->chat->panel.Require("Panel/ScrollView").Require<UiScrollView>().Content();
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->Child(0).Require<UiText>().RichText());
}

// Whatever limit the scene gives the field, a line typed into it fits in a text the peers read,
// even one made of the character that grows most on the wire; a tighter limit of the scene stays.
TEST_F(ChatWindow, TheFieldTakesNoLineTooLongToSend) {
    // The scene's own limit of 200 is tighter than what the wire needs, so the chat leaves it as
    // it is.
    EXPECT_EQ(anna->Field().CharacterLimit(), 200u);
    TestNetwork unlimitedNetwork;
    ChatDevice cid(unlimitedNetwork, "P3", "Cid", [](UiTree& ui) {
        // The path starts from the scene's tree because the chat, and with it `chat->panel`, does
        // not exist yet at this point. The value 0 takes the scene's limit away.
        ui.Require("ChatUI").Child(0).Require("ChatPanel/Panel/Text").Require<UiInputField>().SetCharacterLimit(0);
    });
    cid.device.match.AddParticipant("P1", "Anna");
    // An apostrophe travels as &apos;, six characters for one, and 100000 of them are too long for
    // one text even before escaping.
    cid.Do([&] { cid.Type(std::string(100000, '\'')); });
    const std::vector<Packet> sent = unlimitedNetwork.SentBy("P3", MultiplayerMessage::TYPE_CHAT_MESSAGE);
    // The line must be cut to fit, not refused: one packet goes out and no error is reported.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_LE(sent[0].text.size(), MultiplayerMessage::MAX_TEXT_LENGTH);
    EXPECT_TRUE(cid.device.errors.reports.empty());
}

TEST_F(ChatWindow, TheKeyboardSendsWithReturnAndACancelKeepsTheText) {
    Scene& scene = anna->device.scene;
    anna->Do([&] {
        anna->chat->SetPanelVisibility(true);  // as the match shows it
        anna->chat->ShowChat();
        anna->chat->ShowTouchKeyboard();
    });
    // The input is only queued here; the keyboard takes it over in the next step.
    scene.GetInput().Text("hello");
    scene.Step(0.1f);
    EXPECT_EQ(anna->Field().Text(), "hello");
    scene.GetInput().BackKey();  // cancels the keyboard
    scene.Step(0.1f);
    EXPECT_TRUE(ChatPackets().empty());
    EXPECT_EQ(anna->Field().Text(), "hello");

    // The reopened keyboard carries on from the text kept in the field, so " there" is added to
    // "hello". The newline sends the line and does not become part of it.
    anna->Do([&] { anna->chat->ShowTouchKeyboard(); });
    scene.GetInput().Text(" there\n");
    scene.Step(0.1f);
    ASSERT_EQ(ChatPackets().size(), 1u);
    EXPECT_EQ(anna->chat->Lines(), std::vector<std::string>{"[Anna]: hello there"});
}

TEST_F(ChatWindow, ClearingEmptiesAndHidesTheChat) {
    anna->Do([&] {
        anna->chat->SetPanelVisibility(true);
        anna->chat->ShowChat();
        anna->chat->AddMessage("[Ben]: bye");
        anna->Field().SetText("half typed");
        anna->chat->Clear();
    });
    EXPECT_TRUE(anna->chat->Lines().empty());
    EXPECT_TRUE(anna->Field().Text().empty());
    EXPECT_FALSE(anna->chat->panel.ActiveSelf());
    EXPECT_FALSE(anna->chat->IsChatWindowOpenned());
    EXPECT_FALSE(anna->chat->Enabled());
}

// The open window covers the board: no grid and no theme button are drawn under it (nor pressed),
// the remaining ships still are.
TEST_F(ChatWindow, TheOpenWindowHidesTheGridsAndTheThemeButton) {
    GameController* game = nullptr;
    anna->Do([&] {
        game = &anna->device.scene.AddComponent<GameController>();
        anna->device.scene.AddComponent<BoardRenderer>(*game);
    });
    anna->device.scene.Step(0.0f);
    game->gameType = GameController::GameType::Multiplayer;
    // Steps the scene first, so that the count comes from a draw list made after the last change
    // of state.
    const auto boardButtons = [&] {
        anna->device.scene.Step(0.0f);
        const auto& items = anna->device.scene.GetGui().DrawList().Items();
        return std::count_if(items.begin(), items.end(), [](const GuiDrawItem& item) {
            return item.control == GuiControl::Button && item.depth == 2;
        });
    };
    // Does not step, so it sees the draw list left by the latest call of boardButtons and has to
    // come after one.
    const auto labelShown = [&](std::string_view text) {
        const auto& items = anna->device.scene.GetGui().DrawList().Items();
        return std::any_of(items.begin(), items.end(), [&](const GuiDrawItem& item) { return item.text == text; });
    };
    const struct {
        GameController::GameState state;
        // 101 stands for the 100 cells of one grid plus the theme button.
        long buttons;  // the own or the opponent's grid, and the theme button
    } cases[] = {{GameController::GameState::Setup, 101}, {GameController::GameState::Running, 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.state));
        game->gameState = c.state;
        game->currentPlayer = game->MyPlayer();
        EXPECT_EQ(boardButtons(), c.buttons);
        anna->Do([&] { anna->chat->ShowChat(); });
        EXPECT_EQ(boardButtons(), 0);
        // Checks both directions: the label has to be there in Running, although the window is
        // open, and must be missing in Setup.
        EXPECT_EQ(labelShown("Enemy's remaining ships:"), c.state == GameController::GameState::Running);
        anna->Do([&] { anna->chat->HideChat(); });
        EXPECT_EQ(boardButtons(), c.buttons);
    }
}

TEST_F(ChatWindow, TheSwatchesHaveThirtySixDistinctColours) {
    std::set<std::tuple<float, float, float, float>> colours;
    for (int i = 1; i <= 36; ++i) {
        const UiColor c = anna->picker->GetColorOnIndex(i);
        EXPECT_EQ(c.a, 1.0f) << i;
        // A set keeps equal colours once, so two swatches of the same colour would bring its size
        // below 36.
        colours.insert({c.r, c.g, c.b, c.a});
    }
    EXPECT_EQ(colours.size(), 36u);
    // Swatch indices run from 1 to 36. An index past the end gives a colour with alpha 0, which no
    // swatch has.
    EXPECT_EQ(anna->picker->GetColorOnIndex(37), (UiColor{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(ChatWindow, DisablingTheRowOfTheSelectionMovesItToTheFirstFreeRow) {
    MultiplayerColorPicker& picker = *anna->picker;
    anna->Do([&] {
        picker.Show(2, nullptr);
        picker.DisableRow(0);
    });
    // Rows count from 0 and hold six swatches, indices count from 1. The selection lands on the
    // third swatch of the new row, 1 * 6 + 3 = 9 and later 2 * 6 + 3 = 15; the column is not
    // carried over, as it began on 2, the second swatch of row 0.
    EXPECT_EQ(picker.selectedIndex(), 9) << "the third swatch of row 1";
    EXPECT_EQ(picker.color(), picker.GetColorOnIndex(9));
    anna->Do([&] { picker.DisableRow(3); });
    EXPECT_EQ(picker.selectedIndex(), 9) << "another row leaves the selection alone";
    anna->Do([&] { picker.DisableRow(1); });
    EXPECT_EQ(picker.selectedIndex(), 15);
    EXPECT_EQ(picker.GetAvailableRow(), 2);
    anna->Do([&] { picker.EnableAllRows(); });
    EXPECT_EQ(picker.GetAvailableRow(), 0);
}

TEST_F(ChatWindow, ThePickerCallsBackOnceWithTheChoiceOrTheOldOneOnCancel) {
    MultiplayerColorPicker& picker = *anna->picker;
    UiObject& group = picker.panel.Require("ColorGroup");
    std::vector<int> answers;
    const auto answer = [&](int index, UiColor color) {
        answers.push_back(index);
        EXPECT_EQ(color, picker.GetColorOnIndex(index));
    };
    anna->Do([&] {
        picker.Show(1, answer);
        group.Require("Color7").Require<UiToggle>().Press();
        picker.panel.Require("ConfirmButton").Require<UiButton>().Press();
    });
    EXPECT_EQ(answers, std::vector<int>{7});
    EXPECT_FALSE(picker.IsShown());

    anna->Do([&] {
        // Cancelling answers with the index given to Show, here 7, and not with swatch 20 pressed
        // in between.
        picker.Show(7, answer);
        group.Require("Color20").Require<UiToggle>().Press();
        picker.panel.Require("CancelButton").Require<UiButton>().Press();
        picker.Hide();  // nobody to call any more
    });
    // The second 7 comes from the cancel. A third entry would mean that Hide called the callback
    // again after it had been answered.
    EXPECT_EQ(answers, (std::vector<int>{7, 7}));
    EXPECT_EQ(picker.selectedIndex(), 7);
}

}  // namespace
}  // namespace gsd::test
