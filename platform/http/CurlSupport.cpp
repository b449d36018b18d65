#include "platform/http/CurlSupport.h"

#include <curl/curl.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace gsd::curl_support {

void EnsureInitialised() {
    // The global state lives until the process ends: other threads may still be using it at exit.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) throw std::runtime_error(std::string("libcurl failed to start: ") + curl_easy_strerror(result));
}

std::string Escape(std::string_view text) {
    EnsureInitialised();
    if (text.empty()) return {};
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("form field too long to encode");
    // curl ignores the handle argument of curl_easy_escape.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped) throw std::bad_alloc();
    return escaped.get();
}

}  // namespace gsd::curl_support
