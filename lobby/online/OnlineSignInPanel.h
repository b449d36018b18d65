#pragma once

#include <optional>
#include <string>

#include "platform/online/GameServiceClient.h"

namespace gsd {

class UiInputField;
class UiObject;
class UiText;
class UiToggle;

// Our sign-in dialog over the online screen: the server, the user name, the password (a hidden
// field, never shown, logged or kept once signed in) and whether to create the account first.
class OnlineSignInPanel {
public:
    static constexpr const char* PANEL = "SignInPanel";
    static constexpr const char* MISSING_FIELDS = "Enter the server, your user name and your password";
    static constexpr const char* SIGN_IN_FAILED = "Sign in failed";

    // `panel` is "SignInPanel"; its fields are found under its first child.
    explicit OnlineSignInPanel(UiObject& panel);

    UiObject& panel;

    bool IsShown() const;
    // Opens with what was typed before kept; `error` says why the last attempt failed ("" for none).
    void Show(const std::string& error = "");
    void Hide();

    // The account typed in; none (and the dialog says what is missing) while a field is empty.
    std::optional<GameServiceClient::Account> Account();
    bool CreateAccount() const;
    // Forgets the password once it has served.
    void ClearPassword();

    // --- what the console may read: everything but the password
    std::string Server() const;
    std::string User() const;
    std::string Error() const;
    bool PasswordEntered() const;

private:
    UiInputField& mServer;
    UiInputField& mUser;
    UiInputField& mPassword;
    UiToggle& mCreateAccount;
    UiText& mError;
};

}  // namespace gsd
