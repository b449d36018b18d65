#include "platform/http/CurlSupport.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/system/SharedLibrary.h"

namespace gsd::curl_support {

namespace {

// libcurl 4's run-time name, the same for every 7.x and 8.x release.
constexpr const char* kLibrary = "libcurl.so.4";

CurlLibrary Load() {
    const SharedLibrary library(kLibrary);
    CurlLibrary curl{};
    library.Bind("curl_global_init", curl.global_init);
    library.Bind("curl_easy_init", curl.easy_init);
    library.Bind("curl_easy_setopt", curl.easy_setopt);
    library.Bind("curl_easy_getinfo", curl.easy_getinfo);
    library.Bind("curl_easy_cleanup", curl.easy_cleanup);
    library.Bind("curl_easy_strerror", curl.easy_strerror);
    library.Bind("curl_easy_escape", curl.easy_escape);
    library.Bind("curl_free", curl.free);
    library.Bind("curl_multi_init", curl.multi_init);
    library.Bind("curl_multi_add_handle", curl.multi_add_handle);
    library.Bind("curl_multi_remove_handle", curl.multi_remove_handle);
    library.Bind("curl_multi_perform", curl.multi_perform);
    library.Bind("curl_multi_poll", curl.multi_poll);
    library.Bind("curl_multi_wakeup", curl.multi_wakeup);
    library.Bind("curl_multi_info_read", curl.multi_info_read);
    library.Bind("curl_multi_cleanup", curl.multi_cleanup);
    library.Bind("curl_slist_append", curl.slist_append);
    library.Bind("curl_slist_free_all", curl.slist_free_all);
    library.Bind("curl_url", curl.url);
    library.Bind("curl_url_set", curl.url_set);
    library.Bind("curl_url_get", curl.url_get);
    library.Bind("curl_url_strerror", curl.url_strerror);
    library.Bind("curl_url_cleanup", curl.url_cleanup);
    // The global state lives until the process ends: other threads may still be using it at exit.
    if (const CURLcode result = curl.global_init(CURL_GLOBAL_DEFAULT); result != CURLE_OK)
        throw std::runtime_error(std::string("libcurl failed to start: ") + curl.easy_strerror(result));
    return curl;
}

}  // namespace

const CurlLibrary& Curl() {
    static const CurlLibrary curl = Load();
    return curl;
}

void LoadInBackground() {
    // Joined at exit, after main: a load still under way finishes first.
    static std::jthread loader([] {
        try {
            Curl();
        } catch (const std::exception&) {
            // The first request says why.
        }
    });
}

std::string Escape(std::string_view text) {
    const CurlLibrary& curl = Curl();
    if (text.empty()) return {};
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("form field too long to encode");
    // curl ignores the handle argument of curl_easy_escape.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl.easy_escape(nullptr, text.data(), static_cast<int>(text.size())), curl.free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

}  // namespace gsd::curl_support
