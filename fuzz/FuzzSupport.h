#pragma once
// Shared by the fuzz targets: a private scratch folder per process (removed
// at exit) and quiet logs.
#include <string>
#include <string_view>

namespace fuzz {

// Mutes the log's stderr sink and points private storage and the data folder
// at a scratch folder of this process (made once).
void QuietSetUp();
// The scratch folder.
const std::string& Scratch();
// Writes `bytes` to Scratch() + "/" + name whole.
void WriteScratch(const std::string& name, std::string_view bytes);

} // namespace fuzz
