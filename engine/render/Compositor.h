#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Framebuffer.h"

namespace ck {

/// Draws a draw list into a framebuffer with pixman, in list order: bilinear filtering for
/// scaled or rotated quads, a plain copy path for whole-pixel translations, tint, opacity,
/// normal or additive blending. With more than one thread the frame is split into horizontal
/// bands drawn in parallel; the pixels are the same as with one thread.
class Compositor {
public:
    explicit Compositor(int threads = 1);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    void setThreads(int threads);
    int threads() const { return m_threads; }

    void draw(const DrawList& list, Framebuffer& target);

private:
    struct Pool;
    int m_threads = 1;
    Pool* m_pool = nullptr;
};

} // namespace ck
