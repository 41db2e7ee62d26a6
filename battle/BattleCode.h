#pragma once
// BattleCode: everything a battle needs, as a short URL-safe text a player
// can share: the battle-rules version, the seed, the level (it names the
// battle scene) and both formations, 15 cells each. The same code fights the
// same battle, frame for frame, at the same fixed step.
//
// Text: unpadded base64url ("A-Z a-z 0-9 - _") of these bytes (56 characters
// for 15 cells):
//   0       format version (kFormatVersion)
//   1       battle-rules version (kRulesVersion)
//   2..9    seed, 64 bits, big-endian
//   10..13  level, 32 bits, big-endian, 1 or more
//   14      cells per formation (15)
//   ...     player cells, then enemy cells, 6 bits each, packed from the high
//           bit, zero bits to the byte: 0 empty, 1..31 melee grade (id 1000 +
//           grade), 33..63 ranged grade + 32 (id 2000 + grade)
//   last 4  CRC-32 (IEEE) of every byte before it, big-endian
// Decoding checks, in this order: characters, format version, length,
// checksum, cell count, rules version, level, every unit id (arms.json);
// the first failure is the error.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BattleCode {
    static constexpr int kFormatVersion = 1;
    // Raise whenever a change makes the same formations fight differently.
    static constexpr int kRulesVersion = 1;
    static constexpr int kCells = 15;

    int rulesVersion = kRulesVersion;
    uint64_t seed = 1;
    int32_t level = 1;
    std::array<int32_t, kCells> player {}; // unit id per cell, 0 empty
    std::array<int32_t, kCells> enemy {};

    bool operator==(const BattleCode&) const = default;

    // The code text; none with `error` naming the side and cell whose unit
    // cannot be written (unknown to arms.json, or beyond grade 31) or a level
    // below 1.
    std::optional<std::string> Encode(std::string& error) const;
    // The battle of a code; none with `error` saying what is wrong with it.
    static std::optional<BattleCode> Decode(const std::string& text, std::string& error);

    // "id|id|..." of one side (the formation form of the command line and
    // the level table).
    std::string FormationText(bool playerSide) const;
    // Reads a formation of exactly kCells cells ("|"-separated unit ids);
    // false with `error` naming the cell or the count.
    static bool ParseFormation(const std::string& text, std::array<int32_t, kCells>& cells, std::string& error);

    // The pieces of the text form (tests build damaged codes with them).
    static std::string ToBase64Url(const std::vector<uint8_t>& bytes);
    static bool FromBase64Url(const std::string& text, std::vector<uint8_t>& bytes, std::string& error);
    static uint32_t Crc32(const uint8_t* data, size_t size);
    // The bytes of a code whose formations hold `cellsPerSide` cells each
    // (`cells` gives player cells then enemy cells, as 6-bit values), with
    // its checksum.
    static std::vector<uint8_t> Pack(
        int formatVersion, int rulesVersion, uint64_t seed, uint32_t level, const std::vector<uint8_t>& cells);
};
