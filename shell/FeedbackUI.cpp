/*
 * Runs the feedback dialog: it checks the input, hands it to GameManager and reacts to the answer.
 * Show arms the send button, SendFeedback disarms it for the length of a request, and a failed
 * answer arms it again. A successful answer empties the fields and closes the dialog, which leaves
 * the button disarmed until the next Show.
 */
#include "shell/FeedbackUI.h"

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EmailAddress.h"
#include "shell/GameManager.h"
#include "shell/PanelLookup.h"
#include "shell/Toast.h"

namespace gsd {

namespace {

const UiColor kInvalidEmailColor{0.85f, 0.1f, 0.1f, 1.0f};

}  // namespace

// mEmailColor is read here, before anything repaints the text, so it holds the colour to go back
// to after an invalid address.
FeedbackUI::FeedbackUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "FeedbackPanel")),
      mEmail(FirstChild(panel).Require("EmailInputField").Require<UiInputField>()),
      mEmailText(FirstChild(panel).Require("EmailInputField/Text").Require<UiText>()),
      mFeedback(FirstChild(panel).Require("FeedbackInputField").Require<UiInputField>()),
      mSendButton(FirstChild(panel).Require("Buttons/PositiveButton").Require<UiButton>()),
      mEmailColor(mEmailText.Color()) {
    OnClick(FirstChild(panel), "Buttons/NegativeButton", [this] { Hide(); });
    mSendButton.OnClick().AddListener([this] { SendFeedback(); });
}

FeedbackUI::~FeedbackUI() { GetScene().UnregisterInstance(this); }

void FeedbackUI::Awake() {
    GetScene().RegisterInstance(this);
    SetEnabled(false);
}

void FeedbackUI::Show() {
    SetEnabled(true);
    panel.SetActive(true);
    EnableSend();
}

void FeedbackUI::Hide() {
    panel.SetActive(false);
    SetEnabled(false);
}

void FeedbackUI::EnableSend() { mSendButton.SetInteractable(true); }

void FeedbackUI::SendFeedback() {
    const std::string email = mEmail.Text();
    // An empty address passes, since it is optional; a non-empty one has to be valid before the
    // message is looked at.
    if (!email.empty() && !IsValidEmailAddress(email)) {
        ShowToast("E-mail address is not valid", Toast::DURATION_LONG);
        PaintEmail(kInvalidEmailColor);
        return;
    }
    PaintEmail(mEmailColor);
    const std::string message = mFeedback.Text();
    if (message.empty()) {
        ShowToast("Feedback is empty", Toast::DURATION_SHORT);
        return;
    }
    // Checked before the button is disarmed, so a missing manager leaves the dialog ready for
    // another try.
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        ShowToast("Feedback failed to send, check internet connection", Toast::DURATION_LONG);
        return;
    }
    mSendButton.SetInteractable(false);
    // Looked up again when the answer comes: the dialog may be gone with its scene by then.
    manager->SendFeedback(email, message, [](bool sent) {
        FeedbackUI* feedback = FeedbackUI::Instance();
        if (!feedback) return;
        if (!sent) {
            feedback->EnableSend();
            return;
        }
        feedback->ClearFeedback();
        feedback->Hide();
    });
}

// The colour is reset along with the text, so the next address does not start out in the invalid
// colour.
void FeedbackUI::ClearFeedback() {
    mEmail.SetText("");
    PaintEmail(mEmailColor);
    mFeedback.SetText("");
}

void FeedbackUI::PaintEmail(const UiColor& color) { mEmailText.SetColor(color); }

}  // namespace gsd
