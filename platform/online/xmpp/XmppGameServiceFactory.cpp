/*
 * Registers a factory that builds a fresh XMPP client, with its own copy of the options, each time
 * it runs.
 */
#include "platform/online/xmpp/XmppGameServiceFactory.h"

#include <cstdio>

#include "platform/engine/Scene.h"
#include "platform/online/xmpp/XmppGameServiceClient.h"

namespace gsd {

bool RegisterXmppGameService(PluginRegistry& registry, const BuildSettings& settings,
                             const std::filesystem::path& dataDirectory) {
    // Without a domain the registry is left untouched, so nothing is registered here under the
    // client's class name.
    if (settings.onlineDomain.empty()) return false;
    XmppGameServiceClient::Options options;
    options.server = {settings.onlineServerHost, settings.onlineServerPort, settings.onlineDomain,
                      settings.onlineCaFile};
    options.accountFile = dataDirectory / xmpp::XmppAccountStore::FILE_NAME;
    registry.Register(std::string(GameServiceClient::CLASS_NAME), [options]() -> std::unique_ptr<Plugin> {
        // The lambda's captured options are const and serve later clients too, so each call
        // changes and moves away a copy.
        XmppGameServiceClient::Options made = options;
        // The scene that creates the client outlives it: its components hold their plugins.
        if (Scene* scene = Scene::Current())
            made.report = [scene](const std::string& message) { scene->Log().Write(LogType::Warning, message); };
        return std::make_unique<XmppGameServiceClient>(std::move(made));
    });
    return true;
}

}  // namespace gsd
