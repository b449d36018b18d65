/*
 * Reads an account from the sign-in dialog's fields and reports problems in its error line. The
 * field references are looked up once, at construction, and what was typed stays in them across
 * Hide and Show until it is changed or ClearPassword empties the password.
 */
#include "lobby/online/OnlineSignInPanel.h"

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/PanelLookup.h"

namespace gsd {

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Blank text has to leave here, as substr throws when its start is npos. For "  ann " the
    // indexes are 2 and 4, giving a length of 3.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

OnlineSignInPanel::OnlineSignInPanel(UiObject& signInPanel)
    : panel(signInPanel),
      mServer(FirstChild(panel).Require("ServerInputField").Require<UiInputField>()),
      mUser(FirstChild(panel).Require("UserInputField").Require<UiInputField>()),
      mPassword(FirstChild(panel).Require("PasswordInputField").Require<UiInputField>()),
      mCreateAccount(FirstChild(panel).Require("CreateAccountToggle").Require<UiToggle>()),
      mError(FirstChild(panel).Require("Error").Require<UiText>()) {
    // Whatever the scene says, the password is never shown.
    mPassword.SetContentType(UiInputField::ContentType::Password);
}

bool OnlineSignInPanel::IsShown() const { return panel.ActiveInHierarchy(); }

void OnlineSignInPanel::Show(const std::string& error) {
    // An empty error wipes the message of the previous attempt.
    mError.SetText(error);
    panel.SetActive(true);
}

void OnlineSignInPanel::Hide() { panel.SetActive(false); }

std::optional<GameServiceClient::Account> OnlineSignInPanel::Account() {
    // The password is taken exactly as typed, since spaces may belong to it. A user name of spaces
    // alone therefore counts as missing, while such a password is accepted.
    GameServiceClient::Account account{Trimmed(mServer.Text()), Trimmed(mUser.Text()), mPassword.Text()};
    if (account.server.empty() || account.user.empty() || account.password.empty()) {
        mError.SetText(MISSING_FIELDS);
        return std::nullopt;
    }
    mError.SetText("");
    return account;
}

bool OnlineSignInPanel::CreateAccount() const { return mCreateAccount.IsOn(); }

void OnlineSignInPanel::ClearPassword() { mPassword.SetText(""); }

// Returns the raw field text; only Account trims it.
std::string OnlineSignInPanel::Server() const { return mServer.Text(); }

std::string OnlineSignInPanel::User() const { return mUser.Text(); }

std::string OnlineSignInPanel::Error() const { return mError.Text(); }

bool OnlineSignInPanel::PasswordEntered() const { return !mPassword.Text().empty(); }

}  // namespace gsd
