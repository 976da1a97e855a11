#pragma once
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

typedef struct pixman_transform pixman_transform_t;

namespace ck {

/// Upright scaled images kept already scaled, so a sprite that stays put at a framebuffer scale
/// other than 1 (a full-HD window draws every design pixel 1.69 times as large) is drawn by the
/// plain copy path instead of being resampled every frame.
///
/// A copy is made for one exact placement: the texture (and its revision), the 16.16 transform
/// from box pixels into it and the box size, which is everything the bilinear sampling of the
/// box depends on. Its pixels are those the resampling would sample, so drawing the copy gives
/// the same pixels. A placement gets a copy once it has been seen in two draws in a row (one that
/// moves every frame would only pay for copies it never uses again) and the draws in a row it
/// was seen in have redrawn half its pixels between them: by then resampling it has cost about
/// what the copy does, however little each frame redraws of it (a full-HD background under a
/// few moving sprites). At most `kPixelsMadePerDraw` are made a draw; copies not used for
/// `kIdleDraws` draws go, the least recently
/// used go past `kBytes` (never those the last two draws used: the sprites beyond that are
/// resampled as before), and a resize makes new placements, so the old copies soon go too.
class PrescaledImages {
public:
    /// The most pixels kept: a full-HD scene's background and shelf (8 MB each) and its
    /// sprites fit.
    static constexpr size_t kBytes = size_t(32) << 20;
    /// Copies unused for this many draws are dropped.
    static constexpr uint64_t kIdleDraws = 120;
    /// At most this many pixels of copies are made in one draw (a full-HD frame), unless the
    /// first is larger.
    static constexpr size_t kPixelsMadePerDraw = 1920 * 1080;
    /// Where there are no threads to spare, a copy is made this many pixels a draw, in bands of
    /// whole rows, and served once its last row is made: no frame pays for a whole full-HD copy.
    static constexpr size_t kPixelsMadePerSlice = 1920 * 192;

    /// `pixelsPerDraw` 0 makes each copy whole on the draw that decides it (bounded by
    /// `kPixelsMadePerDraw`); else copies are made in bands of rows, at most that many pixels a
    /// draw (at least one row).
    explicit PrescaledImages(size_t pixelsPerDraw = 0) : m_pixelsPerDraw(pixelsPerDraw) {}

    /// A new draw begins: what was not used lately goes.
    void beginDraw();
    /// The copy of `texture` sampled over a `width` x `height` box through `boxToTexture`
    /// (bilinear, edges padded), or null when this placement has no copy (yet). `owner` is the
    /// texture's owner that the command holds (the source of a tinted copy), so a copy never
    /// outlives the pixels it was made of. `redrawn` is how many of the box's pixels this draw
    /// redraws (by default all of them).
    const Texture* find(const std::shared_ptr<Texture>& owner, const Texture& texture,
                        const pixman_transform_t& boxToTexture, int width, int height,
                        size_t redrawn = SIZE_MAX);
    size_t bytes() const { return m_bytes; }
    size_t size() const { return m_copies.size(); }
    void clear();

private:
    struct Key {
        const Texture* texture;
        uint64_t revision;
        int32_t a, d, tx, ty; // the transform's 16.16 scale and offset
        int width, height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Copy {
        Key key;
        std::weak_ptr<Texture> owner;
        std::unique_ptr<Texture> pixels;
        uint64_t lastUsed = 0;
        int rowsMade = 0; // served once all are made
    };
    /// Makes rows [y0, y1) of `copy`.
    static void make(const Texture& texture, const pixman_transform_t& boxToTexture, Texture& copy,
                     int y0, int y1);
    /// Makes more rows of a copy begun in bands, within this draw's budget; true once whole.
    bool makeMore(Copy& copy, const Texture& texture, const pixman_transform_t& boxToTexture);
    void drop(std::list<Copy>::iterator it);

    uint64_t m_draw = 0;
    std::list<Copy> m_lru; // most recently used first
    std::unordered_map<Key, std::list<Copy>::iterator, KeyHash> m_copies;
    // Placements seen in the last draw, waiting to be worth a copy: the draw they were last seen
    // in, and the pixels the draws in a row they were seen in redrew.
    struct Sighting {
        uint64_t draw;
        size_t redrawn;
    };
    std::unordered_map<Key, Sighting, KeyHash> m_seen;
    size_t m_bytes = 0;
    size_t m_madePixels = 0; // this draw's
    const size_t m_pixelsPerDraw;
};

} // namespace ck
