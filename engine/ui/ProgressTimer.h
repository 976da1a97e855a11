#pragma once
#include "engine/core/Sprite.h"

#include <memory>

namespace ck {

/// A bar-type progress display over a sprite's image. `midpoint` is where the bar grows from
/// (0..1 of the image) and `barChangeRate` which axes grow ((1, 0): only x). Percentage 0..100.
class ProgressTimer : public Node {
public:
    static std::unique_ptr<ProgressTimer> create(std::unique_ptr<Sprite> sprite);

    void setMidpoint(Vec2 m) { m_midpoint = m; }
    Vec2 getMidpoint() const { return m_midpoint; }
    void setBarChangeRate(Vec2 r) { m_rate = r; }
    Vec2 getBarChangeRate() const { return m_rate; }
    /// Clamped to 0..100.
    void setPercentage(float p);
    float getPercentage() const { return m_percentage; }

    /// The shown part of the image, in 0..1 of its width and height (origin bottom-left).
    Rect visibleFraction() const;
    void draw(DrawList& out, const AffineTransform& toTarget,
              const PixelBox& target) const override;
    const std::string* imageName() const override;

private:
    std::unique_ptr<Sprite> m_sprite;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_rate{1, 1};
    float m_percentage = 0;
    mutable std::shared_ptr<Texture> m_cropped;
    mutable int m_cropKey[4] = {-1, -1, -1, -1};
};

} // namespace ck
