// Battle codes from outside (shared by players): any text either gives a
// clear error or a battle whose code is that very text again, so no damaged
// text is read as some other battle.
#include "battle/BattleCode.h"
#include "economy/ConfigManager.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SourceTables.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::QuietSetUp();
    fuzz::UseSourceTables(); // unit numbers are checked against the source arms table
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<BattleCode> code = BattleCode::Decode(text, error);
    if (!code) {
        if (error.empty())
            std::abort(); // refused without saying why
        return 0;
    }
    std::string again;
    std::optional<std::string> encoded = code->Encode(again);
    if (!encoded || *encoded != text)
        std::abort(); // a text read as a battle that is not its own
    return 0;
}
