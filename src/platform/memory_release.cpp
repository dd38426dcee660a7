#include "platform/memory_release.h"

#include <QPixmapCache>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseCachedMemory() {
    QPixmapCache::clear();
#if defined(__GLIBC__)
    // glibc keeps freed memory for later allocations; the pictures a hidden window let go
    // of leave large holes in it.
    malloc_trim(0);
#endif
}

} // namespace platform
