// The save file reader: any text gives none ("null"), a std::runtime_error
// naming the reason, or a record. A record is a sound save: written out and
// read back it is the same record with no problem reported.
#include "economy/ConfigManager.h"
#include "economy/PlayerData.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SourceTables.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::QuietSetUp();
    fuzz::UseSourceTables(); // unit numbers are checked against the source arms table
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<PlayerData::GameData> record;
    std::vector<std::string> problems;
    try {
        record = PlayerData::FromJson(text, &problems);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!record)
        return 0;
    const std::string saved = PlayerData::ToJson(*record);
    std::vector<std::string> again;
    std::optional<PlayerData::GameData> reread = PlayerData::FromJson(saved, &again);
    if (!reread || !again.empty() || PlayerData::ToJson(*reread) != saved)
        std::abort();
    return 0;
}
