#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "multiplayer/MatchHooks.h"
#include "multiplayer/MultiplayerMessage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

class UiImage;
class UiInputField;
class UiObject;
class UiTree;

// The chat of a multiplayer match: a button that opens a small window where the players exchange
// one-line messages. Lines travel as chat messages (type 17) to every participant.
//
// A line is handed to AddMessage in its wire form, the five XML special characters written as
// entity references, by the dispatcher and by SendMessage alike; it is shown with them turned
// back into characters and without rich-text tags, so a peer's line shows as typed.
//
// Registered in its scene as itself and as the match's chat (MatchChat).
class Chat : public Component, public MatchChat {
public:
    static constexpr const char* PANEL = "ChatPanel";
    static constexpr const char* MESSAGE_TEMPLATE = "ChatMessage";
    static constexpr const char* PLACEHOLDER = "Enter message...";
    static constexpr std::size_t MAX_LINES = 50;
    // The most characters the field takes, whatever the scene says: a character takes at most 10
    // bytes on the wire (' is written &apos;, which the text escapes once more), and half of the
    // longest text is left for the header and the name.
    static constexpr std::size_t MAX_MESSAGE_LENGTH = MultiplayerMessage::MAX_TEXT_LENGTH / 2 / 10;
    // The chat button's tint while a line waits unread (RGB 57, 170, 216).
    static constexpr UiColor UNREAD_COLOR{0.22352941f, 0.6666667f, 0.84705883f, 1.0f};
    static constexpr Vector2 OPEN_BUTTON_POSITION{-65.0f, 755.0f};
    static constexpr Vector2 CLOSED_BUTTON_POSITION{-65.0f, 65.0f};

    // "ChatPanel" is found under the first child of `sceneObject`, the line template in `tree`.
    Chat(UiObject& sceneObject, const UiTree& tree);
    ~Chat() override;

    static Chat* Instance() { return CurrentInstance<Chat>(); }

    UiObject& panel;
    const UiObject& messageTemplate;
    // The chat button's pictures, by name: window closed, window open.
    std::string messageSprite;
    std::string closeSprite;

    // --- MatchChat
    void SetPanelVisibility(bool visible) override;
    void AddMessage(const std::string& text) override;
    void Clear() override;

    bool IsChatWindowOpenned() const;
    bool opened() const { return IsChatWindowOpenned(); }
    void ShowChat();
    void HideChat();
    void SwitchVisibility();
    void ShowTouchKeyboard();
    void SendMessage();

    // The lines shown, oldest first.
    std::vector<std::string> Lines() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void ResetText();
    void ScrollToBottom();

    UiObject& mWindow;
    UiObject& mLines;
    UiObject& mChatButton;
    UiImage& mChatButtonImage;
    UiInputField& mText;
    // The on-screen keyboard stands for the text field holding the keyboard focus.
    bool mKeyboard = false;
};

}  // namespace gsd
