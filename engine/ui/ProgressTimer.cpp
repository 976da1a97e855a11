/*
 * Draws a chosen part of a sprite's image as a progress bar. The percentage, midpoint and change
 * rate give a visible fraction of the image; drawing rounds it to whole texture pixels, copies
 * them into a smaller texture and queues one command that puts the crop at its own place in the
 * content box. The crop is kept between draws along with the pixel box it was cut from.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace ck {

std::unique_ptr<ProgressTimer> ProgressTimer::create(std::unique_ptr<Sprite> sprite) {
    auto bar = std::make_unique<ProgressTimer>();
    bar->setAnchorPoint({0.5f, 0.5f});
    if (sprite) bar->setContentSize(sprite->getContentSize());
    bar->m_sprite = std::move(sprite);
    return bar;
}

void ProgressTimer::setPercentage(float p) {
    m_percentage = std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressTimer::visibleFraction() const {
    float a = m_percentage / 100.0f;
    // An axis with rate 0 stays at full length; one with rate 1 follows the percentage. Midpoint
    // (0, 0.5), rate (1, 0) and 25% give offset (0.25, 1), so the result runs from (0, 0) to
    // (0.25, 1): the left quarter at full height.
    Vec2 offset{1 - m_rate.x + m_rate.x * a, 1 - m_rate.y + m_rate.y * a};
    Vec2 lo{m_midpoint.x - m_midpoint.x * offset.x, m_midpoint.y - m_midpoint.y * offset.y};
    Vec2 hi{m_midpoint.x + (1 - m_midpoint.x) * offset.x,
            m_midpoint.y + (1 - m_midpoint.y) * offset.y};
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void ProgressTimer::draw(DrawList& out, const AffineTransform& toTarget, const PixelBox&) const {
    if (!m_sprite) return;
    const auto& tex = m_sprite->getTexture();
    if (!tex || tex->isEmpty() || getOpacity() == 0) return;
    Rect f = visibleFraction();
    int w = tex->width(), h = tex->height();
    int x0 = int(std::lround(f.minX() * w)), x1 = int(std::lround(f.maxX() * w));
    // Fractions are bottom-up; texture rows top-down.
    int y0 = int(std::lround((1 - f.maxY()) * h)), y1 = int(std::lround((1 - f.minY()) * h));
    if (x1 <= x0 || y1 <= y0) return;
    int key[4] = {x0, y0, x1, y1};
    // Percentages whose edges round to the same pixels reuse the crop; the initial key of -1s
    // matches no real box.
    if (!m_cropped || !std::equal(key, key + 4, m_cropKey)) {
        std::vector<uint32_t> px(size_t(x1 - x0) * (y1 - y0));
        for (int y = y0; y < y1; ++y)
            std::copy(tex->pixels() + size_t(y) * w + x0, tex->pixels() + size_t(y) * w + x1,
                      px.begin() + size_t(y - y0) * (x1 - x0));
        m_cropped = std::make_shared<Texture>(x1 - x0, y1 - y0, std::move(px));
        std::copy(key, key + 4, m_cropKey);
    }
    Size cs = getContentSize();
    double sx = cs.width / w, sy = cs.height / h;
    // Texture pixel (u, v) of the crop sits at content (x0 + u, h - (y0 + v)).
    AffineTransform cropToContent{sx, 0, 0, -sy, x0 * sx, (h - y0) * sy};
    DrawCommand cmd;
    cmd.texture = m_cropped;
    cmd.transform = toTarget * cropToContent;
    cmd.opacity = getOpacity();
    cmd.tint = getColor();
    out.push_back(std::move(cmd));
}

const std::string* ProgressTimer::imageName() const {
    return m_sprite ? m_sprite->imageName() : nullptr;
}

} // namespace ck
