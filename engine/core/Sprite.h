#pragma once
#include "engine/core/Node.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace ck {

/// A node that draws one image. Its content size is the image's size in pixels (design units
/// at scale 1) and its anchor is the centre. A missing image draws nothing and has size zero.
class Sprite : public Node {
public:
    Sprite();
    /// Loads through the texture cache by asset name or absolute path.
    static std::unique_ptr<Sprite> create(const std::string& imageName);
    static std::unique_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture,
                                                     const std::string& name = {});

    /// Shows another image; the content size follows it.
    void setTexture(const std::string& imageName);
    void setTexture(std::shared_ptr<Texture> texture, const std::string& name = {});
    const std::shared_ptr<Texture>& getTexture() const { return m_texture; }

    void setBlendMode(BlendMode m) { m_blend = m; }
    void setFlippedX(bool f) { m_flipX = f; }

    void draw(DrawList& out, const AffineTransform& toTarget,
              const PixelBox& target) const override;
    const std::string* imageName() const override { return &m_imageName; }

private:
    std::shared_ptr<Texture> m_texture;
    std::string m_imageName;
    BlendMode m_blend = BlendMode::Normal;
    bool m_flipX = false;
};

} // namespace ck
