#pragma once
// The float preference store: key -> float, persisted as JSON in
// PersistentDataPath()/prefs.json. Loaded on first use; Save() writes the file
// whole (atomic). A damaged file is reported once and treated as empty; a key
// whose value is not a finite float is reported and left out. Values that
// are not finite are refused.
#include <string>

namespace engine {

float PrefsGetFloat(const std::string& key, float defaultValue);
// False (with an error logged) for a value that is not finite.
bool PrefsSetFloat(const std::string& key, float value);
bool PrefsHasKey(const std::string& key);
// False when the file cannot be written: the error (path and reason) is
// logged and put in `error`; the values stay in memory for the next save.
bool PrefsSave(std::string* error = nullptr);
// Forgets the in-memory store so the next read reloads from disk (tests, and
// after the host changes PersistentDataPath()).
void PrefsReload();

} // namespace engine
