#include "core/process_allocator.h"

#include <malloc.h>

namespace frambolt {

void configureProcessAllocator()
{
    mallopt(M_ARENA_MAX, kProcessArenas);
}

void releaseFreedMemory()
{
    malloc_trim(0);
}

} // namespace frambolt
