/*
 * Turns the text settings into a typed BuildSettings, so that a bad value stops the reading and
 * does not surface later in use. Read fetches the fields one after another, mostly through a
 * helper for the kind of value, which returns it checked or throws a SettingsError naming its
 * origin, key and rule. The first bad value ends the reading. The ad, achievement and leaderboard
 * ids are taken as they stand.
 */
#include "platform/settings/BuildSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/net/TcpSocket.h"
#include "platform/plugins/wifip2p/LanProtocol.h"

namespace gsd {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length is compared first, as std::equal would otherwise read past the end of a shorter
    // text. The casts are needed because std::tolower is undefined for negative char values.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string WebAddress(const Settings& settings, std::string_view key) {
    std::string url = settings.String(key);
    const std::size_t schemeLength = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
    const bool hasHost = schemeLength > 0 && url.size() > schemeLength && url[schemeLength] != '/';
    const bool printable = std::none_of(url.begin(), url.end(), [](char c) {
        return std::iscntrl(static_cast<unsigned char>(c)) || c == ' ';
    });
    if (!hasHost || !printable)
        throw SettingsError(settings.Origin(key) + ": setting '" + std::string(key) +
                            "' must be an http:// or https:// address with a host and no spaces");
    return url;
}

std::string EndpointBase(const Settings& settings, std::string_view key) {
    std::string url = WebAddress(settings, key);
    while (url.ends_with('/')) url.pop_back();
    return url;
}

double TimeLimit(const Settings& settings, std::string_view key) {
    const double seconds = settings.Number(key);
    if (seconds <= 0.0 || seconds > setting::MAX_WEB_REQUEST_TIME_LIMIT_SECONDS)
        throw SettingsError(settings.Origin(key) + ": setting '" + std::string(key) +
                            "' must be above 0 and at most " +
                            std::to_string(setting::MAX_WEB_REQUEST_TIME_LIMIT_SECONDS) + " seconds");
    return seconds;
}

// Callers count on this never returning: Port and SiteId convert the number right after their
// check, with no else branch.
[[noreturn]] void Refuse(const Settings& settings, std::string_view key, const std::string& rule) {
    throw SettingsError(settings.Origin(key) + ": setting '" + std::string(key) + "' must be " + rule);
}

int Port(const Settings& settings, std::string_view key, int lowest) {
    const double port = settings.Number(key);
    // 8080.5 differs from its floor and is refused, and so is NaN, which equals nothing. The range
    // has to be checked before the cast, because converting a double that does not fit an int is
    // undefined.
    if (port != std::floor(port) || port < lowest || port > 65535)
        Refuse(settings, key, "a whole number from " + std::to_string(lowest) + " to 65535");
    return static_cast<int>(port);
}

std::string MulticastGroup(const Settings& settings, std::string_view key) {
    std::string group = settings.String(key);
    const std::optional<std::uint32_t> address = ParseIpv4(group);
    // Network byte order: the first octet is the lowest byte.
    if (!address || (*address & 0xffu) != 239) Refuse(settings, key, "an IPv4 address from 239.0.0.0 to 239.255.255.255");
    return group;
}

std::string InterfaceName(const Settings& settings, std::string_view key) {
    std::string name = settings.String(key);
    // An empty name passes, since all_of is true for an empty range. Linux holds interface names
    // in 16 bytes with the terminator, hence 15.
    const bool fits = name.size() <= 15 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
    });
    if (!fits) Refuse(settings, key, "empty or an interface name of at most 15 letters, digits and _ - . :");
    return name;
}

std::string DeviceName(const Settings& settings, std::string_view key) {
    std::string name = settings.String(key);
    if (!name.empty() && !lan::IsValidDeviceName(name))
        Refuse(settings, key,
               "empty or at most " + std::to_string(lan::MAX_NAME_BYTES) + " bytes of UTF-8 without control characters");
    return name;
}

// A D-Bus address is "transport:key=value,...": printable, without spaces.
std::string BusAddress(const Settings& settings, std::string_view key) {
    // A missing key counts as an empty address, so settings without it are still read.
    if (!settings.Has(key)) return {};
    std::string address = settings.String(key);
    const bool printable = std::none_of(address.begin(), address.end(), [](char c) {
        return std::iscntrl(static_cast<unsigned char>(c)) || c == ' ';
    });
    // Only the form is checked: a colon must be there, but the transport before it may be
    // anything.
    if (!printable || (!address.empty() && address.find(':') == std::string::npos))
        Refuse(settings, key, "empty or a D-Bus address such as unix:path=/run/dbus/system_bus_socket");
    return address;
}

// bluetoothd names its adapters hci0, hci1, ...
std::string AdapterName(const Settings& settings, std::string_view key) {
    if (!settings.Has(key)) return {};
    std::string name = settings.String(key);
    // The length test stands before all_of, so begin() + 3 stays inside the name. "hci0" to
    // "hci99999" pass, while "hci" alone has no digit and is refused.
    const bool fits = name.empty() || (name.size() <= 8 && name.rfind("hci", 0) == 0 && name.size() > 3 &&
                                       std::all_of(name.begin() + 3, name.end(), [](char c) {
                                           return std::isdigit(static_cast<unsigned char>(c));
                                       }));
    if (!fits) Refuse(settings, key, "empty or an adapter name such as hci0");
    return name;
}

std::string OptionalWebAddress(const Settings& settings, std::string_view key) {
    return settings.String(key).empty() ? std::string() : WebAddress(settings, key);
}

int SiteId(const Settings& settings, std::string_view key, bool required) {
    const std::string rule = "a whole number from 1 (empty only while analytics_endpoint is)";
    // Looked at as text first, since an empty value is no number. The 0 returned for it cannot be
    // mistaken for a real id, as those start at 1.
    if (settings.String(key).empty()) {
        if (required) Refuse(settings, key, rule);
        return 0;
    }
    const double id = settings.Number(key);
    // The upper bound is the largest 32-bit int, so the cast below cannot overflow.
    if (id != std::floor(id) || id < 1 || id > 2147483647) Refuse(settings, key, rule);
    return static_cast<int>(id);
}

// Empty, or letters, digits, '.', '-' (and ':' for an address), at most 253 characters.
std::string HostName(const Settings& settings, std::string_view key, bool allowColon) {
    std::string name = settings.String(key);
    const bool fits = name.size() <= 253 && std::all_of(name.begin(), name.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || (allowColon && c == ':');
    });
    if (!fits) Refuse(settings, key, "empty or a host name of at most 253 letters, digits, '.' and '-'");
    return name;
}

std::string FilePath(const Settings& settings, std::string_view key) {
    std::string path = settings.String(key);
    // Spaces are allowed, unlike in addresses, and whether the file exists is not checked here.
    if (std::any_of(path.begin(), path.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); }))
        Refuse(settings, key, "empty or a file path without control characters");
    return path;
}

}  // namespace

BuildSettings BuildSettings::Read(const Settings& settings) {
    BuildSettings read;
    read.errorReportBaseUrl = EndpointBase(settings, setting::ERROR_REPORT_BASE_URL);
    read.feedbackBaseUrl = EndpointBase(settings, setting::FEEDBACK_BASE_URL);
    read.connectivityProbeUrl = WebAddress(settings, setting::CONNECTIVITY_PROBE_URL);
    read.urlAndroidStoreVarnelUrl = WebAddress(settings, setting::URL_ANDROID_STORE_VARNEL_URL);
    read.urlAndroidStoreAppUrl = WebAddress(settings, setting::URL_ANDROID_STORE_APP_URL);
    read.webRequestTimeLimitSeconds = TimeLimit(settings, setting::WEB_REQUEST_TIME_LIMIT_SECONDS);

    read.adMobAppId = settings.String(setting::ADMOB_APP_ID);
    read.adMobBannerAdUnitId = settings.String(setting::ADMOB_BANNER_AD_UNIT_ID);
    read.adMobInterstitialAdUnitId = settings.String(setting::ADMOB_INTERSTITIAL_AD_UNIT_ID);
    // The feed may be missing or empty, and the field then keeps its default; the addresses above
    // must be given.
    if (settings.Has(setting::PROMOTION_FEED_URL) && !settings.String(setting::PROMOTION_FEED_URL).empty())
        read.promotionFeedUrl = WebAddress(settings, setting::PROMOTION_FEED_URL);

    read.achievementDestroyer = settings.String(setting::ACHIEVEMENT_DESTROYER);
    read.achievementRecon = settings.String(setting::ACHIEVEMENT_RECON);
    read.achievementNoHesitations = settings.String(setting::ACHIEVEMENT_NO_HESITATIONS);
    read.achievementAdmiral = settings.String(setting::ACHIEVEMENT_ADMIRAL);
    read.achievementAdmiralOfTheFleet = settings.String(setting::ACHIEVEMENT_ADMIRAL_OF_THE_FLEET);
    read.leaderboardSingleplayer = settings.String(setting::LEADERBOARD_SINGLEPLAYER);
    read.leaderboardMultiplayer = settings.String(setting::LEADERBOARD_MULTIPLAYER);

    // The last argument is the lowest port allowed: 0 passes here and for the online server, but
    // not for discovery.
    read.lanTcpPort = Port(settings, setting::LAN_TCP_PORT, 0);
    read.lanDiscoveryPort = Port(settings, setting::LAN_DISCOVERY_PORT, 1);
    read.lanMulticastGroup = MulticastGroup(settings, setting::LAN_MULTICAST_GROUP);
    read.lanInterface = InterfaceName(settings, setting::LAN_INTERFACE);
    read.lanDeviceName = DeviceName(settings, setting::LAN_DEVICE_NAME);
    read.bluetoothBusAddress = BusAddress(settings, setting::BLUETOOTH_BUS_ADDRESS);
    read.bluetoothAdapter = AdapterName(settings, setting::BLUETOOTH_ADAPTER);

    read.analyticsEndpoint = OptionalWebAddress(settings, setting::ANALYTICS_ENDPOINT);
    // Must come after the endpoint is read, because a given endpoint makes the site id compulsory.
    read.analyticsSiteId = SiteId(settings, setting::ANALYTICS_SITE_ID, !read.analyticsEndpoint.empty());

    // The domain may not hold a colon, while the server host may, so that it can be an IPv6
    // address.
    read.onlineDomain = HostName(settings, setting::ONLINE_DOMAIN, false);
    read.onlineServerHost = HostName(settings, setting::ONLINE_SERVER_HOST, true);
    read.onlineServerPort = Port(settings, setting::ONLINE_SERVER_PORT, 0);
    read.onlineCaFile = FilePath(settings, setting::ONLINE_CA_FILE);
    return read;
}

}  // namespace gsd
