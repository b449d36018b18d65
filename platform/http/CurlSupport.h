#pragma once

#include <string>
#include <string_view>

// Internal to platform/http: the pieces of curl shared by the form encoder and the client.
namespace gsd::curl_support {

// Initialises libcurl once per process; safe from any thread.
void EnsureInitialised();

// Percent-encodes text with curl's escaping.
std::string Escape(std::string_view text);

}  // namespace gsd::curl_support
