/*
 * Routes each message through Write to the log of the scene current on the calling thread. When
 * there is none, warnings and errors go to standard error and plain messages are dropped.
 */
#include "platform/engine/Debug.h"

#include <cstdio>

#include "platform/engine/Scene.h"

namespace gsd::Debug {

namespace {
void Write(LogType type, std::string message) {
    if (Scene* scene = Scene::Current()) {
        scene->Log().Write(type, std::move(message));
        return;
    }
    if (type != LogType::Log) std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), message.c_str());
}
}  // namespace

void Log(std::string message) { Write(LogType::Log, std::move(message)); }
void LogWarning(std::string message) { Write(LogType::Warning, std::move(message)); }
void LogError(std::string message) { Write(LogType::Error, std::move(message)); }

}  // namespace gsd::Debug
