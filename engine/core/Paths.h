#pragma once
// Where the game reads and writes files.
//  - DataDir(): read-only folder that holds the bundle files ("ui", "unit", ...).
//  - PersistentDataPath(): the app's private storage (save file, ad counters,
//    analytics store, log files, preferences). Default:
//    $XDG_DATA_HOME/mergefront, else $HOME/.local/share/mergefront. Created on
//    first use. The host overrides both from its flags before anything reads them.
#include <string>

namespace engine {

const std::string& DataDir();
void SetDataDir(std::string dir);

const std::string& PersistentDataPath();
void SetPersistentDataPath(std::string dir);

// Writes `bytes` to `path` so that a crash leaves either the old file or the
// new one, never a torn one: temporary file in the same folder, flush, fsync,
// rename. Returns false (and fills `error`) when any step fails; the old file
// is then untouched.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Reads a whole file. Returns false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::string& bytes);

} // namespace engine
