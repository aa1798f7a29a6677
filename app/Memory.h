// How the process keeps its heap small across many games: each game thread allocating from an
// arena of its own leaves every ended game's freed memory behind in that arena.
#pragma once

namespace kivo {

// At start-up, before any thread is made: a few allocator arenas shared by every thread.
void BoundAllocatorArenas();
// When a game has ended: gives the memory freed in every arena back to the system.
void ReturnFreedMemory();

}  // namespace kivo
