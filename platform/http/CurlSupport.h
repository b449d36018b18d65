#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

// Internal to platform/http: the pieces of curl shared by the form encoder and the client.
namespace gsd::curl_support {

// The calls of libcurl this folder makes, from the library loaded when it is first needed rather
// than with the program: it and the TLS, Kerberos and LDAP libraries it brings are two dozen
// libraries, a few milliseconds of every start.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_escape) easy_escape;
    decltype(&curl_free) free;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_strerror) url_strerror;
    decltype(&curl_url_cleanup) url_cleanup;
};

// libcurl, loaded and initialised once per process on the first call (which waits for a load
// already under way); safe from any thread. Throws std::runtime_error when it cannot be loaded.
const CurlLibrary& Curl();

// Starts loading libcurl on a thread of its own, so that the first request finds it loaded.
void LoadInBackground();

// Percent-encodes text with curl's escaping.
std::string Escape(std::string_view text);

}  // namespace gsd::curl_support
