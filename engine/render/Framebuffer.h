#pragma once
#include "engine/render/Texture.h"

#include <memory>

namespace ck {

/// A drawing target: a texture of fixed pixel size that the compositor draws into.
class Framebuffer {
public:
    Framebuffer(int width, int height) : m_texture(std::make_shared<Texture>(width, height)) {}
    /// Draws into (and shares) an existing texture.
    explicit Framebuffer(std::shared_ptr<Texture> texture) : m_texture(std::move(texture)) {}
    int width() const { return m_texture->width(); }
    int height() const { return m_texture->height(); }
    void clear(Color4B color);
    Texture& texture() { return *m_texture; }
    const Texture& texture() const { return *m_texture; }
    std::shared_ptr<Texture> shared() const { return m_texture; }

private:
    std::shared_ptr<Texture> m_texture;
};

} // namespace ck
