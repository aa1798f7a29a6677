// The allocator's arena bound and trimming (glibc).
#include "app/Memory.h"

#include <malloc.h>

namespace kivo {

namespace {
// Games allocate little once running (frames are reused), so a few arenas are enough to keep
// threads from contending, and bound what the arenas can hold on to.
constexpr int kArenas = 4;
}  // namespace

void BoundAllocatorArenas() {
    mallopt(M_ARENA_MAX, kArenas);
}

void ReturnFreedMemory() {
    malloc_trim(0);
}

}  // namespace kivo
