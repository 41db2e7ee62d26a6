#pragma once
// The float preference store: key -> float, persisted as JSON in
// PersistentDataPath()/prefs.json. Loaded on first use; Save() writes the file
// whole (atomic). A damaged file is reported once and treated as empty.
#include <string>

namespace engine {

float PrefsGetFloat(const std::string& key, float defaultValue);
void PrefsSetFloat(const std::string& key, float value);
bool PrefsHasKey(const std::string& key);
void PrefsSave();
// Forgets the in-memory store so the next read reloads from disk (tests, and
// after the host changes PersistentDataPath()).
void PrefsReload();

} // namespace engine
