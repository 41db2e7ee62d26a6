/*
 * Folds the state of both teams into one running 64-bit hash, a frame at a time, so that equal
 * fights give equal text. Begin resets the counters and arms the sampling; LateUpdate then mixes
 * in one frame per call and disarms itself when a side is wiped out or a team is gone. The text
 * methods only read the result.
 */
#include "battle/BattleLog.h"

#include "battle/UnitController.h"
#include "battle/UnitManager.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a over `size` bytes. On a local value: bytes read through a char
// pointer could alias a member hash, which would be stored back per byte.
uint64_t Mix(uint64_t hash, const void* data, size_t size)
{
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= b[i];
        hash *= kFnvPrime;
    }
    return hash;
}
} // namespace

void BattleLog::Begin(UnitManager* p, UnitManager* e)
{
    players = p;
    enemies = e;
    hash = kFnvOffset;
    frames = 0;
    // The frame Begin runs in is not sampled: called on frame 100, it gets its first sample on
    // frame 101.
    startFrame = engine::Time::frameCount;
    running = true;
    decided = false;
}

void BattleLog::LateUpdate()
{
    if (!running || engine::Time::frameCount <= startFrame)
        return;
    // decided stays false here, which tells a log cut short by a lost team from a finished fight.
    if (!players || !enemies) {
        running = false;
        return;
    }
    ++frames;
    uint64_t h = hash;
    for (UnitManager* team : { players.Get(), enemies.Get() }) {
        for (const UnitController* u : team->Units()) {
            const engine::Vector3 p = u->GetNode()->GetPosition();
            const float xyz[3] = { p.x, p.y, p.z };
            uint32_t bits[3];
            // The exact bits are hashed, without rounding: a change in the last bit of a
            // coordinate changes the hash, and 0.0 and -0.0 differ.
            std::memcpy(bits, xyz, sizeof bits);
            h = Mix(h, bits, sizeof bits);
            const int32_t hp = u->hp();
            h = Mix(h, &hp, sizeof hp);
            const uint8_t dead = u->IsDead() ? 1 : 0;
            h = Mix(h, &dead, 1);
        }
        // Without this mark, moving the last player unit to the head of the enemy list would feed
        // in the same bytes.
        const uint8_t end = 0xff; // team boundary
        h = Mix(h, &end, 1);
    }
    hash = h;
    if (enemies->IsAllDead() || players->IsAllDead()) {
        decided = true;
        running = false;
    }
}

std::string BattleLog::HashText(uint64_t value)
{
    // Sixteen digits and the terminator; leading zeros are kept, so 255 reads 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string BattleLog::Line() const
{
    return "battle hash: " + HashText(hash) + " (" + std::to_string(frames) + " frames)";
}

void BattleLog::Register()
{
    engine::RegisterType<BattleLog>("BattleLog");
}
