#include "engine/render/PixmanImages.h"

namespace ck {
namespace {

// Particle colours change every frame; past this many the solid cache starts over.
constexpr size_t kMaxSolids = 512;

} // namespace

PixmanImages::~PixmanImages() {
    if (m_target) pixman_image_unref(m_target);
    for (auto& [key, image] : m_solids)
        pixman_image_unref(image);
    for (auto& [key, entry] : m_textures)
        pixman_image_unref(entry.image);
}

void PixmanImages::endFrame() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.frame != m_frame) {
            pixman_image_unref(it->second.image);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

pixman_image_t* PixmanImages::target(Texture& target) {
    uint32_t* bits = target.pixels();
    if (!m_target || bits != m_targetBits || target.width() != m_targetWidth ||
        target.height() != m_targetHeight) {
        if (m_target) pixman_image_unref(m_target);
        m_target = pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(), bits,
                                            target.width() * 4);
        m_targetBits = bits;
        m_targetWidth = target.width();
        m_targetHeight = target.height();
    }
    return m_target;
}

pixman_image_t* PixmanImages::texture(const Texture& texture) {
    auto* bits = const_cast<uint32_t*>(texture.pixels());
    auto found = m_textures.find(bits);
    if (found != m_textures.end()) {
        TextureImage& entry = found->second;
        if (entry.width == texture.width() && entry.height == texture.height()) {
            entry.frame = m_frame;
            return entry.image;
        }
        pixman_image_unref(entry.image);
        m_textures.erase(found);
    }
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, texture.width(),
                                                     texture.height(), bits, texture.width() * 4);
    m_textures.emplace(bits, TextureImage{image, texture.width(), texture.height(), m_frame});
    return image;
}

pixman_image_t* PixmanImages::solid(uint32_t argb) {
    auto found = m_solids.find(argb);
    if (found != m_solids.end()) return found->second;
    if (m_solids.size() >= kMaxSolids) {
        for (auto& [key, image] : m_solids)
            pixman_image_unref(image);
        m_solids.clear();
    }
    auto wide = [argb](int shift) { return uint16_t(((argb >> shift) & 0xff) * 257); };
    pixman_color_t color{wide(16), wide(8), wide(0), wide(24)};
    pixman_image_t* image = pixman_image_create_solid_fill(&color);
    m_solids.emplace(argb, image);
    return image;
}

} // namespace ck
