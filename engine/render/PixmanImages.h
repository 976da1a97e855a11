#pragma once
#include "engine/render/Texture.h"

#include <pixman.h>

#include <cstdint>
#include <unordered_map>

namespace ck {

/// One thread's pixman images around our pixels: pixman images are not safe to configure from
/// two threads, so each band drawer keeps its own wrappers around the (shared, read-only)
/// texture pixels, the target it draws into, and the solid colours it uses.
class PixmanImages {
public:
    PixmanImages() = default;
    ~PixmanImages();
    PixmanImages(const PixmanImages&) = delete;
    PixmanImages& operator=(const PixmanImages&) = delete;

    /// The image over `target`'s pixels (remade when they moved or changed size).
    pixman_image_t* target(Texture& target);
    /// The image over `texture`'s pixels, marked used in this frame.
    pixman_image_t* texture(const Texture& texture);
    /// A solid fill of the premultiplied `argb`.
    pixman_image_t* solid(uint32_t argb);

    void beginFrame() { ++m_frame; }
    /// Wrappers of textures this frame did not use go, so none outlives its pixels for long.
    void endFrame();

private:
    struct TextureImage {
        pixman_image_t* image;
        int width, height;
        uint64_t frame;
    };

    pixman_image_t* m_target = nullptr;
    uint32_t* m_targetBits = nullptr;
    int m_targetWidth = 0, m_targetHeight = 0;
    uint64_t m_frame = 0;
    std::unordered_map<uint32_t, pixman_image_t*> m_solids;
    // Keyed by the pixel buffer: a wrapper depends only on where the pixels are and their size.
    std::unordered_map<const uint32_t*, TextureImage> m_textures;
};

} // namespace ck
