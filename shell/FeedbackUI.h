#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

class UiObject;
class UiInputField;
class UiText;
class UiButton;

// The dialog that sends the player's feedback: an optional e-mail address, checked, and a message.
// A failed send keeps both texts for another try.
class FeedbackUI : public Component {
public:
    // "FeedbackPanel" is found under the first child of `sceneObject`.
    explicit FeedbackUI(UiObject& sceneObject);
    ~FeedbackUI() override;

    static FeedbackUI* Instance() { return CurrentInstance<FeedbackUI>(); }

    UiObject& panel;

    void Show();
    void Hide();
    void SendFeedback();
    void EnableSend();
    void ClearFeedback();

protected:
    void Awake() override;

private:
    void PaintEmail(const UiColor& color);

    UiInputField& mEmail;
    UiText& mEmailText;
    UiInputField& mFeedback;
    UiButton& mSendButton;
    UiColor mEmailColor;  // the scene's, shown while the address is not known to be wrong
};

}  // namespace gsd
