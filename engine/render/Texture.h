#pragma once
#include "engine/base/Math.h"
#include "engine/render/LiveBounds.h"
#include "engine/render/PngFile.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

typedef union pixman_image pixman_image_t;

namespace ck {

class LiveTiles;

/// An image in memory: premultiplied ARGB, 32 bits a pixel (pixman's a8r8g8b8), rows top-down.
/// Owns its pixels (unless made `over` another owner's) and its pixman image. A failed load
/// gives a valid empty texture (0 × 0). Sprites hold shared references, so a texture lives as long
/// as its last user.
class Texture {
public:
    Texture() = default;
    Texture(int width, int height); // transparent
    Texture(int width, int height, std::vector<uint32_t> premultipliedArgb);
    /// A texture over pixels it shares with others (decoded once, kept by the texture cache):
    /// for drawing from only, never into.
    Texture(int width, int height, std::shared_ptr<std::vector<uint32_t>> premultipliedArgb,
            std::string sourcePath);
    /// A texture over pixels owned elsewhere (a window's surface), rows `width` pixels apart:
    /// for drawing into, valid only while the owner keeps that memory.
    static std::shared_ptr<Texture> over(int width, int height, uint32_t* borrowedPixels);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Decodes PNG/JPEG through SDL_image; logs and returns an empty texture on failure. Only a
    /// regular file is read, and an image larger than the header bound (ImageHeader.h) is
    /// refused before it is decoded.
    static std::shared_ptr<Texture> loadFile(const std::string& path);
    /// The same decode without any log line (background preloading stays out of the trace);
    /// null when the file cannot be read.
    static std::shared_ptr<Texture> loadFileQuietly(const std::string& path);
    /// The debug line `loadFile` writes for a picture it decoded.
    static void logLoaded(const std::string& path, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    uint32_t* pixels() { return m_data; }
    const uint32_t* pixels() const { return m_data; }
    /// Whether the pixels belong to someone else (`over`).
    bool isBorrowed() const { return m_data && !m_pixels; }
    /// The pixel buffer itself, for sharing it with another texture (null when borrowed).
    std::shared_ptr<std::vector<uint32_t>> sharedPixels() const { return m_pixels; }
    /// Premultiplied ARGB at (x, y), y from the top.
    uint32_t pixel(int x, int y) const { return m_data[size_t(y) * m_width + x]; }
    /// Unpremultiplied RGBA at (x, y), y from the top.
    Color4B colorAt(int x, int y) const;
    pixman_image_t* pixmanImage() const { return m_image; }

    /// A copy with colour channels multiplied by `tint`, alpha kept; cached per colour.
    std::shared_ptr<Texture> tinted(Color3B tint) const;

    /// Writes a PNG with alpha (unpremultiplied). Logs and returns false on failure.
    bool savePng(const std::string& path, PngSpeed speed = PngSpeed::Compact) const;
    /// Row `y` as a PNG holds it: width * 4 bytes of unpremultiplied RGBA.
    void pngRow(int y, uint8_t* out) const;
    /// The end of `savePng` for pixels encoded elsewhere (a few rows a frame): the finished
    /// `encoder`'s bytes written whole to `path`, or its failure logged. False on failure.
    static bool writeEncodedPng(const std::string& path, PngRowEncoder& encoder);

    const std::string& sourcePath() const { return m_path; }

    /// Counts the times the pixels were drawn into (a framebuffer's clear or draw), so a frame
    /// that shows this texture knows it changed.
    uint64_t revision() const { return m_revision; }
    void markChanged() { ++m_revision; }

    /// Whether every pixel has full alpha, so drawing the texture over anything is a plain copy.
    /// Looked at once per revision: whoever writes the pixels marks them changed.
    bool isOpaque() const;

    /// Where bilinear samples of the pixels can be non-zero (LiveTiles.h), made on first use
    /// after each change and kept until the next; null where rows gain nothing from it (an
    /// empty texture, or one with few clear parts). Safe to ask from several threads at once.
    std::shared_ptr<const LiveTiles> liveTiles() const;
    /// The box that holds every non-zero pixel (LiveTiles.h), found once per change.
    LiveBounds liveBounds() const;

    /// The decode of a file's bytes (`path` names it in log lines); null when refused or
    /// broken. Exposed for fuzzing.
    static std::shared_ptr<Texture> decodeBytes(std::string_view bytes, const std::string& path,
                                                bool logging);

private:
    static std::shared_ptr<Texture> decode(const std::string& path, bool logging);

    int m_width = 0, m_height = 0;
    std::shared_ptr<std::vector<uint32_t>> m_pixels; // null when empty or borrowed
    uint32_t* m_data = nullptr;                      // the pixels, owned or borrowed
    pixman_image_t* m_image = nullptr;
    std::string m_path;
    uint64_t m_revision = 0;
    mutable std::atomic<uint64_t> m_opaqueSeen{0}; // the revision + 1 `m_opaque` was found at
    mutable std::atomic<bool> m_opaque{false};
    mutable std::mutex m_liveMutex;
    mutable std::shared_ptr<const LiveTiles> m_liveTiles;
    mutable uint64_t m_liveTilesSeen = 0; // the revision + 1 `m_liveTiles` answers for
    mutable bool m_liveTilesSolid = false;
    mutable int m_changesUnseen = 0;
    mutable uint64_t m_boundsSeen = 0; // the revision + 1 `m_bounds` answers for
    mutable LiveBounds m_bounds;
    mutable std::mutex m_tintMutex;
    mutable std::map<uint32_t, std::shared_ptr<Texture>> m_tints;
};

} // namespace ck
