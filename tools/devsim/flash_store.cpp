/*
 * Stores a region as a map of 256-byte pages keyed by page start. A page is created on first
 * touch, filled with 0xFF, and dropped again when it is blank and has no written byte, so an
 * absent page reads as erased. Each page pairs its bytes with a written bitset. write sets exact
 * values, program ANDs bits and reports bytes already written, and erase restores 0xFF and clears
 * the bits. End addresses are computed in 64 bits and clamped to 2^32 by endOf, so a range near
 * the top never wraps. extents and the file encoder serialize the non-blank pages.
 */
#include "devsim/flash_store.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <stdexcept>

namespace devsim {
namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
// The u32 address followed by the u32 length.
constexpr std::size_t kRecordHeaderSize = 8;

// Rounds down to the page boundary; for example, 0x1F0FF gives 0x1F000 and 0x1F100 stays 0x1F100.
std::uint32_t pageStart(std::uint64_t address) {
    return static_cast<std::uint32_t>(address - address % FlashStore::kPageSize);
}

// Clamps instead of wrapping. For example, address 0xFFFFFF00 with length 0x200 ends at 2^32, so
// the last 0x100 bytes are dropped.
std::uint64_t endOf(std::uint32_t address, std::size_t length) {
    return std::min<std::uint64_t>(std::uint64_t{address} + length, kAddressSpace);
}

} // namespace

bool FlashStore::Page::blank() const {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == kErased; });
}

// try_emplace leaves an existing page untouched; only a new page is initialized to erased and
// unwritten.
FlashStore::Page& FlashStore::pageAt(std::uint32_t start) {
    auto [it, added] = m_pages.try_emplace(start);
    if (added) {
        it->second.bytes.fill(kErased);
        it->second.written.reset();
    }
    return it->second;
}

// A page of 0xFF bytes that still has written bits (as program leaves it) is kept, so that state
// survives.
void FlashStore::dropIfUnused(std::map<std::uint32_t, Page>::iterator page) {
    if (page->second.written.none() && page->second.blank())
        m_pages.erase(page);
}

std::vector<std::uint8_t> FlashStore::read(std::uint32_t address, std::uint32_t length) const {
    // Prefilling with 0xFF makes absent pages and any part clamped beyond 2^32 read as erased.
    std::vector<std::uint8_t> bytes(length, kErased);
    const std::uint64_t end = endOf(address, length);
    // lower_bound on the page start begins the scan at the page holding address, or the next
    // present page.
    for (auto it = m_pages.lower_bound(pageStart(address)); it != m_pages.end() && it->first < end; ++it) {
        const std::uint64_t from = std::max<std::uint64_t>(it->first, address);
        const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t{it->first} + kPageSize, end);
        for (std::uint64_t a = from; a < to; ++a)
            bytes[a - address] = it->second.bytes[a - it->first];
    }
    return bytes;
}

void FlashStore::write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    const std::uint64_t end = endOf(address, bytes.size());
    for (std::uint64_t a = address; a < end;) {
        const std::uint32_t start = pageStart(a);
        Page& page = pageAt(start);
        const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t{start} + kPageSize, end);
        for (; a < to; ++a) {
            const std::uint8_t value = bytes[a - address];
            page.bytes[a - start] = value;
            // A 0xFF byte set by write counts as erased, so writing a page full of 0xFF lets it be
            // dropped.
            page.written[a - start] = value != kErased;
        }
        // The page is looked up again because dropIfUnused takes a map iterator, and pageAt
        // returned a reference.
        dropIfUnused(m_pages.find(start));
    }
}

FlashStore::Unerased FlashStore::program(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    Unerased unerased;
    const std::uint64_t end = endOf(address, bytes.size());
    for (std::uint64_t a = address; a < end;) {
        const std::uint32_t start = pageStart(a);
        Page& page = pageAt(start);
        const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t{start} + kPageSize, end);
        for (; a < to; ++a) {
            const std::size_t at = a - start;
            // The post-increment is 0 only on the first hit, so first keeps the lowest address.
            // For example, hits at 0x10 and 0x20 give first 0x10 and count 2.
            if (page.written[at] && unerased.count++ == 0)
                unerased.first = static_cast<std::uint32_t>(a);
            // Bits are only cleared: 0x0F programmed with 0xF0 becomes 0x00.
            page.bytes[at] &= bytes[a - address];
            // The byte is marked written even when the value is 0xFF, which is why program never
            // drops pages.
            page.written[at] = true;
        }
    }
    return unerased;
}

FlashStore::Unerased FlashStore::unerasedIn(std::uint32_t address, std::uint32_t length) const {
    Unerased unerased;
    const std::uint64_t end = endOf(address, length);
    for (auto it = m_pages.lower_bound(pageStart(address)); it != m_pages.end() && it->first < end; ++it) {
        const std::uint64_t from = std::max<std::uint64_t>(it->first, address);
        const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t{it->first} + kPageSize, end);
        for (std::uint64_t a = from; a < to; ++a) {
            // Counts the same way as program but creates no pages, since absent pages have no
            // written bytes.
            if (it->second.written[a - it->first] && unerased.count++ == 0)
                unerased.first = static_cast<std::uint32_t>(a);
        }
    }
    return unerased;
}

void FlashStore::erase(std::uint32_t address, std::uint32_t length) {
    const std::uint64_t end = endOf(address, length);
    auto it = m_pages.lower_bound(pageStart(address));
    while (it != m_pages.end() && it->first < end) {
        const std::uint64_t from = std::max<std::uint64_t>(it->first, address);
        const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t{it->first} + kPageSize, end);
        for (std::uint64_t a = from; a < to; ++a) {
            it->second.bytes[a - it->first] = kErased;
            it->second.written[a - it->first] = false;
        }
        // The next iterator is taken before dropIfUnused can erase the current one.
        const auto next = std::next(it);
        dropIfUnused(it);
        it = next;
    }
}

bool FlashStore::empty() const {
    // Only the values matter here; written bits on 0xFF bytes do not make the store non-empty.
    return std::all_of(m_pages.begin(), m_pages.end(), [](const auto& page) { return page.second.blank(); });
}

std::vector<FlashStore::Extent> FlashStore::extents() const {
    std::vector<Extent> runs;
    // Skipping blank pages means a written page of 0xFF splits a run.
    for (const auto& [start, page] : m_pages) {
        if (page.blank())
            continue;
        // A run continues only when it ends exactly at this page's start. For example, pages 0x000
        // and 0x100 form one 512-byte run, while 0x000 and 0x200 form two. The sum is 64-bit so it
        // does not overflow at the top page.
        const bool continues =
            !runs.empty() && std::uint64_t{runs.back().address} + runs.back().bytes.size() == start;
        if (!continues)
            runs.push_back({start, {}});
        runs.back().bytes.insert(runs.back().bytes.end(), page.bytes.begin(), page.bytes.end());
    }
    return runs;
}

std::vector<std::uint8_t> encodeFlashFile(const FlashStore& store) {
    std::vector<std::uint8_t> file;
    for (const auto& extent : store.extents()) {
        const std::size_t at = file.size();
        file.resize(at + kRecordHeaderSize);
        platform::putU32(file, at, extent.address);
        platform::putU32(file, at + 4, static_cast<std::uint32_t>(extent.bytes.size()));
        file.insert(file.end(), extent.bytes.begin(), extent.bytes.end());
    }
    return file;
}

FlashStore decodeFlashFile(std::span<const std::uint8_t> bytes) {
    FlashStore store;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // at is less than bytes.size() here, so the subtraction cannot underflow.
        if (bytes.size() - at < kRecordHeaderSize)
            throw std::runtime_error("a record header is cut short at byte " + std::to_string(at));
        const std::uint32_t address = platform::getU32(bytes, at);
        const std::uint32_t length = platform::getU32(bytes, at + 4);
        at += kRecordHeaderSize;
        // Comparing the remaining size with length avoids overflow in at + length.
        if (bytes.size() - at < length)
            throw std::runtime_error("the record at byte " + std::to_string(at - kRecordHeaderSize) +
                                     " holds more bytes than the file");
        // A record ending exactly at 2^32 is accepted.
        if (std::uint64_t{address} + length > kAddressSpace)
            throw std::runtime_error("the record at byte " + std::to_string(at - kRecordHeaderSize) +
                                     " runs past the end of the address space");
        // Records are applied in order, so a later record overwrites an earlier one where they
        // overlap, and its 0xFF bytes count as erased.
        store.write(address, bytes.subspan(at, length));
        at += length;
    }
    return store;
}

} // namespace devsim
