#pragma once
// The process heap as the engine sees it.

namespace engine {

// Hands the heap's free pages back to the system, wherever they lie in it
// (glibc's malloc_trim; nothing elsewhere). The allocator keeps them
// otherwise, so the resident size would stay at the peak of the busiest
// battle or scene so far. For after a large release: a scene freed, the
// asset cache trimmed at a level change. Costs a walk of the free lists.
// Any thread.
void ReturnFreeMemory();

} // namespace engine
