#include "engine/render/Texture.h"

#include "engine/platform/AssetSource.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/RunControl.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/LiveTiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace ck {
namespace {

// A mostly solid texture's clear parts are looked for again after this many changes.
constexpr int kChangesBetweenLooks = 32;

// Keeps width * 4 within pixman's int stride and the pixel count within reason.
constexpr int kMaxSide = 16384;

/// One line per bad image a run, however often it is asked for again (the cache is emptied
/// after every photo); the same file found bad in a new way is news and is logged again.
void reportBadImage(const std::string& path, const std::string& what) {
    if (!firstReportThisRun(path + '\n' + what)) return;
    logf(LogLevel::Error, "ASSETS", "[%s] %s", pathForLog(path).c_str(), what.c_str());
}

// Adding 127 before dividing by 255 rounds to the nearest value: channel 200 at alpha 128 gives
// 25727 / 255 = 100.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return (uint32_t(c) * a + 127) / 255; };
    return uint32_t(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// `a` must not be 0. Half of it is added to round, and the round trip can lose a step: 100 at
// alpha 128 gives 25564 / 128 = 199, where 200 went in. A channel above its alpha would pass 255,
// so the result is capped.
uint8_t unpremultiplyChannel(uint32_t c, uint32_t a) {
    uint32_t v = (c * 255 + a / 2) / a;
    return uint8_t(v > 255 ? 255 : v);
}

Color4B unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    // A clear pixel has no colour to recover, and dividing by its alpha would be a division by
    // zero.
    if (a == 0) return {0, 0, 0, 0};
    return {unpremultiplyChannel((p >> 16) & 0xff, a), unpremultiplyChannel((p >> 8) & 0xff, a),
            unpremultiplyChannel(p & 0xff, a), uint8_t(a)};
}

// Zero passes, since an empty texture is valid; negative sides must be refused before they are
// turned into `size_t`.
bool validSize(int width, int height) {
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide;
}

} // namespace

// The empty vector counts as no pixels given, so the last constructor fills the buffer with zeros,
// which is transparent black.
Texture::Texture(int width, int height) : Texture(width, height, {}) {}

// The vector is moved into shared ownership, so the pixels are not copied. The source path stays
// empty.
Texture::Texture(int width, int height, std::vector<uint32_t> premultipliedArgb)
    : Texture(width, height, std::make_shared<std::vector<uint32_t>>(std::move(premultipliedArgb)),
              {}) {}

Texture::Texture(int width, int height, std::shared_ptr<std::vector<uint32_t>> shared,
                 std::string sourcePath)
    : m_path(std::move(sourcePath)) {
    if (!validSize(width, height)) {
        logf(LogLevel::Error, "RENDER", "texture of %d x %d refused: size out of range", width,
             height);
        return;
    }
    size_t count = size_t(width) * size_t(height);
    size_t given = shared ? shared->size() : 0;
    // A fresh buffer, never a shared one rewritten.
    if (given == 0) {
        shared = std::make_shared<std::vector<uint32_t>>(count, 0);
    } else if (given != count) {
        logf(LogLevel::Error, "RENDER", "texture of %d x %d given %zu pixels; left transparent",
             width, height, given);
        shared = std::make_shared<std::vector<uint32_t>>(count, 0);
    }
    if (count == 0) return;
    m_width = width;
    m_height = height;
    m_pixels = std::move(shared);
    m_data = m_pixels->data();
    m_image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, m_data, width * 4);
}

std::shared_ptr<Texture> Texture::over(int width, int height, uint32_t* borrowedPixels) {
    auto texture = std::make_shared<Texture>();
    if (!borrowedPixels || width <= 0 || height <= 0 || !validSize(width, height)) {
        logf(LogLevel::Error, "RENDER", "texture over %d x %d borrowed pixels refused", width,
             height);
        return texture;
    }
    texture->m_width = width;
    texture->m_height = height;
    texture->m_data = borrowedPixels;
    texture->m_image =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, borrowedPixels, width * 4);
    return texture;
}

// The image goes before the buffer it points into, since members are destroyed after this body.
Texture::~Texture() {
    if (m_image) pixman_image_unref(m_image);
}

std::shared_ptr<Texture> Texture::loadFile(const std::string& path) {
    auto texture = decode(path, true);
    return texture ? texture : std::make_shared<Texture>();
}

// Null, unlike the empty texture of `loadFile`, lets the caller tell a failure and leave it to a
// later, logged load.
std::shared_ptr<Texture> Texture::loadFileQuietly(const std::string& path) {
    return decode(path, false);
}

std::shared_ptr<Texture> Texture::decode(const std::string& path, bool logging) {
    RegularFileRead file = AssetSource::instance().read(path, kMaxImageFileBytes);
    if (!file.ok()) {
        // A file that is there but may not be read is not "missing".
        if (logging && file.status == RegularFileRead::Status::Missing)
            reportBadImage(path, "missing");
        else if (logging && file.status == RegularFileRead::Status::Error)
            reportBadImage(path, "cannot be read: " + file.why(kMaxImageFileBytes));
        else if (logging)
            reportBadImage(path, "cannot be decoded: " + file.why(kMaxImageFileBytes));
        return nullptr;
    }
    return decodeBytes(file.bytes, path, logging);
}

std::shared_ptr<Texture> Texture::decodeBytes(std::string_view bytes, const std::string& path,
                                              bool logging) {
    // The header says how much memory the pixels take: refused before a byte is decoded.
    std::string why;
    std::optional<ImageHeader> header = peekImageHeader(bytes, why);
    if (header) why = imageSizeRefusal(header->width, header->height);
    if (!header || !why.empty()) {
        if (logging) reportBadImage(path, "cannot be decoded: " + why);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // Decoded by the loader of the format its header names: SDL_image's typed load still
    // guesses by content (bytes with "<svg" in them would be rasterised at any size).
    SDL_Surface* loaded = nullptr;
    if (rw) {
        loaded =
            header->format == ImageHeader::Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!loaded) {
        if (logging) reportBadImage(path, std::string("cannot be decoded: ") + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        if (logging) reportBadImage(path, std::string("cannot be decoded: ") + SDL_GetError());
        return nullptr;
    }
    int w = argb->w, h = argb->h;
    if (!validSize(w, h)) {
        if (logging)
            reportBadImage(path, "cannot be decoded: " + std::to_string(w) + " x " +
                                     std::to_string(h) + " is too large");
        SDL_FreeSurface(argb);
        return nullptr;
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    SDL_LockSurface(argb);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                      size_t(y) * argb->pitch);
        uint32_t* out = pixels.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint8_t a = p >> 24;
            out[x] = a == 255 ? p : premultiply(p >> 16, p >> 8, p, a);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    auto texture = std::make_shared<Texture>(w, h, std::move(pixels));
    texture->m_path = path;
    if (logging) logLoaded(path, w, h);
    return texture;
}

void Texture::logLoaded(const std::string& path, int width, int height) {
    logf(LogLevel::Debug, "ASSETS", "[%s] loaded, %d x %d", path.c_str(), width, height);
}

// `pixel` checks no bounds, so they are checked here. In an empty texture no coordinate is in
// range, so its null buffer is not touched.
Color4B Texture::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    return unpremultiply(pixel(x, y));
}

std::shared_ptr<Texture> Texture::tinted(Color3B tint) const {
    uint32_t key = uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b;
    std::lock_guard lock(m_tintMutex);
    auto found = m_tints.find(key);
    if (found != m_tints.end()) return found->second;

    // Premultiplied channels scale linearly, so multiplying them keeps the copy premultiplied.
    uint32_t mr = tint.r, mg = tint.g, mb = tint.b;
    const size_t count = size_t(m_width) * m_height;
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = m_data[i];
        uint32_t r = (((p >> 16) & 0xff) * mr + 127) / 255;
        uint32_t g = (((p >> 8) & 0xff) * mg + 127) / 255;
        uint32_t b = ((p & 0xff) * mb + 127) / 255;
        out[i] = (p & 0xff000000u) | r << 16 | g << 8 | b;
    }
    auto copy = isEmpty() ? std::make_shared<Texture>()
                          : std::make_shared<Texture>(m_width, m_height, std::move(out));
    copy->m_path = m_path;
    m_tints.emplace(key, copy);
    return copy;
}

void Texture::pngRow(int y, uint8_t* out) const {
    const uint32_t* in = m_data + size_t(y) * m_width;
    for (int x = 0; x < m_width; ++x, out += 4) {
        uint32_t p = in[x];
        uint32_t a = p >> 24;
        // Opaque and clear pixels, most of a picture, need no division.
        if (a == 255) {
            out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
            out[3] = 255;
            continue;
        }
        Color4B c = unpremultiply(p);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    }
}

namespace {

bool writeEncoded(const std::string& path, bool encoded, const std::string& png,
                  const std::string& error) {
    if (!encoded) {
        AtomicFile::countFailure();
        logf(LogLevel::Error, "RENDER", "[%s] not written: %s", path.c_str(), error.c_str());
        return false;
    }
    // Written whole: a full disk or a kill never leaves half a PNG, and nothing at the file's
    // name is ever written through.
    return AtomicFile::write(path, png, "RENDER");
}

} // namespace

bool Texture::savePng(const std::string& path, PngSpeed speed) const {
    if (isEmpty()) {
        logf(LogLevel::Error, "RENDER", "[%s] not written: the texture is empty", path.c_str());
        return false;
    }
    std::string error, png;
    bool encoded = encodePngRgba(
        m_width, m_height, [this](int y, uint8_t* out) { pngRow(y, out); }, speed, png, error);
    return writeEncoded(path, encoded, png, error);
}

bool Texture::writeEncodedPng(const std::string& path, PngRowEncoder& encoder) {
    return writeEncoded(path, encoder.ok(), encoder.takePng(), encoder.error());
}

bool Texture::isOpaque() const {
    // One more than the revision, so that the initial 0 means not looked at yet. At revision 0
    // this is 1; after one `markChanged` it is 2, the stored 1 no longer matches and the pixels
    // are scanned again.
    const uint64_t seen = m_revision + 1;
    if (m_opaqueSeen.load(std::memory_order_acquire) == seen)
        return m_opaque.load(std::memory_order_relaxed);
    // An empty texture counts as not opaque, and its null pixels are not read.
    bool opaque = !isEmpty();
    const uint32_t* p = pixels();
    const size_t count = opaque ? size_t(m_width) * m_height : 0;
    // In runs the compiler can vectorize, stopping at the first run with a see-through pixel.
    constexpr size_t kRun = 1024;
    for (size_t i = 0; i < count && opaque; i += kRun) {
        // Bits are only ever cleared by the AND, so the top byte stays 0xff only if every alpha in
        // the run is 0xff; a single 0xfe is enough to change it.
        uint32_t all = 0xffffffffu;
        for (size_t j = i, end = std::min(count, i + kRun); j < end; ++j)
            all &= p[j];
        opaque = all >> 24 == 0xff;
    }
    m_opaque.store(opaque, std::memory_order_relaxed);
    // Stored after the answer, with release order: a thread that reads this value with acquire
    // also sees the `m_opaque` that belongs to it.
    m_opaqueSeen.store(seen, std::memory_order_release);
    return opaque;
}

LiveBounds Texture::liveBounds() const {
    if (isEmpty()) return {};
    std::lock_guard lock(m_liveMutex);
    if (m_boundsSeen != m_revision + 1) {
        m_bounds = LiveBounds::of(pixels(), m_width, m_height);
        m_boundsSeen = m_revision + 1;
    }
    return m_bounds;
}

std::shared_ptr<const LiveTiles> Texture::liveTiles() const {
    if (isEmpty()) return nullptr;
    std::lock_guard lock(m_liveMutex);
    if (m_liveTilesSeen == m_revision + 1) return m_liveTiles;
    m_liveTilesSeen = m_revision + 1;
    // A texture found mostly solid is looked at again only every few changes: one redrawn
    // every frame would pay the look each time, and whole rows are always drawn right.
    if (m_liveTilesSolid && ++m_changesUnseen < kChangesBetweenLooks) return nullptr;
    auto tiles = std::make_shared<const LiveTiles>(pixels(), m_width, m_height);
    m_liveTilesSolid = !tiles->worthSkipping();
    m_changesUnseen = 0;
    m_liveTiles = m_liveTilesSolid ? nullptr : std::move(tiles);
    return m_liveTiles;
}

} // namespace ck
