#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace devsim {

// The flash of one region: a sparse store over the 32-bit address space in which erased
// and never-written bytes read 0xFF. A write stores its bytes whatever was there before.
class FlashStore {
public:
    static constexpr std::uint32_t kPageSize = 256;
    static constexpr std::uint8_t kErased = 0xFF;

    std::vector<std::uint8_t> read(std::uint32_t address, std::uint32_t length) const;
    // Bytes beyond the end of the address space are dropped.
    void write(std::uint32_t address, std::span<const std::uint8_t> bytes);
    void erase(std::uint32_t address, std::uint32_t length);
    void clear() { m_pages.clear(); }
    bool empty() const { return m_pages.empty(); }

    // Runs of written pages, in address order: what a save has to keep.
    struct Extent {
        std::uint32_t address = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Extent> extents() const;

    friend bool operator==(const FlashStore&, const FlashStore&) = default;

private:
    using Page = std::array<std::uint8_t, kPageSize>;
    std::map<std::uint32_t, Page> m_pages; // by page start; a page absent is all 0xFF
};

// The region file: a sequence of records, each a little-endian u32 address, a u32 length
// and that many bytes, applied in order onto erased flash. An empty file is erased flash.
std::vector<std::uint8_t> encodeFlashFile(const FlashStore& store);
// Throws std::runtime_error naming what is wrong (a record running past the end of the
// file, or past the end of the address space).
FlashStore decodeFlashFile(std::span<const std::uint8_t> bytes);

} // namespace devsim
