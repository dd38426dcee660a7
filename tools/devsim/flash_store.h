#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace devsim {

// The flash of one region: a sparse store over the 32-bit address space in which erased
// and never-written bytes read 0xFF. Besides its value, every byte remembers whether it was
// written since it was last erased: flash takes a second write only by clearing more bits.
class FlashStore {
public:
    static constexpr std::uint32_t kPageSize = 256;
    static constexpr std::uint8_t kErased = 0xFF;

    std::vector<std::uint8_t> read(std::uint32_t address, std::uint32_t length) const;
    // Sets the bytes to exactly these values, as a programmer or a saved state leaves them:
    // a byte other than 0xFF counts as written, a 0xFF byte as erased. Bytes beyond the end
    // of the address space are dropped.
    void write(std::uint32_t address, std::span<const std::uint8_t> bytes);

    // Where a device's write reached bytes written since their last erase.
    struct Unerased {
        std::uint32_t first = 0; // the lowest such address
        std::uint32_t count = 0; // 0: every byte was erased
    };
    // A device's write: every byte becomes old & new (bits are only cleared) and counts as
    // written until the next erase.
    Unerased program(std::uint32_t address, std::span<const std::uint8_t> bytes);

    // What program would report, without writing.
    Unerased unerasedIn(std::uint32_t address, std::uint32_t length) const;

    void erase(std::uint32_t address, std::uint32_t length);
    void clear() { m_pages.clear(); }
    // Reads 0xFF everywhere.
    bool empty() const;

    // Runs of pages that hold something other than 0xFF, in address order: what a save has
    // to keep.
    struct Extent {
        std::uint32_t address = 0;
        std::vector<std::uint8_t> bytes;
        friend bool operator==(const Extent&, const Extent&) = default;
    };
    std::vector<Extent> extents() const;

    // The same contents; which bytes count as written is not compared.
    friend bool operator==(const FlashStore& a, const FlashStore& b) { return a.extents() == b.extents(); }

private:
    struct Page {
        std::array<std::uint8_t, kPageSize> bytes;
        std::bitset<kPageSize> written;
        bool blank() const;
    };
    Page& pageAt(std::uint32_t start);
    void dropIfUnused(std::map<std::uint32_t, Page>::iterator page);

    std::map<std::uint32_t, Page> m_pages; // by page start; a page absent is erased
};

// The region file: a sequence of records, each a little-endian u32 address, a u32 length
// and that many bytes, applied in order onto erased flash. An empty file is erased flash.
std::vector<std::uint8_t> encodeFlashFile(const FlashStore& store);
// Throws std::runtime_error naming what is wrong (a record running past the end of the
// file, or past the end of the address space).
FlashStore decodeFlashFile(std::span<const std::uint8_t> bytes);

} // namespace devsim
