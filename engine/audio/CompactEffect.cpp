/*
 * Packs a chunk of samples into the smallest of three layouts that can restore it, and expands it
 * again. pack first asks whether both channels match, then whether every sample is a 16-bit step,
 * and fills just the one vector that fits; expand follows the stored layout. With 100 mono frames,
 * 800 bytes become 200 as 16-bit values or 400 as floats.
 */
#include "engine/audio/CompactEffect.h"

#include <cmath>
#include <cstring>

namespace ck {
namespace {

constexpr size_t kFrameBytes = 2 * sizeof(float);
// SDL's 16-bit to float conversion: a sample over 32768, exact in float.
constexpr float kInt16Scale = 1.0f / 32768.0f;

float floatAt(const uint8_t* chunk, size_t index) {
    float v;
    std::memcpy(&v, chunk + index * sizeof(float), sizeof v);
    return v;
}

bool sameBits(float a, float b) {
    // Comparing with == would call 0.0 and -0.0 equal and a NaN different from itself, and the
    // restored bytes could then differ.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The 16-bit sample `v` was converted from, or false when it was not one (-0.0, a NaN, a value
/// between steps or out of range).
bool int16Of(float v, int16_t& out) {
    const float scaled = v * 32768.0f;
    // The range test is negated so that a NaN, which fails both comparisons, is turned away before
    // the cast to int16_t.
    if (!(scaled >= -32768.0f && scaled <= 32767.0f) || std::nearbyint(scaled) != scaled)
        return false;
    out = int16_t(scaled);
    // Catches -0.0, which passes the tests above but would come back as +0.0.
    return sameBits(float(out) * kInt16Scale, v);
}

} // namespace

CompactEffect CompactEffect::pack(const uint8_t* chunk, size_t bytes) {
    CompactEffect e;
    e.m_expanded = bytes;
    const size_t frames = bytes / kFrameBytes;
    // An empty chunk counts as mono and ends as Int16Mono with no samples.
    bool mono = bytes % kFrameBytes == 0;
    for (size_t i = 0; i < frames && mono; ++i)
        mono = sameBits(floatAt(chunk, 2 * i), floatAt(chunk, 2 * i + 1));
    if (!mono) {
        e.m_layout = Layout::Bytes;
        e.m_bytes.assign(chunk, chunk + bytes);
        return e;
    }
    std::vector<int16_t> values(frames);
    bool int16 = true;
    for (size_t i = 0; i < frames && int16; ++i)
        int16 = int16Of(floatAt(chunk, 2 * i), values[i]);
    if (int16) {
        e.m_layout = Layout::Int16Mono;
        e.m_int16 = std::move(values);
        return e;
    }
    e.m_layout = Layout::FloatMono;
    e.m_float.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        e.m_float[i] = floatAt(chunk, 2 * i);
    return e;
}

void CompactEffect::expand(uint8_t* chunk) const {
    auto put = [chunk](size_t frame, float v) {
        std::memcpy(chunk + frame * kFrameBytes, &v, sizeof v);
        std::memcpy(chunk + frame * kFrameBytes + sizeof v, &v, sizeof v);
    };
    switch (m_layout) {
    case Layout::Int16Mono:
        for (size_t i = 0; i < m_int16.size(); ++i)
            put(i, float(m_int16[i]) * kInt16Scale);
        break;
    case Layout::FloatMono:
        for (size_t i = 0; i < m_float.size(); ++i)
            put(i, m_float[i]);
        break;
    case Layout::Bytes:
        // data() of an empty vector may be null, which memcpy must not be given.
        if (!m_bytes.empty()) std::memcpy(chunk, m_bytes.data(), m_bytes.size());
        break;
    }
}

size_t CompactEffect::bytes() const {
    return m_int16.size() * sizeof(int16_t) + m_float.size() * sizeof(float) + m_bytes.size();
}

} // namespace ck
