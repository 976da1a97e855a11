#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ck {

/// A decoded effect kept in as few bytes as give back exactly the mixer's samples. The mixer
/// plays 32-bit float stereo (8 bytes a frame) while the game's effects are mono MP3s decoded
/// from 16-bit samples: equal channels are kept once, and samples that are each a 16-bit value
/// over 32768 (SDL's conversion) are kept as those values, a quarter of the bytes. Expanding
/// gives back the very bytes that were packed, so nothing the child hears changes.
class CompactEffect {
public:
    enum class Layout { Int16Mono, FloatMono, Bytes };

    /// Packs a chunk of interleaved float stereo; bytes that are not whole frames are kept as
    /// they are.
    static CompactEffect pack(const uint8_t* chunk, size_t bytes);

    /// Writes the chunk's bytes back into `chunk` (expandedBytes() of them).
    void expand(uint8_t* chunk) const;

    Layout layout() const { return m_layout; }
    /// Bytes kept for the samples.
    size_t bytes() const;
    /// Bytes of the chunk the mixer plays.
    size_t expandedBytes() const { return m_expanded; }

private:
    Layout m_layout = Layout::Bytes;
    size_t m_expanded = 0;
    std::vector<int16_t> m_int16;
    std::vector<float> m_float;
    std::vector<uint8_t> m_bytes;
};

} // namespace ck
