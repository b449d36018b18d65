/*
 * Runs the game manager against a real HTTP server on this machine and checks how it probes the
 * connection, reports errors, and keeps and resends reports that failed. Endpoints answers 503
 * until it is switched up and records the reports it accepts. The fixture starts a scene with the
 * manager and lets the first probe fail, so a test begins offline. Requests run beside the frames,
 * hence a test calls Settle after triggering them and before looking at the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/GameController.h"
#include "platform/system/ApplicationInfo.h"
#include "shell/Error.h"
#include "shell/GameManager.h"
#include "shell/Prefs.h"
#include "shell/UnsentErrorStore.h"
#include "tests/platform/http/LocalHttpServer.h"

namespace gsd {
namespace {

// The maker's endpoints on a real local server that can be taken down and brought back.
class Endpoints {
public:
    Endpoints() {
        mServer.Routes().Get("/probe", [this](const httplib::Request&, httplib::Response& response) {
            response.status = mUp ? 200 : 503;
        });
        mServer.Routes().Post("/app/error", [this](const httplib::Request& request, httplib::Response& response) {
            // A refused report is not recorded, so Reports holds just those answered with success.
            if (!mUp) {
                response.status = 503;
                return;
            }
            // Handlers run on the server's threads while the test reads the list, so both sides
            // take the lock; the up flag is atomic for the same reason.
            std::lock_guard lock(mMutex);
            mReports.push_back(request);
        });
        mServer.Start();
    }

    GameManager::Endpoints Addresses() const {
        return {mServer.Url(""), mServer.Url(""), mServer.Url("/probe"), 10.0};
    }
    void SetUp(bool up) { mUp = up; }
    std::vector<httplib::Request> Reports() {
        std::lock_guard lock(mMutex);
        return mReports;
    }

private:
    testing::LocalHttpServer mServer;
    std::atomic<bool> mUp{false};
    std::mutex mMutex;
    std::vector<httplib::Request> mReports;
};

class GameManagerTest : public ::testing::Test {
protected:
    GameManagerTest() : active(scene) {
        scene.Log().SetEcho(false);
        scene.AddComponent<GameController>();
        manager = &scene.AddComponent<GameManager>(endpoints.Addresses());
        // The server is still down here, so this probe fails and the manager starts without a
        // connection.
        scene.Step(0.0f);  // starts the first probe
        Settle();
    }

    // Steps frames until no request is in flight (a guard keeps a broken test from hanging).
    void Settle() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (manager->PendingRequests() > 0 && std::chrono::steady_clock::now() < giveUp) {
            // The loop steps the scene and then sleeps a millisecond, which leaves the other
            // threads time to run.
            scene.Step(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(manager->PendingRequests(), 0u);
    }

    // The messages the server received, sorted: reports travel side by side and may arrive in any order.
    std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const auto& report : endpoints.Reports()) messages.push_back(report.get_param_value("ms"));
        std::sort(messages.begin(), messages.end());
        return messages;
    }

    // Declared before the scene and so destroyed after it: the manager's requests end while the
    // server still stands.
    Endpoints endpoints;
    Scene scene;
    Scene::Activation active;
    GameManager* manager = nullptr;
};

TEST_F(GameManagerTest, ReportsFailedWhileOfflineAreKeptAndResentAfterTheNextProbe) {
    EXPECT_FALSE(manager->isInternetConnection());
    // The server is down, so the three sends fail and the reports land in the preferences.
    for (const char* tag : {"one", "two", "three"}) Error("Bluetooth", "Initialize", tag, false);
    Settle();
    const std::string stored = Prefs::Load(UnsentErrorStore::kKey, "");
    EXPECT_EQ(UnsentErrorStore::Read(stored, ApplicationInfo::Current().version).reports.size(), 3u);

    endpoints.SetUp(true);
    manager->TestInternetConnection(false);
    Settle();
    EXPECT_TRUE(manager->isInternetConnection());
    // In sorted order, "three" comes before "two". The resend mark is added to the message on a
    // line of its own.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"one\r\n[resend]", "three\r\n[resend]", "two\r\n[resend]"}));
    // The fallback "x" would come back if the key were missing, so this proves that an empty text
    // was stored.
    EXPECT_EQ(Prefs::Load(UnsentErrorStore::kKey, "x"), "");
}

TEST_F(GameManagerTest, AReportCarriesTheFormFieldsInOrder) {
    endpoints.SetUp(true);
    Error("WifiP2p", "Initialize", "wifi-off", false);
    Settle();
    const auto reports = endpoints.Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& body = reports[0].body;
    // Each search starts where the field before was found, so a field that is present but out of
    // order fails as well.
    std::size_t at = 0;
    for (const char* field : {"a=", "&av=", "&s=", "&m=", "&ms=", "&gi=", "&dm=", "&dt=", "&os="}) {
        const std::size_t next = body.find(field, at);
        ASSERT_NE(next, std::string::npos) << field << " in " << body;
        at = next;
    }
    EXPECT_EQ(body.find("&st="), std::string::npos) << "no stack trace was given";
    EXPECT_EQ(reports[0].get_param_value("a"), ApplicationInfo::Current().productName + "En");
    EXPECT_EQ(reports[0].get_param_value("s"), "WifiP2p");
    EXPECT_NE(reports[0].get_param_value("gi").find("gameType: Singleplayer\n"), std::string::npos);
}

// Of the seven entries three are reported: the first "boom", "bad", and the "boom" after it, which
// no longer repeats its predecessor. The second "boom" is a direct repeat; the "Internal error"
// text, the warning and the plain log line are passed over.
TEST_F(GameManagerTest, TheLogHookReportsErrorsAndExceptionsOnceInARow) {
    endpoints.SetUp(true);
    const struct {
        LogType type;
        const char* text;
    } logged[] = {
        {LogType::Exception, "boom"}, {LogType::Exception, "boom"},          {LogType::Error, "bad"},
        {LogType::Exception, "boom"}, {LogType::Error, "Internal error: x"}, {LogType::Warning, "careful"},
        {LogType::Log, "hello"},
    };
    for (const auto& entry : logged) scene.Log().Write(entry.type, entry.text, "at somewhere");
    Settle();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"[LogType-Error]\r\nbad", "boom", "boom"}));
    // Reports may arrive in any order, but these share the same stack text and an empty source, so
    // the first one will do.
    EXPECT_EQ(endpoints.Reports()[0].get_param_value("st"), "at somewhere");
    EXPECT_EQ(endpoints.Reports()[0].get_param_value("s"), "");
}

TEST_F(GameManagerTest, StoredRecordsOfOtherVersionsAreDroppedAndBrokenOnesReported) {
    const std::string version = ApplicationInfo::Current().version;
    // Two records parted by the section sign, with fields parted by bars. The first carries
    // another version and vanishes silently; the second has the current version but six fields,
    // hence "dataLength: 6" in the report.
    Prefs::Save(UnsentErrorStore::kKey, "0.0.1|a|b|old|||\xC2\xA7" + version + "|a|b|c|d|e");
    endpoints.SetUp(true);
    manager->TestInternetConnection(false);
    Settle();
    EXPECT_EQ(Messages(), std::vector<std::string>{"data-corrupted;\r\ndataLength: 6"});
}

}  // namespace
}  // namespace gsd
