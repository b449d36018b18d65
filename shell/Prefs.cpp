/*
 * Passes typed reads and writes to the store of the scene that is current at the time of the call;
 * nothing is cached here, and a scene must be current.
 */
#include "shell/Prefs.h"

#include "platform/engine/Scene.h"

namespace gsd {

namespace {
KeyValueStore& Store() { return Scene::Current()->Store(); }
}  // namespace

void Prefs::Save(std::string_view key, int value) { Store().SetInt(key, value); }
void Prefs::Save(std::string_view key, float value) { Store().SetFloat(key, value); }
void Prefs::Save(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void Prefs::Save(std::string_view key, bool value) { Store().SetInt(key, value ? 1 : 0); }

int Prefs::Load(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
float Prefs::Load(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
std::string Prefs::Load(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
bool Prefs::Load(std::string_view key, bool defaultValue) { return Store().GetInt(key, defaultValue ? 1 : 0) == 1; }

// A missing key counts as 0, so adding 1 to it stores 1; the sum goes through the int overload of
// Save.
void Prefs::Add(std::string_view key, int amount) { Save(key, Load(key, 0) + amount); }

void Prefs::SaveToDisk() { Store().Flush(); }

Prefs::Batch::Batch() : StoreBatch(Store()) {}

}  // namespace gsd
