#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

// The entry point every target defines; libFuzzer calls it, and so does the corpus replay.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A broken promise of a reader: stops the run in every build type, so that libFuzzer keeps
// the input and the replay fails.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// Takes values off the front of the input; once it is used up every value is 0.
class FuzzInput {
public:
    explicit FuzzInput(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint8_t byte() {
        if (m_position >= m_bytes.size())
            return 0;
        return m_bytes[m_position++];
    }
    std::uint16_t u16() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | byte() << 8);
    }
    // Up to count bytes, fewer at the end of the input.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        const std::size_t taken = count < remaining() ? count : remaining();
        const auto result = m_bytes.subspan(m_position, taken);
        m_position += taken;
        return result;
    }
    std::span<const std::uint8_t> rest() { return bytes(remaining()); }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool empty() const { return remaining() == 0; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};
