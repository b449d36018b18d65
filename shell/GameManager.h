#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "board_ui/ScreenUtil.h"
#include "platform/engine/Component.h"
#include "platform/engine/LogHub.h"
#include "platform/engine/Scene.h"
#include "platform/http/WebClient.h"
#include "shell/ErrorReporter.h"
#include "shell/ShellScreens.h"
#include "shell/UnsentErrorStore.h"

namespace gsd {

// The application-level manager: keeps the device awake, watches the screen orientation, probes
// the internet, sends error reports (keeping the ones that failed for later) and feedback, and
// forwards the engine's error and exception log messages as reports.
class GameManager : public Component, public ErrorReporter, public ConnectivityProbe {
public:
    static constexpr const char* GAME_NAME_URL_FORMAT = "gridstrikeduels";
    static constexpr const char* ERROR_PATH = "/app/error";
    static constexpr const char* FEEDBACK_PATH = "/app/feedback";

    struct Endpoints {
        std::string errorReportBaseUrl;  // scheme and host, without the path
        std::string feedbackBaseUrl;
        std::string connectivityProbeUrl;
        double timeLimitSeconds = 30.0;
    };

    explicit GameManager(Endpoints endpoints);
    ~GameManager() override;

    static GameManager* Instance() { return CurrentInstance<GameManager>(); }

    bool isInternetConnection() const override { return mIsInternetConnection; }
    void TestInternetConnection(bool showInfoIfNoConnection) override;
    void SendError(std::optional<std::string> script, std::optional<std::string> method,
                   std::optional<std::string> message, std::optional<std::string> stackTrace,
                   std::optional<std::string> gameInformation, std::optional<std::string> multiplayerInformation);
    void CheckForUnsentErrors();
    // Calls onDone(true) once the feedback was delivered, onDone(false) when it was not.
    void SendFeedback(const std::string& email, const std::string& message, std::function<void(bool)> onDone);
    void HandleLog(std::string_view logString, std::string_view stackTrace, LogType type);
    std::string GetGameNameNoSpaceFormat() const;

    // ErrorReporter: what `Error(...)` does.
    void Report(std::string_view script, std::string_view method, std::string_view message, bool showToast) override;

    // Requests still waiting for their answer.
    std::size_t PendingRequests() const { return mRequests.size(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnApplicationQuit() override;

private:
    // Posts the form and calls action(success) on the frame thread once the request completes.
    void SendWebData(const std::string& url, const WebForm& form, std::function<void(bool)> action);
    Routine ScreenWatch();
    void StoreUnsent(const ErrorReport& report);
    std::optional<std::string> CollectGameInformation() const;
    std::optional<std::string> CollectMultiplayerInformation() const;

    Endpoints mEndpoints;
    WebClient mWebClient;
    bool mCheckScreenOrientationChange = false;
    ScreenUtil::Orientation mPrevScreenOrientation = ScreenUtil::Orientation::Portrait;
    bool mCheckScreenResolutionChange = false;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    bool mIsInternetConnection = false;
    std::string mLastException;
    LogHub::Token mLogSubscription = 0;
    std::map<int, WebRequest> mRequests;  // withdrawn with the manager
    int mNextRequest = 0;
};

}  // namespace gsd
