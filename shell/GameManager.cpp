/*
 * Runs the application-wide services from one component: the screen watch, the connectivity probe,
 * error reporting and feedback. Both kinds of post go through SendWebData, and mRequests holds
 * each request until its answer arrives. A failed error report is appended to a store in Prefs,
 * and a successful probe empties that store and sends the reports again. Log messages come in
 * through HandleLog and direct reports through Report, and both end in SendError. Awake has to
 * register the instance before others can find it, and Start takes the screen baseline before the
 * watch begins.
 */
#include "shell/GameManager.h"

#include <cctype>
#include <exception>

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/system/ApplicationInfo.h"
#include "shell/Error.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"
#include "shell/Toast.h"

namespace gsd {

namespace {

// Appended to the message of a report sent from the store, which tells it apart from a first
// attempt. If the resend fails too, the report is stored with the mark in its message.
constexpr std::string_view kResendMark = "\r\n[resend]";

void AddDeviceFields(WebForm& form, const ApplicationInfo& app) {
    form.AddField("dm", app.deviceModel);
    form.AddField("dt", app.deviceType);
    form.AddField("os", app.operatingSystem);
}

// An absent value leaves the field out of the form, while an empty string is still sent as an
// empty field. HandleLog depends on the difference: its script and method are empty, not absent.
void AddIfPresent(WebForm& form, const char* name, const std::optional<std::string>& value) {
    if (value) form.AddField(name, *value);
}

}  // namespace

// The time limit is read from mEndpoints, not from the parameter, which has been moved from by
// then. This works because mEndpoints is declared before mWebClient.
GameManager::GameManager(Endpoints endpoints)
    : mEndpoints(std::move(endpoints)), mWebClient(WebClient::Options{mEndpoints.timeLimitSeconds}) {}

// Mirrors Awake: a type registered there needs its line here, or the scene would keep a pointer to
// a destroyed manager.
GameManager::~GameManager() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<ErrorReporter>(this);
    GetScene().UnregisterInstance<ConnectivityProbe>(this);
}

void GameManager::Awake() {
    GetScene().RegisterInstance(this);
    // Also registered under its two interfaces, so code that knows just ErrorReporter or
    // ConnectivityProbe can find it.
    GetScene().RegisterInstance<ErrorReporter>(this);
    GetScene().RegisterInstance<ConnectivityProbe>(this);
    mLastException.clear();
}

void GameManager::OnEnable() {
    // The token is kept because OnDisable needs it; the handler captures this and must not outlive
    // the enabled state.
    mLogSubscription = GetScene().Log().Subscribe(
        [this](std::string_view message, std::string_view stackTrace, LogType type) { HandleLog(message, stackTrace, type); });
}

void GameManager::OnDisable() { GetScene().Log().Unsubscribe(mLogSubscription); }

void GameManager::Start() {
    GetScene().GetScreen().neverSleep = true;
    // The current values are the baseline, so the first pass of the watch does not take the
    // starting orientation for a change.
    mScreenWidth = ScreenUtil::width();
    mScreenHeight = ScreenUtil::height();
    mPrevScreenOrientation = ScreenUtil::screenOrientation();
    // Has to be set before the routine starts, since ScreenWatch ends as soon as both flags are
    // false.
    mCheckScreenOrientationChange = true;
    mCheckScreenResolutionChange = false;
    StartRoutine(ScreenWatch());
    // A silent probe at startup; if it succeeds, it also sends the reports left over from earlier
    // runs.
    TestInternetConnection(false);
}

void GameManager::OnApplicationQuit() {
    mCheckScreenOrientationChange = false;
    mCheckScreenResolutionChange = false;
    StopAllRoutines();
}

// Polls every 0.2 seconds, about five times a second, until OnApplicationQuit clears the flags or
// stops the routine.
Routine GameManager::ScreenWatch() {
    while (mCheckScreenOrientationChange || mCheckScreenResolutionChange) {
        if (mCheckScreenOrientationChange) {
            const ScreenUtil::Orientation orientation = ScreenUtil::screenOrientation();
            if (orientation != mPrevScreenOrientation) {
                mPrevScreenOrientation = orientation;
                // A banner that is still loading is reloaded too, as it was requested under the
                // previous orientation. This happens before the listeners are told of the change.
                if (auto* ads = GetScene().Find<AdsPort>(); ads && (ads->IsBannerVisible() || ads->IsBannerLoading()))
                    ads->ReloadBanner();
                EventHandler::Of(GetScene()).onScreenOrientationChanged.Raise(orientation);
            }
        }
        if (mCheckScreenResolutionChange) {
            const int w = ScreenUtil::width();
            const int h = ScreenUtil::height();
            const bool same = w == mScreenWidth && h == mScreenHeight;
            const bool swapped = w == mScreenHeight && h == mScreenWidth;
            if (!same && !swapped) {
                mScreenWidth = w;
                mScreenHeight = h;
                EventHandler::Of(GetScene()).onScreenResolutionChanged.Raise(static_cast<float>(w), static_cast<float>(h));
            }
        }
        co_await Seconds{0.2};
    }
}

void GameManager::SendWebData(const std::string& url, const WebForm& form, std::function<void(bool)> action) {
    // The id links the answer to its entry in mRequests. The entry keeps the request for as long
    // as it is pending, and the callback removes it by this id.
    const int id = mNextRequest++;
    auto done = [this, id, action = std::move(action)](const WebResult& result) {
        mRequests.erase(id);
        action(result.success);
    };
    mRequests.emplace(id, mWebClient.PostForm(url, form, GetScene().Queue(), std::move(done)));
}

void GameManager::TestInternetConnection(bool showInfoIfNoConnection) {
    const int id = mNextRequest++;
    auto done = [this, id, showInfoIfNoConnection](const WebResult& result) {
        mRequests.erase(id);
        // Set before CheckForUnsentErrors, so that the resent reports, once delivered, find the
        // connection marked as up and do not start another probe.
        mIsInternetConnection = result.success;
        EventHandler::Of(GetScene()).onInternetConnectionStatusChanged.Raise(result.success);
        if (result.success)
            CheckForUnsentErrors();
        else if (showInfoIfNoConnection)
            ShowToast("No internet connection", Toast::DURATION_SHORT, true);
    };
    mRequests.emplace(id, mWebClient.Get(mEndpoints.connectivityProbeUrl, GetScene().Queue(), std::move(done)));
}

void GameManager::SendError(std::optional<std::string> script, std::optional<std::string> method,
                            std::optional<std::string> message, std::optional<std::string> stackTrace,
                            std::optional<std::string> gameInformation,
                            std::optional<std::string> multiplayerInformation) {
    const ApplicationInfo& app = ApplicationInfo::Current();
    // The values are gathered in a report that travels with the callback, so a failed post can be
    // stored with the same content. The form is filled from it before it is moved.
    ErrorReport report{std::move(script),          std::move(method),          std::move(message),
                       std::move(stackTrace),      std::move(gameInformation), std::move(multiplayerInformation)};
    WebForm form;
    form.AddField("a", app.productName + "En");
    form.AddField("av", app.version);
    AddIfPresent(form, "s", report.script);
    AddIfPresent(form, "m", report.method);
    AddIfPresent(form, "ms", report.message);
    AddIfPresent(form, "st", report.stackTrace);
    AddIfPresent(form, "gi", report.gameInformation);
    AddIfPresent(form, "mpi", report.multiplayerInformation);
    AddDeviceFields(form, app);
    SendWebData(mEndpoints.errorReportBaseUrl + ERROR_PATH, form, [this, report = std::move(report)](bool success) {
        if (!success)
            StoreUnsent(report);
        else if (!mIsInternetConnection)
            TestInternetConnection(false);
    });
}

// Adds to the stored text instead of replacing it, so several failures in a row are all kept. It
// is written to disk at once, as the application may be about to end after an error.
void GameManager::StoreUnsent(const ErrorReport& report) {
    const std::string stored = Prefs::Load(UnsentErrorStore::kKey, "");
    Prefs::Save(UnsentErrorStore::kKey, UnsentErrorStore::Append(stored, ApplicationInfo::Current().version, report));
    Prefs::SaveToDisk();
}

void GameManager::CheckForUnsentErrors() {
    const std::string stored = Prefs::Load(UnsentErrorStore::kKey, "");
    if (stored.empty()) return;
    // Emptied before anything is sent: a resend that fails appends itself again, and clearing
    // afterwards could wipe it out or leave duplicates.
    Prefs::Save(UnsentErrorStore::kKey, "");
    const UnsentErrorStore::Contents contents = UnsentErrorStore::Read(stored, ApplicationInfo::Current().version);
    for (const ErrorReport& report : contents.reports)
        SendError(report.script, report.method, *report.message + std::string(kResendMark), report.stackTrace,
                  report.gameInformation, report.multiplayerInformation);
    // An unreadable entry is not put back. A new error carrying its field count is reported in its
    // place, without a toast.
    for (std::size_t fields : contents.corrupt)
        Error("GameManager", "CheckForUnsentErrors", "data-corrupted;\r\ndataLength: " + std::to_string(fields), false);
}

void GameManager::SendFeedback(const std::string& email, const std::string& message, std::function<void(bool)> onDone) {
    const ApplicationInfo& app = ApplicationInfo::Current();
    WebForm form;
    form.AddField("a", app.productName);
    form.AddField("av", app.version);
    form.AddField("e", email);
    form.AddField("m", message);
    AddDeviceFields(form, app);
    // Unlike an error report, failed feedback is not stored here; the caller learns of it through
    // onDone, which may be empty.
    SendWebData(mEndpoints.feedbackBaseUrl + FEEDBACK_PATH, form, [onDone = std::move(onDone)](bool success) {
        ShowToast(success ? "Thank you for your feedback" : "Feedback failed to send, check internet connection",
                  Toast::DURATION_LONG, false);
        if (onDone) onDone(success);
    });
}

std::optional<std::string> GameManager::CollectGameInformation() const {
    // Without a running controller there is no value, and SendError then leaves the field out.
    const GameController* controller = GameController::Instance();
    return controller ? std::optional(controller->GetGameInformation()) : std::nullopt;
}

std::optional<std::string> GameManager::CollectMultiplayerInformation() const {
    const auto* source = GetScene().Find<MultiplayerInformationSource>();
    return source ? source->GetStatusInformation() : std::nullopt;
}

// Turns exceptions and errors from the log into reports; other log types are dropped. The
// "Internal error" filter applies to errors alone, so an exception with that text is still
// reported.
void GameManager::HandleLog(std::string_view logString, std::string_view stackTrace, LogType type) {
    const bool isError = type == LogType::Error && logString.find("Internal error") == std::string_view::npos;
    if (type != LogType::Exception && !isError) return;
    // Compares with the last reported message, so an error repeated each frame is sent once. For
    // the sequence A, A, B, A the reports are A, B, A. Messages with empty text are not held back.
    if (!logString.empty() && logString == mLastException) return;
    mLastException = std::string(logString);
    // A failure while collecting one part leaves it, and the parts after it, out of the report.
    std::optional<std::string> gameInformation;
    std::optional<std::string> multiplayerInformation;
    try {
        gameInformation = CollectGameInformation();
        multiplayerInformation = CollectMultiplayerInformation();
    } catch (const std::exception&) {
    }
    const std::string prefix = type == LogType::Exception ? "" : "[LogType-Error]\r\n";
    SendError("", "", prefix + std::string(logString), std::string(stackTrace), std::move(gameInformation),
              std::move(multiplayerInformation));
}

void GameManager::Report(std::string_view script, std::string_view method, std::string_view message, bool showToast) {
    // Sends no stack trace and skips the repeat check of HandleLog, so each call produces a
    // report.
    SendError(std::string(script), std::string(method), std::string(message), std::nullopt, CollectGameInformation(),
              CollectMultiplayerInformation());
    if (showToast) ShowToast("Sorry, error occurred", Toast::DURATION_SHORT, true);
}

// Drops the spaces and gives each word a capital first letter and lower case for the rest: "my
// bOARD game" becomes "MyBoardGame".
std::string GameManager::GetGameNameNoSpaceFormat() const {
    std::string result;
    bool wordStart = true;
    for (char c : ApplicationInfo::Current().productName) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        result += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
        wordStart = false;
    }
    return result;
}

}  // namespace gsd
