/*
 * Runs the chat window of a match, from typed text to shown and sent lines. SendMessage escapes
 * the player's line once and hands that same wire form both to AddMessage, for the own window, and
 * to the communication object, for the other players; AddMessage decodes it just before display.
 * The window's active flag decides whether a new line scrolls into view or tints the chat button.
 * Awake has to run before the buttons react, and ShowChat and HideChat switch Update on and off
 * along with the window.
 */
#include "multiplayer/Chat.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/MatchPorts.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/MultiplayerMessage.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {

namespace {

struct Entity {
    char character;
    std::string_view reference;
};
constexpr std::array<Entity, 5> ENTITIES = {
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}}};

// Works in one pass over the input, so the ampersand of a reference just written is not escaped
// again: a<b becomes a&lt;b.
std::string EscapeXml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto* entity = std::find_if(ENTITIES.begin(), ENTITIES.end(), [c](const Entity& e) { return e.character == c; });
        if (entity == ENTITIES.end())
            escaped += c;
        else
            escaped += entity->reference;
    }
    return escaped;
}

// Turns the five references back into their characters; anything else stays as written.
std::string UnescapeXml(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto* entity = text[i] != '&' ? ENTITIES.end()
                                            : std::find_if(ENTITIES.begin(), ENTITIES.end(), [&](const Entity& e) {
                                                  // Near the end of the text substr returns a shorter
                                                  // piece, which cannot equal a longer reference, so a
                                                  // cut-off "&am" is copied as written.
                                                  return text.substr(i, e.reference.size()) == e.reference;
                                              });
        if (entity == ENTITIES.end()) {
            plain += text[i++];
        } else {
            plain += entity->character;
            // Skipping the whole reference keeps decoding to a single level: "&amp;lt;" yields
            // "&lt;" and not "<".
            i += entity->reference.size();
        }
    }
    return plain;
}

constexpr UiColor WHITE{1.0f, 1.0f, 1.0f, 1.0f};

UiObject& ScrollContent(UiObject& window) {
    UiObject& scrollView = window.Require("ScrollView");
    UiObject* content = scrollView.Require<UiScrollView>().Content();
    if (!content) throw UiMissingObject(scrollView.Describe() + " has no content to hold the chat lines");
    return *content;
}

}  // namespace

// The window is bound before the line container and the text field because both are looked up
// inside it; the member order in the class has to keep it that way.
Chat::Chat(UiObject& sceneObject, const UiTree& tree)
    : panel(sceneObject.Child(0).Require(PANEL)),
      messageTemplate(tree.RequireTemplate(MESSAGE_TEMPLATE)),
      mWindow(panel.Require("Panel")),
      mLines(ScrollContent(mWindow)),
      mChatButton(panel.Require("ChatButton")),
      mChatButtonImage(mChatButton.Require<UiImage>()),
      mText(mWindow.Require("Text").Require<UiInputField>()) {
    // The result is not used: AddMessage needs a label on each clone, so the template is asked for
    // one when the chat is built.
    messageTemplate.Require<UiText>();
    // A limit of 0 stands for no limit and is replaced like one that is too large; a smaller limit
    // set by the scene is kept.
    if (mText.CharacterLimit() == 0 || mText.CharacterLimit() > MAX_MESSAGE_LENGTH)
        mText.SetCharacterLimit(MAX_MESSAGE_LENGTH);
}

// Takes back both registrations made in Awake, so that neither lookup can return a destroyed chat.
Chat::~Chat() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<MatchChat>(this);
}

void Chat::Awake() {
    Scene& scene = GetScene();
    scene.RegisterInstance(this);
    scene.RegisterInstance<MatchChat>(this);
    mChatButton.Require<UiButton>().OnClick().AddListener([this] { SwitchVisibility(); });
    mWindow.Require("SendButton").Require<UiButton>().OnClick().AddListener([this] { SendMessage(); });
    SetEnabled(false);
}

// Runs only while the window is open.
void Chat::Update() {
    if (GetScene().GetUiInput().FocusedField() == &mText) {
        mKeyboard = true;  // a tap on the field, or ShowTouchKeyboard, gave it the keyboard
        return;
    }
    // Without an edit in progress a Return belongs to something else and must not send the field's
    // text.
    if (!mKeyboard) return;
    // Editing ended: with Return the line is sent; any other way (back key, a tap elsewhere) is a
    // cancel that leaves the text as it is.
    mKeyboard = false;
    if (GetScene().GetInput().InputString().find('\n') != std::string::npos) SendMessage();
}

void Chat::SetPanelVisibility(bool visible) { panel.SetActive(visible); }

// Reads the window's own flag, so a window left open still counts as open while the surrounding
// panel is hidden.
bool Chat::IsChatWindowOpenned() const { return mWindow.ActiveSelf(); }

void Chat::ShowChat() {
    SetEnabled(true);
    mWindow.SetActive(true);
    // Picture, tint and position change together; setting white here also clears the unread tint
    // left by lines that arrived while the window was closed.
    mChatButtonImage.SetTexture(closeSprite);
    mChatButtonImage.SetColor(WHITE);
    mChatButton.RectTransform().anchoredPosition = OPEN_BUTTON_POSITION;
    ScrollToBottom();
}

void Chat::HideChat() {
    mWindow.SetActive(false);
    mChatButtonImage.SetTexture(messageSprite);
    mChatButtonImage.SetColor(WHITE);
    mChatButton.RectTransform().anchoredPosition = CLOSED_BUTTON_POSITION;
    SetEnabled(false);
}

void Chat::SwitchVisibility() {
    if (IsChatWindowOpenned())
        HideChat();
    else
        ShowChat();
}

void Chat::ShowTouchKeyboard() {
    // The field keeps its text while the keyboard edits it; an empty one shows the placeholder.
    GetScene().GetUiInput().Focus(mText);
    mKeyboard = true;
}

void Chat::SendMessage() {
    // Ends the current edit, so Update does not look for a Return again unless the field regains
    // the focus.
    mKeyboard = false;
    const std::string text = mText.Text();
    // The placeholder text counts as no input, so a player cannot send exactly that sentence.
    if (text.empty() || text == PLACEHOLDER) return;
    MultiplayerMatch* match = GetScene().Find<MultiplayerMatch>();
    const MultiplayerParticipant* me = match ? match->MyParticipant() : nullptr;
    if (!me) return;  // no match to talk to
    // The name is escaped along with the text, since the receiver decodes the whole line: Ann
    // typing a<b gives "[Ann]: a&lt;b". The field is emptied only after this point, so text that
    // could not be sent stays in it.
    const std::string line = EscapeXml("[" + me->name + "]: " + text);
    ResetText();
    AddMessage(line);
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MultiplayerMessage::TYPE_CHAT_MESSAGE, {{MultiplayerMessage::CHAT_MESSAGE, line}});
    if (auto* analytics = GetScene().Find<AnalyticsPort>()) analytics->LogEvent("Chat", "action", "MessageSent");
}

void Chat::AddMessage(const std::string& text) {
    UiObject& line = Clone(messageTemplate, mLines);
    UiText& label = line.Require<UiText>();
    // Rich text is switched off before the decoded text is set, because decoding can bring back
    // angle brackets that would otherwise act as formatting tags.
    label.SetRichText(false);
    label.SetText(UnescapeXml(text));
    // One line is added per call, so removing one is enough: the 51st line pushes out child 0, the
    // oldest.
    if (mLines.ChildCount() > MAX_LINES) mLines.Child(0).Destroy();
    if (IsChatWindowOpenned())
        ScrollToBottom();
    else
        mChatButtonImage.SetColor(UNREAD_COLOR);
}

std::vector<std::string> Chat::Lines() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < mLines.ChildCount(); ++i) lines.push_back(mLines.Child(i).Require<UiText>().Text());
    return lines;
}

// Puts the chat back to its state before a match. The loop depends on Destroy taking the child out
// of the container at once, as it ends only when the count reaches 0.
void Chat::Clear() {
    while (mLines.ChildCount() > 0) mLines.Child(mLines.ChildCount() - 1).Destroy();
    ResetText();
    SetPanelVisibility(false);
    // Comes after the lines are gone and also resets the button's tint, so no unread mark is
    // carried into the next match.
    HideChat();
}

void Chat::ResetText() { mText.SetText(""); }

void Chat::ScrollToBottom() {
    // Position 0 is the lower end of the scroll range, where the newest line stands.
    mWindow.Require("ScrollView").Require<UiScrollView>().SetVerticalNormalizedPosition(0.0f);
}

}  // namespace gsd
