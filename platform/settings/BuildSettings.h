#pragma once

#include <string>
#include <string_view>

#include "platform/settings/Settings.h"

namespace gsd {

// Names of the build settings: the maker's web endpoints and store pages, the connectivity probe,
// the web request time limit and the identifiers of the maker's accounts. Each build sets them in
// its settings file (assets/settings.conf by default); game code takes them from BuildSettings and
// never spells an address or an identifier itself.
namespace setting {
// Scheme, host and optional leading path; the application manager appends "/app/error" and "/app/feedback".
inline constexpr std::string_view ERROR_REPORT_BASE_URL = "error_report_base_url";
inline constexpr std::string_view FEEDBACK_BASE_URL = "feedback_base_url";
// Any reliably reachable page; fetched with a plain GET.
inline constexpr std::string_view CONNECTIVITY_PROBE_URL = "connectivity_probe_url";
// The values of GameManager's URL_ANDROID_STORE_VARNEL_URL and URL_ANDROID_STORE_APP_URL.
inline constexpr std::string_view URL_ANDROID_STORE_VARNEL_URL = "url_android_store_varnel_url";
inline constexpr std::string_view URL_ANDROID_STORE_APP_URL = "url_android_store_app_url";
// Seconds, above 0 and at most MAX_WEB_REQUEST_TIME_LIMIT_SECONDS; applies to every request.
inline constexpr std::string_view WEB_REQUEST_TIME_LIMIT_SECONDS = "web_request_time_limit_seconds";
// Advertising accounts.
inline constexpr std::string_view ADMOB_APP_ID = "admob_app_id";
inline constexpr std::string_view ADMOB_BANNER_AD_UNIT_ID = "admob_banner_ad_unit_id";
inline constexpr std::string_view ADMOB_INTERSTITIAL_AD_UNIT_ID = "admob_interstitial_ad_unit_id";
// The house-promotion feed shown as ads; optional, empty: only the promotions bundled with the game.
inline constexpr std::string_view PROMOTION_FEED_URL = "promotion_feed_url";
// Game-service identifiers, under the names GPGSIds gives them.
inline constexpr std::string_view ACHIEVEMENT_DESTROYER = "achievement_destroyer";
inline constexpr std::string_view ACHIEVEMENT_RECON = "achievement_recon";
inline constexpr std::string_view ACHIEVEMENT_NO_HESITATIONS = "achievement_no_hesitations";
inline constexpr std::string_view ACHIEVEMENT_ADMIRAL = "achievement_admiral";
inline constexpr std::string_view ACHIEVEMENT_ADMIRAL_OF_THE_FLEET = "achievement_admiral_of_the_fleet";
inline constexpr std::string_view LEADERBOARD_SINGLEPLAYER = "leaderboard_singleplayer";
inline constexpr std::string_view LEADERBOARD_MULTIPLAYER = "leaderboard_multiplayer";

// The local network ("Wi-Fi"): a host's TCP port (0: any free one; a taken port also falls back to a
// free one), the discovery port and administratively scoped multicast group (239.x.y.z), the one
// interface to use (empty: every non-loopback IPv4 interface that is up), and the name other players
// see (empty: the host name).
inline constexpr std::string_view LAN_TCP_PORT = "lan_tcp_port";
inline constexpr std::string_view LAN_DISCOVERY_PORT = "lan_discovery_port";
inline constexpr std::string_view LAN_MULTICAST_GROUP = "lan_multicast_group";
inline constexpr std::string_view LAN_INTERFACE = "lan_interface";
inline constexpr std::string_view LAN_DEVICE_NAME = "lan_device_name";

// Bluetooth: the D-Bus address bluetoothd is found on ("unix:path=..."; empty: the system bus) and
// the adapter to use ("hci1"; empty: the first). Both optional.
inline constexpr std::string_view BLUETOOTH_BUS_ADDRESS = "bluetooth_bus_address";
inline constexpr std::string_view BLUETOOTH_ADAPTER = "bluetooth_adapter";

// Analytics: the address of a Matomo-compatible tracking endpoint (its matomo.php) the events are
// posted to, empty for no analytics at all; and the site id the endpoint files them under, a whole
// number from 1 (may stay empty while the endpoint is).
inline constexpr std::string_view ANALYTICS_ENDPOINT = "analytics_endpoint";
inline constexpr std::string_view ANALYTICS_SITE_ID = "analytics_site_id";

// The online game service (an XMPP server with the game service component): its domain, empty for
// no online play; the host and port to connect to (empty host: the domain itself, through DNS;
// port 0: the standard client port); a file of certificates to trust besides the system's, for a
// server with a self-signed certificate (empty: none).
inline constexpr std::string_view ONLINE_DOMAIN = "online_domain";
inline constexpr std::string_view ONLINE_SERVER_HOST = "online_server_host";
inline constexpr std::string_view ONLINE_SERVER_PORT = "online_server_port";
inline constexpr std::string_view ONLINE_CA_FILE = "online_ca_file";

inline constexpr int MAX_WEB_REQUEST_TIME_LIMIT_SECONDS = 3600;
// The value an identifier holds in a build that has no such account.
inline constexpr std::string_view UNSET_ID = "unset";
}  // namespace setting

// Every build setting, read and checked once at start.
struct BuildSettings {
    std::string errorReportBaseUrl;  // without a trailing '/'
    std::string feedbackBaseUrl;     // without a trailing '/'
    std::string connectivityProbeUrl;
    std::string urlAndroidStoreVarnelUrl;
    std::string urlAndroidStoreAppUrl;
    double webRequestTimeLimitSeconds = 0.0;

    std::string adMobAppId;
    std::string adMobBannerAdUnitId;
    std::string adMobInterstitialAdUnitId;
    std::string promotionFeedUrl;  // empty: none

    std::string achievementDestroyer;
    std::string achievementRecon;
    std::string achievementNoHesitations;
    std::string achievementAdmiral;
    std::string achievementAdmiralOfTheFleet;
    std::string leaderboardSingleplayer;
    std::string leaderboardMultiplayer;

    int lanTcpPort = 0;
    int lanDiscoveryPort = 0;
    std::string lanMulticastGroup;
    std::string lanInterface;
    std::string lanDeviceName;

    std::string bluetoothBusAddress;  // empty: the system bus
    std::string bluetoothAdapter;     // empty: the first

    std::string analyticsEndpoint;  // empty: analytics off
    int analyticsSiteId = 0;        // 0 only while analytics is off

    std::string onlineDomain;  // empty: no online play
    std::string onlineServerHost;
    int onlineServerPort = 0;
    std::string onlineCaFile;

    // Throws SettingsError for a missing setting, an address that is not http or https, a time
    // limit, port, group, interface, name, bus address, site id, domain or host out of range, naming the setting
    // and where its value came from.
    static BuildSettings Read(const Settings& settings);
};

}  // namespace gsd
