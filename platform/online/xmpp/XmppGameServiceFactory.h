#pragma once

#include <filesystem>

#include "platform/plugins/PluginRegistry.h"
#include "platform/settings/BuildSettings.h"

namespace gsd {

// Makes the XMPP client the game service client of `registry` when the build settings name an
// online domain, and returns whether it did. The account is kept in `dataDirectory`; reports go to
// the log of the scene that creates the client.
bool RegisterXmppGameService(PluginRegistry& registry, const BuildSettings& settings,
                             const std::filesystem::path& dataDirectory);

}  // namespace gsd
