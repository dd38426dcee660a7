#include "platform/memory_release.h"

#include <cstdint>
#include <sys/mman.h>

#include <QFile>
#include <QFont>
#include <QPixmapCache>
#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {
namespace {

bool isFontFile(const QByteArray& path) {
    const QByteArray lower = path.toLower();
    for (const char* ending : {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pcf", ".pcf.gz"}) {
        if (lower.endsWith(ending))
            return true;
    }
    return false;
}

// The text engine maps font files whole and keeps them mapped; the pages it read for the
// windows now hidden are dropped from the process. They are read-only copies of the files,
// so the next text drawn reads them again (from the page cache, as a rule).
void releaseMappedFontPages() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // Each line: start-end perms offset device inode path
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "r--p" || !isFontFile(fields[5]))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        bool startRead = false;
        bool endRead = false;
        const std::uintptr_t start = range.value(0).toULongLong(&startRead, 16);
        const std::uintptr_t end = range.value(1).toULongLong(&endRead, 16);
        if (startRead && endRead && end > start)
            madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
}

} // namespace

void releaseCachedMemory() {
    QPixmapCache::clear();
    // The loaded fonts with their shaping tables and the glyphs drawn in them, as the
    // application lets them go at its end: a font in use loads its engine again from the font
    // database for the next text drawn; a text layout keeps what it holds until it lets go.
    QFont::cleanup();
    // Qt converts and scales large images on the threads of its global pool, which then
    // wait half a minute for more. With no task queued or running they end now; otherwise
    // nothing is waited for.
    QThreadPool::globalInstance()->waitForDone(0);
    releaseMappedFontPages();
#if defined(__GLIBC__)
    // glibc keeps freed memory for later allocations; the pictures a hidden window let go
    // of leave large holes in it.
    malloc_trim(0);
#endif
}

void limitAllocatorArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace platform
