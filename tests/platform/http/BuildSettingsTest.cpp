/*
 * Loads the shipped settings file with chosen environment overrides on top and checks what
 * BuildSettings::Read makes of it. Accepted values are compared field by field; for rejected ones
 * ErrorOf turns the SettingsError into text, in which the tests look for the rule that was broken.
 * Each group of settings is tested for its shipped defaults, for values a build may set and for
 * values just outside the rules. The overrides travel as an argument, so no test has to change the
 * environment of the process.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/settings/BuildSettings.h"

namespace gsd {
namespace {

Settings DefaultFile(Settings::Environment overrides = {}) {
    return Settings::Load(GSD_DEFAULT_SETTINGS_FILE, std::move(overrides));
}

// Gives a fixed text when Read succeeds, so acceptance can be checked with the same comparison as
// an error. The settings are loaded by the caller, before the try block: an exception from
// Settings::Load is not caught here and fails the test.
std::string ErrorOf(const Settings& settings) {
    try {
        BuildSettings::Read(settings);
    } catch (const SettingsError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(BuildSettingsTest, ShippedFileIsCompleteAndPointsAtNothingReal) {
    const BuildSettings read = BuildSettings::Read(DefaultFile());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // address begins with the local one.
    for (const std::string* url : {&read.errorReportBaseUrl, &read.feedbackBaseUrl, &read.connectivityProbeUrl,
                                   &read.urlAndroidStoreVarnelUrl, &read.urlAndroidStoreAppUrl})
        EXPECT_EQ(url->rfind("http://127.0.0.1:9", 0), 0u) << *url;
    // Paths are appended with their own slash, so the base address must not end in one.
    EXPECT_EQ(read.errorReportBaseUrl + "/app/error", "http://127.0.0.1:9/app/error");
    EXPECT_GT(read.webRequestTimeLimitSeconds, 0.0);
    for (const std::string* id : {&read.adMobAppId, &read.adMobBannerAdUnitId, &read.adMobInterstitialAdUnitId,
                                  &read.achievementDestroyer, &read.achievementRecon, &read.achievementNoHesitations,
                                  &read.achievementAdmiral, &read.achievementAdmiralOfTheFleet,
                                  &read.leaderboardSingleplayer, &read.leaderboardMultiplayer})
        EXPECT_EQ(*id, setting::UNSET_ID);
}

TEST(BuildSettingsTest, EnvironmentSetsABuildsEndpointsAndIds) {
    const BuildSettings read = BuildSettings::Read(DefaultFile({
        {"GSD_SETTING_ERROR_REPORT_BASE_URL", "https://reports.example.org/gsd/"},
        {"GSD_SETTING_WEB_REQUEST_TIME_LIMIT_SECONDS", "2.5"},
        {"GSD_SETTING_LEADERBOARD_MULTIPLAYER", "CgkI-multi"},
    }));
    // The slash at the end of the override is dropped, which keeps an appended path from starting
    // with two.
    EXPECT_EQ(read.errorReportBaseUrl, "https://reports.example.org/gsd");
    EXPECT_DOUBLE_EQ(read.webRequestTimeLimitSeconds, 2.5);
    EXPECT_EQ(read.leaderboardMultiplayer, "CgkI-multi");
    // A setting without an override keeps the file's value.
    EXPECT_EQ(read.feedbackBaseUrl, "http://127.0.0.1:9");
}

TEST(BuildSettingsTest, RejectsAddressesThatAreNotWebAddresses) {
    for (const char* bad : {"file:///etc/passwd", "ftp://127.0.0.1/", "http://", "https:///path", "127.0.0.1:9",
                            "http://host/with space", "javascript:alert(1)", ""}) {
        const std::string error = ErrorOf(DefaultFile({{"GSD_SETTING_CONNECTIVITY_PROBE_URL", bad}}));
        // The whole message is compared, because it has to name the variable the bad value came
        // from as well as the setting.
        EXPECT_EQ(error,
                  "environment variable GSD_SETTING_CONNECTIVITY_PROBE_URL: setting 'connectivity_probe_url' must be "
                  "an http:// or https:// address with a host and no spaces")
            << bad;
    }
    // The scheme is accepted in capitals too.
    EXPECT_EQ(ErrorOf(DefaultFile({{"GSD_SETTING_URL_ANDROID_STORE_APP_URL", "HTTPS://store.example.org/app"}})),
              "(no error)");
}

TEST(BuildSettingsTest, RejectsATimeLimitOutOfRange) {
    // Zero is excluded and 3600 is the last value allowed, so 0 and 3601 lie just outside the
    // range.
    for (const char* bad : {"0", "-1", "3601"}) {
        const std::string error = ErrorOf(DefaultFile({{"GSD_SETTING_WEB_REQUEST_TIME_LIMIT_SECONDS", bad}}));
        EXPECT_NE(error.find("must be above 0 and at most 3600 seconds"), std::string::npos) << bad << ": " << error;
    }
    // Text that is no number fails with a message of its own, not the one about the range.
    EXPECT_NE(ErrorOf(DefaultFile({{"GSD_SETTING_WEB_REQUEST_TIME_LIMIT_SECONDS", "soon"}})).find("must be a number"),
              std::string::npos);
}

TEST(BuildSettingsTest, TheLocalNetworkUsesTheGamesPortAndAnAdministrativelyScopedGroup) {
    const BuildSettings read = BuildSettings::Read(DefaultFile());
    EXPECT_EQ(read.lanTcpPort, 28363);
    EXPECT_EQ(read.lanDiscoveryPort, 28363);
    EXPECT_EQ(read.lanMulticastGroup, "239.255.28.63");
    EXPECT_EQ(read.lanInterface, "");
    EXPECT_EQ(read.lanDeviceName, "");

    // Port 0 lets the system pick a free port when the socket is bound. The device name has a
    // letter of two bytes in UTF-8, which must come through unchanged.
    const BuildSettings chosen = BuildSettings::Read(DefaultFile({{"GSD_SETTING_LAN_TCP_PORT", "0"},
                                                                  {"GSD_SETTING_LAN_INTERFACE", "veth-a"},
                                                                  {"GSD_SETTING_LAN_DEVICE_NAME", "Ann's Täblet"}}));
    EXPECT_EQ(chosen.lanTcpPort, 0) << "a test asks for a free port";
    EXPECT_EQ(chosen.lanInterface, "veth-a");
    EXPECT_EQ(chosen.lanDeviceName, "Ann's Täblet");

    struct Case {
        const char* variable;
        const char* value;
        const char* rule;
    };
    const Case bad[] = {
        {"GSD_SETTING_LAN_TCP_PORT", "65536", "a whole number from 0 to 65535"},
        {"GSD_SETTING_LAN_TCP_PORT", "28363.5", "a whole number from 0 to 65535"},
        {"GSD_SETTING_LAN_DISCOVERY_PORT", "0", "a whole number from 1 to 65535"},
        {"GSD_SETTING_LAN_MULTICAST_GROUP", "224.0.0.251", "an IPv4 address from 239.0.0.0 to 239.255.255.255"},
        {"GSD_SETTING_LAN_MULTICAST_GROUP", "239.1", "an IPv4 address from 239.0.0.0 to 239.255.255.255"},
        {"GSD_SETTING_LAN_INTERFACE", "eth0; rm", "empty or an interface name"},
        {"GSD_SETTING_LAN_INTERFACE", "a-very-long-interface", "empty or an interface name"},
        {"GSD_SETTING_LAN_DEVICE_NAME", "tab\there", "empty or at most 100 bytes of UTF-8"},
        {"GSD_SETTING_LAN_DEVICE_NAME", "\xff", "empty or at most 100 bytes of UTF-8"},
    };
    for (const Case& c : bad) {
        const std::string error = ErrorOf(DefaultFile({{c.variable, c.value}}));
        // Looks for the rule alone; the variable and value are printed on failure to tell which
        // row broke.
        EXPECT_NE(error.find(c.rule), std::string::npos) << c.variable << "=" << c.value << ": " << error;
    }
}

TEST(BuildSettingsTest, BluetoothUsesTheSystemBusAndTheFirstAdapterUnlessTold) {
    // Empty stands for the default in both settings, so the shipped file has to leave them empty.
    const BuildSettings shipped = BuildSettings::Read(DefaultFile());
    EXPECT_EQ(shipped.bluetoothBusAddress, "");
    EXPECT_EQ(shipped.bluetoothAdapter, "");

    const BuildSettings chosen = BuildSettings::Read(DefaultFile(
        {{"GSD_SETTING_BLUETOOTH_BUS_ADDRESS", "unix:path=/tmp/bus"}, {"GSD_SETTING_BLUETOOTH_ADAPTER", "hci1"}}));
    EXPECT_EQ(chosen.bluetoothBusAddress, "unix:path=/tmp/bus");
    EXPECT_EQ(chosen.bluetoothAdapter, "hci1");

    struct Case {
        const char* variable;
        const char* value;
        const char* rule;
    };
    // The first address is a bare path without a transport such as "unix:", and the second has a
    // space in it. An adapter needs both the "hci" prefix and a number: "wlan0" lacks the one,
    // "hci" the other.
    const Case bad[] = {
        {"GSD_SETTING_BLUETOOTH_BUS_ADDRESS", "/run/dbus/system_bus_socket", "empty or a D-Bus address"},
        {"GSD_SETTING_BLUETOOTH_BUS_ADDRESS", "unix:path=/a b", "empty or a D-Bus address"},
        {"GSD_SETTING_BLUETOOTH_ADAPTER", "wlan0", "empty or an adapter name such as hci0"},
        {"GSD_SETTING_BLUETOOTH_ADAPTER", "hci", "empty or an adapter name such as hci0"},
    };
    for (const Case& c : bad) {
        const std::string error = ErrorOf(DefaultFile({{c.variable, c.value}}));
        EXPECT_NE(error.find(c.rule), std::string::npos) << c.variable << "=" << c.value << ": " << error;
    }
}

TEST(BuildSettingsTest, AnalyticsIsOffUnlessAnEndpointAndItsSiteIdAreSet) {
    // An empty endpoint allows an empty site id, which is read as 0; that is no valid id, since
    // real ones start at 1.
    const BuildSettings shipped = BuildSettings::Read(DefaultFile());
    EXPECT_EQ(shipped.analyticsEndpoint, "");
    EXPECT_EQ(shipped.analyticsSiteId, 0);

    const BuildSettings set = BuildSettings::Read(DefaultFile({
        {"GSD_SETTING_ANALYTICS_ENDPOINT", "https://stats.example.org/matomo.php"},
        {"GSD_SETTING_ANALYTICS_SITE_ID", "7"},
    }));
    EXPECT_EQ(set.analyticsEndpoint, "https://stats.example.org/matomo.php");
    EXPECT_EQ(set.analyticsSiteId, 7);

    struct Case {
        const char* endpoint;
        const char* siteId;
        const char* rule;
    };
    // The site id may be empty only together with the endpoint. The last row shows that an id is
    // checked even while analytics is off: -3 is refused with no endpoint set.
    const Case bad[] = {
        {"ftp://stats.example.org/matomo.php", "7", "must be an http:// or https:// address"},
        {"https://stats.example.org/matomo.php", "", "a whole number from 1 (empty only while analytics_endpoint is)"},
        {"https://stats.example.org/matomo.php", "0", "a whole number from 1"},
        {"https://stats.example.org/matomo.php", "1.5", "a whole number from 1"},
        {"https://stats.example.org/matomo.php", "site", "must be a number"},
        {"", "-3", "a whole number from 1"},
    };
    for (const Case& c : bad) {
        // Both variables are overridden in each row, so the result doesn't depend on what the
        // shipped file says about either.
        const std::string error = ErrorOf(
            DefaultFile({{"GSD_SETTING_ANALYTICS_ENDPOINT", c.endpoint}, {"GSD_SETTING_ANALYTICS_SITE_ID", c.siteId}}));
        EXPECT_NE(error.find(c.rule), std::string::npos) << c.endpoint << " " << c.siteId << ": " << error;
    }
}

TEST(BuildSettingsTest, OnlinePlayIsOffUntilADomainIsSet) {
    const BuildSettings shipped = BuildSettings::Read(DefaultFile());
    EXPECT_EQ(shipped.onlineDomain, "");

    const BuildSettings set = BuildSettings::Read(DefaultFile({
        {"GSD_SETTING_ONLINE_DOMAIN", "play.example.org"},
        {"GSD_SETTING_ONLINE_SERVER_HOST", "127.0.0.1"},
        {"GSD_SETTING_ONLINE_SERVER_PORT", "15222"},
        {"GSD_SETTING_ONLINE_CA_FILE", "/tmp/ca.pem"},
    }));
    EXPECT_EQ(set.onlineDomain, "play.example.org");
    EXPECT_EQ(set.onlineServerHost, "127.0.0.1");
    EXPECT_EQ(set.onlineServerPort, 15222);
    EXPECT_EQ(set.onlineCaFile, "/tmp/ca.pem");

    struct Case {
        const char* variable;
        const char* value;
        const char* rule;
    };
    // A domain is a bare host name: a user part before "@" or a space is refused, and so is a path
    // after the server host. The file name fails on its tab, a control character.
    const Case bad[] = {
        {"GSD_SETTING_ONLINE_DOMAIN", "user@play.example.org", "a host name of at most 253"},
        {"GSD_SETTING_ONLINE_DOMAIN", "play example", "a host name of at most 253"},
        {"GSD_SETTING_ONLINE_SERVER_HOST", "host/path", "a host name of at most 253"},
        {"GSD_SETTING_ONLINE_SERVER_PORT", "65536", "a whole number from 0 to 65535"},
        {"GSD_SETTING_ONLINE_CA_FILE", "/tmp/a\tb", "without control characters"},
    };
    for (const Case& c : bad) {
        const std::string error = ErrorOf(DefaultFile({{c.variable, c.value}}));
        EXPECT_NE(error.find(c.rule), std::string::npos) << c.variable << "=" << c.value << ": " << error;
    }
}

TEST(BuildSettingsTest, MissingSettingNamesIt) {
    // Parses text directly; "partial.conf" is just the name that messages give as the source. The
    // empty environment leaves the one line as the only setting.
    const Settings partial = Settings::Parse("error_report_base_url = http://127.0.0.1:9\n", "partial.conf", Settings::Environment{});
    // Many more settings are missing, but the first one Read asks for is reported. Reading
    // feedback_base_url in another place would change this text.
    EXPECT_EQ(ErrorOf(partial),
              "setting 'feedback_base_url' is missing from partial.conf and GSD_SETTING_FEEDBACK_BASE_URL is not set");
}

}  // namespace
}  // namespace gsd
