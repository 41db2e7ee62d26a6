/*
 * Converts a battle to a short shareable text and back. Encode maps each unit id to a 6-bit value,
 * Pack lays out header, cells and checksum as bytes, and ToBase64Url turns them into characters.
 * Decode goes the opposite way and returns no battle at the first check that fails, so a caller
 * never gets a half-filled one. CellValue and CellId must stay inverse to each other, and Pack's
 * byte positions must match those Decode reads. Both directions also look units up in the arms
 * table.
 */
#include "battle/BattleCode.h"

#include "battle/BattleRunner.h"
#include "economy/ArmType.h"
#include "economy/ConfigManager.h"

#include <algorithm>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kHeaderBytes = 15; // versions, seed, level, cell count
constexpr size_t kCrcBytes = 4;

size_t CellBytes(size_t cellsPerSide)
{
    // Two sides of 6 bits per cell, rounded up to whole bytes: 15 cells make 180 bits, so 23
    // bytes.
    return (cellsPerSide * 2 * 6 + 7) / 8;
}
size_t TextLength(size_t bytes)
{
    // Rounds up to whole characters: 15 + 23 + 4 = 42 bytes are 336 bits, so 56 characters.
    return (bytes * 8 + 5) / 6;
}

// 6-bit cell value of a unit id; -1 when the id has no such value.
int CellValue(int32_t id)
{
    if (id == 0)
        return 0;
    const int32_t grade = UnitGradeOf(id);
    // The grade has five bits. Grade 0 is refused because a melee 0 would read back as an empty
    // cell.
    if (grade < 1 || grade > 31)
        return -1;
    if (UnitKindOf(id) == ArmType::MeleeArm)
        return grade;
    if (UnitKindOf(id) == ArmType::RemoteArm)
        return grade + 32;
    return -1;
}

int32_t CellId(int value)
{
    if (value == 0)
        return 0;
    // Bit 32 picks the ranged kind and the low five bits are the grade: 39 is ranged grade 7. The
    // value 32, which CellValue never gives, becomes ranged grade 0 and is left to Decode's unit
    // check.
    return UnitConfigId(value & 32 ? ArmType::RemoteArm : ArmType::MeleeArm, value & 31);
}

void PutBig(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    // Highest byte first: 258 in 4 bytes is written as 0, 0, 1, 2.
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Does no range check: the caller makes sure that at + bytes lies within the data.
uint64_t GetBig(const std::vector<uint8_t>& in, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | in[at + static_cast<size_t>(i)];
    return v;
}

const char* SideName(bool player)
{
    return player ? "player" : "enemy";
}
} // namespace

uint32_t BattleCode::Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Bitwise CRC, low bit first. Subtracting the low bit from 0 gives a mask of all ones or
        // all zeros, which applies the polynomial only when that bit was set.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BattleCode::ToBase64Url(const std::vector<uint8_t>& bytes)
{
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        // Old bits run off the top of acc without harm: at most 5 are still unread when a byte
        // comes in, and the mask of 63 drops the rest.
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63];
        }
    }
    // The last 2 or 4 bits are filled up with zeros on the right: the single byte 255 gives "_w".
    if (bits > 0)
        out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}

bool BattleCode::FromBase64Url(const std::string& text, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int v = c >= 'A' && c <= 'Z' ? c - 'A'
            : c >= 'a' && c <= 'z'   ? c - 'a' + 26
            : c >= '0' && c <= '9'   ? c - '0' + 52
            : c == '-'               ? 62
            : c == '_'               ? 63
                                     : -1;
        if (v < 0) {
            const bool printable = static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
            // Positions are counted from 1 in the message. On this failure bytes keeps what was
            // decoded so far.
            error = "character " + std::to_string(i + 1) + " ("
                + (printable ? "'" + std::string(1, c) + "'" : "byte " + std::to_string(static_cast<unsigned char>(c)))
                + ") is not a battle code character (A-Z, a-z, 0-9, '-', '_')";
            return false;
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    // Fewer than 8 leftover bits are dropped unseen, so 57 characters give the same 42 bytes as
    // 56. That is why Decode compares the text length as well.
    return true;
}

// Checks nothing and cuts each value to its field, so it also builds codes that Decode refuses.
std::vector<uint8_t> BattleCode::Pack(
    int formatVersion, int rules, uint64_t seedValue, uint32_t levelValue, const std::vector<uint8_t>& cells)
{
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(formatVersion));
    out.push_back(static_cast<uint8_t>(rules));
    PutBig(out, seedValue, 8);
    PutBig(out, levelValue, 4);
    // cells holds both sides, so half its size is the count per formation.
    out.push_back(static_cast<uint8_t>(cells.size() / 2));
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t v : cells) {
        acc = (acc << 6) | (v & 63u);
        bits += 6;
        while (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    // 30 cells are 180 bits: 22 full bytes and 4 bits, which move to the high end of the last
    // byte.
    if (bits > 0)
        out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    // Must come last: the checksum covers all bytes written so far and is computed before its own
    // are added.
    PutBig(out, Crc32(out.data(), out.size()), 4);
    return out;
}

std::optional<std::string> BattleCode::Encode(std::string& error) const
{
    if (level < 1) {
        error = "level " + std::to_string(level) + " is not a level (1 or more)";
        return std::nullopt;
    }
    std::vector<uint8_t> cells;
    for (int side = 0; side < 2; ++side) {
        const auto& f = side == 0 ? player : enemy;
        for (int i = 0; i < kCells; ++i) {
            const int32_t id = f[static_cast<size_t>(i)];
            const int v = CellValue(id);
            // An empty cell skips the table look-up, since id 0 is no unit.
            if (v < 0 || (id != 0 && !ConfigManager::GetArmsConfig(id))) {
                error = std::string(SideName(side == 0)) + " formation, cell " + std::to_string(i) + ": unit "
                    + std::to_string(id)
                    + (v < 0 ? " cannot be written in a battle code" : " does not exist in arms.json");
                return std::nullopt;
            }
            cells.push_back(static_cast<uint8_t>(v));
        }
    }
    return ToBase64Url(Pack(kFormatVersion, rulesVersion, seed, static_cast<uint32_t>(level), cells));
}

std::optional<BattleCode> BattleCode::Decode(const std::string& text, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (text.empty()) {
        error = "the battle code is empty";
        return std::nullopt;
    }
    if (!FromBase64Url(text, bytes, error))
        return std::nullopt;
    // Checked before the length, so a code of another format is reported as such and not as
    // truncated.
    if (bytes.empty() || bytes[0] != kFormatVersion) {
        error = "battle code version " + std::to_string(bytes.empty() ? 0 : bytes[0]) + ": this game reads version "
            + std::to_string(kFormatVersion) + " (a code of another game version, or damaged)";
        return std::nullopt;
    }
    const size_t expected = kHeaderBytes + CellBytes(kCells) + kCrcBytes;
    // Makes sure that byte 14 and the checksum can be read below.
    if (bytes.size() < kHeaderBytes + kCrcBytes) {
        error = "the battle code is truncated: " + std::to_string(text.size()) + " characters, a code has "
            + std::to_string(TextLength(expected));
        return std::nullopt;
    }
    const size_t cellsPerSide = bytes[14];
    // The size follows from the code's own cell count, so an intact code with another count passes
    // here and gets the clearer cell count message later.
    const size_t want = kHeaderBytes + CellBytes(cellsPerSide) + kCrcBytes;
    if (bytes.size() != want || text.size() != TextLength(want)) {
        error = std::string("the battle code is ") + (text.size() < TextLength(want) ? "truncated" : "too long") + ": "
            + std::to_string(text.size()) + " characters, a code has " + std::to_string(TextLength(expected));
        return std::nullopt;
    }
    const uint32_t crc = static_cast<uint32_t>(GetBig(bytes, bytes.size() - kCrcBytes, 4));
    if (crc != Crc32(bytes.data(), bytes.size() - kCrcBytes)) {
        error = "the battle code is damaged: its checksum does not match (a character was changed or lost)";
        return std::nullopt;
    }
    // Must stand before the cell loop, which fills arrays of kCells entries and reads as many
    // cells from the bytes.
    if (cellsPerSide != static_cast<size_t>(kCells)) {
        error = "the battle code's formations have " + std::to_string(cellsPerSide) + " cells; a formation has "
            + std::to_string(kCells);
        return std::nullopt;
    }
    BattleCode code;
    code.rulesVersion = bytes[1];
    if (code.rulesVersion != kRulesVersion) {
        error = "the battle code was made with battle rules version " + std::to_string(code.rulesVersion)
            + "; this game plays version " + std::to_string(kRulesVersion) + ", so the battle would not be the same";
        return std::nullopt;
    }
    code.seed = GetBig(bytes, 2, 8);
    const uint64_t level = GetBig(bytes, 10, 4);
    // The field holds up to 4294967295, so the range is checked before the value is narrowed to a
    // signed 32-bit level.
    if (level < 1 || level > static_cast<uint64_t>(INT32_MAX)) {
        error = "the battle code's level " + std::to_string(level) + " is out of range (1 to "
            + std::to_string(INT32_MAX) + ")";
        return std::nullopt;
    }
    code.level = static_cast<int32_t>(level);
    // Runs on across both sides, because the enemy cells follow the player cells without a gap.
    size_t bit = kHeaderBytes * 8;
    for (int side = 0; side < 2; ++side) {
        auto& f = side == 0 ? code.player : code.enemy;
        for (int i = 0; i < kCells; ++i, bit += 6) {
            const uint32_t pair = static_cast<uint32_t>(GetBig(bytes, bit / 8, 2));
            // Two bytes always cover a cell, as it starts at most 7 bits into the first. Player
            // cell 1 starts at bit 126: bytes 15 and 16, offset 6, shift 4.
            const int v = static_cast<int>((pair >> (10 - bit % 8)) & 63u);
            const int32_t id = CellId(v);
            // A value can be well formed and still name a grade that the arms table lacks.
            if (id != 0 && !ConfigManager::GetArmsConfig(id)) {
                error = std::string("the battle code's ") + SideName(side == 0) + " formation, cell "
                    + std::to_string(i) + ": unit " + std::to_string(id) + " does not exist in arms.json";
                return std::nullopt;
            }
            f[static_cast<size_t>(i)] = id;
        }
    }
    return code;
}

std::string BattleCode::FormationText(bool playerSide) const
{
    std::string out;
    // Empty cells are written as 0, so the text always has kCells entries, as ParseFormation
    // requires.
    for (int32_t id : playerSide ? player : enemy)
        out += (out.empty() ? "" : "|") + std::to_string(id);
    return out;
}

bool BattleCode::ParseFormation(const std::string& text, std::array<int32_t, kCells>& cells, std::string& error)
{
    // Cleared first, so a failed parse leaves an empty formation and not the old one.
    cells.fill(0);
    std::string problem;
    const std::vector<int32_t> ids = BattleRunner::ParseFormation(text, problem);
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    // The copy below relies on this: the target has a fixed size.
    if (ids.size() != cells.size()) {
        error
            = "formation \"" + text + "\" has " + std::to_string(ids.size()) + " cells, not " + std::to_string(kCells);
        return false;
    }
    std::copy(ids.begin(), ids.end(), cells.begin());
    return true;
}
