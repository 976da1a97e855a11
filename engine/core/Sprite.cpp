/*
 * Shows one image as a node by appending a single command to the draw list. The create functions
 * and the by-name overload all end in the setTexture that takes a texture, which keeps texture,
 * name and content size in step. Drawing then stretches the image over the content size the node
 * has at that moment.
 */
#include "engine/core/Sprite.h"

#include "engine/render/TextureCache.h"

namespace ck {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

std::unique_ptr<Sprite> Sprite::create(const std::string& imageName) {
    auto s = std::make_unique<Sprite>();
    s->setTexture(imageName);
    return s;
}

std::unique_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture,
                                                  const std::string& name) {
    auto s = std::make_unique<Sprite>();
    s->setTexture(std::move(texture), name);
    return s;
}

void Sprite::setTexture(const std::string& imageName) {
    setTexture(TextureCache::instance().get(imageName), imageName);
}

void Sprite::setTexture(std::shared_ptr<Texture> texture, const std::string& name) {
    // A null texture is replaced by a default one, so the size reads below have an object to work
    // on.
    m_texture = texture ? std::move(texture) : std::make_shared<Texture>();
    m_imageName = name;
    setContentSize(Size(float(m_texture->width()), float(m_texture->height())));
}

void Sprite::draw(DrawList& out, const AffineTransform& toTarget, const PixelBox&) const {
    if (!m_texture || m_texture->isEmpty() || getOpacity() == 0) return;
    Size cs = getContentSize();
    double w = m_texture->width(), h = m_texture->height();
    // Texture rows run top-down; content space runs bottom-up.
    AffineTransform imageToContent{cs.width / w, 0, 0, -cs.height / h, 0, cs.height};
    // Mirrored about the vertical centre line: at content width 64, image x 0 lands at 64 and the
    // right edge at 0.
    if (m_flipX)
        imageToContent = AffineTransform{-cs.width / w, 0, 0, -cs.height / h, cs.width, cs.height};
    DrawCommand cmd;
    cmd.texture = m_texture;
    cmd.transform = toTarget * imageToContent;
    cmd.opacity = getOpacity();
    cmd.tint = getColor();
    cmd.blend = m_blend;
    out.push_back(std::move(cmd));
}

} // namespace ck
