#pragma once
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace ck::test {

/// Premultiplied ARGB of an unpremultiplied colour.
inline uint32_t premul(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return (uint32_t(c) * a + 127) / 255; };
    return uint32_t(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

inline int channel(uint32_t p, int shift) {
    return int((p >> shift) & 0xff);
}

/// Largest per-channel difference of two premultiplied pixels.
inline int pixelDistance(uint32_t p, uint32_t q) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(channel(p, shift) - channel(q, shift)));
    return worst;
}

/// A texture whose every pixel differs, with varied alpha (premultiplied, so colour <= alpha).
inline std::shared_ptr<Texture> patternTexture(int w, int h, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::vector<uint32_t> px(size_t(w) * h);
    for (auto& p : px) {
        auto c = [&] { return uint8_t(random() & 0xff); };
        uint8_t a = uint8_t(64 + random() % 192);
        p = premul(c(), c(), c(), a);
    }
    return std::make_shared<Texture>(w, h, std::move(px));
}

/// A texture of one colour (unpremultiplied in, stored premultiplied).
inline std::shared_ptr<Texture> solidTexture(int w, int h, Color4B c) {
    return std::make_shared<Texture>(
        w, h, std::vector<uint32_t>(size_t(w) * h, premul(c.r, c.g, c.b, c.a)));
}

/// Collects log lines for as long as it lives.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string tag, text;
    };
    LogCapture() {
        setLogSink([this](LogLevel level, const std::string& tag, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({level, tag, text});
        });
    }
    ~LogCapture() { setLogSink({}); }
    std::vector<Line> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    /// Lines with `tag` whose text contains every one of `words`.
    size_t count(const std::string& tag, std::initializer_list<std::string> words) const {
        size_t n = 0;
        for (const Line& line : lines()) {
            if (line.tag != tag) continue;
            bool all = true;
            for (const auto& w : words)
                all = all && line.text.find(w) != std::string::npos;
            n += all;
        }
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

/// A fresh directory under the system temp folder, removed with everything in it.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("ck-render") {}
};

} // namespace ck::test
