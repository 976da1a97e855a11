#include "engine/render/Compositor.h"

#include "engine/platform/Log.h"
#include "engine/platform/WorkerThreads.h"
#include "engine/render/BandDrawer.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/DrawClassifier.h"
#include "engine/render/PrescaledImages.h"
#include "engine/render/RowSampler.h"
#include "engine/render/WorkerPool.h"

#include <algorithm>
#include <atomic>

namespace ck {
namespace {

constexpr int kMaxThreads = 16;
constexpr int kBandsPerThread = 4;

// How much of `box` the `clips` redraw (overlaps counted twice: a guess is enough).
long long redrawnArea(const PixelBox& box, const std::vector<PixelBox>& clips) {
    long long area = 0;
    for (const PixelBox& clip : clips)
        area += clip.intersected(box).area();
    return area;
}

// Whether `op` writes every pixel of `box` without reading what was there: an untransformed
// copy (SRC) with a span covering the box. An untransformed op's box is the texture's own
// extent, so the copy has a texel for each of those pixels.
bool replacesWhole(const Op& op, const std::vector<Span>& spans, const PixelBox& box) {
    if (op.op != PIXMAN_OP_SRC || op.transformed || op.hasMask || op.colorize ||
        op.sampler != Sampler::Pixman)
        return false;
    for (uint32_t i = op.firstSpan; i < op.firstSpan + op.spanCount; ++i) {
        const Span& s = spans[i];
        if (s.x0 <= box.x0 && s.y0 <= box.y0 && s.x1 >= box.x1 && s.y1 >= box.y1) return true;
    }
    return false;
}

} // namespace

struct Compositor::State {
    explicit State(int threads) : pool(threads) {
        for (int i = 0; i < threads; ++i)
            drawers.push_back(std::make_unique<BandDrawer>());
    }

    // Threads take bands until none is left: sprites are rarely spread evenly down the frame,
    // so a few more bands than threads keeps every thread busy to the end. In each band, every
    // clip is cleared (when asked), drawn and veiled in turn, so overlapping clips still end
    // with the pixels of one whole draw.
    void band(int index) {
        BandDrawer& drawer = *drawers[size_t(index)];
        drawer.beginFrame();
        for (int b; (b = nextBand.fetch_add(1)) < bandCount;)
            drawBand(drawer, b);
        drawer.endFrame();
    }

    void drawBand(BandDrawer& drawer, int b) {
        int h = target->height();
        PixelBox rows{0, h * b / bandCount, target->width(), h * (b + 1) / bandCount};
        for (size_t c = 0; c < clips.size(); ++c) {
            const PixelBox& clip = clips[c];
            PixelBox part = clip.intersected(rows);
            if (part.empty()) continue;
            if (clearing && !coveredFirst[c])
                pixman_fill(target->pixels(), target->width(), 32, part.x0, part.y0,
                            part.x1 - part.x0, part.y1 - part.y0, clearColour);
            drawer.run(classifier.ops(), classifier.spans(), *target, part);
            drawer.veil(*target, veilAlpha, part);
        }
    }

    // Each clip whose first command replaces all of it (an opaque background copied over it)
    // needs no clear first: the clear's pixels would all be written again.
    void findCoveredClips() {
        coveredFirst.assign(clips.size(), false);
        if (!clearing) return;
        const std::vector<Op>& ops = classifier.ops();
        for (size_t c = 0; c < clips.size(); ++c) {
            const PixelBox& clip = clips[c];
            for (const Op& op : ops) {
                if (op.y1 <= clip.y0 || op.y0 >= clip.y1 || op.x1 <= clip.x0 || op.x0 >= clip.x1)
                    continue;
                coveredFirst[c] = replacesWhole(op, classifier.spans(), clip);
                break;
            }
        }
    }

    void runAll() {
        findCoveredClips();
        const int n = pool.threads();
        bandCount = n == 1 ? 1 : std::min(target->height(), n * kBandsPerThread);
        nextBand = 0;
        pool.run([this](int index) { band(index); });
    }

    WorkerPool pool;
    std::vector<std::unique_ptr<BandDrawer>> drawers; // [i] is pool thread i's
    int bandCount = 1;
    std::atomic<int> nextBand{0};

    // The frame being drawn: written before the bands start, read-only while they run.
    DrawClassifier classifier;
    Texture* target = nullptr;
    std::vector<PixelBox> clips;
    std::vector<bool> coveredFirst; // [i]: clips[i] needs no clear (findCoveredClips)
    bool clearing = false;
    uint32_t clearColour = 0;
    uint16_t veilAlpha = 0;
    // Upright scaled sprites that stay put, kept scaled for the copy path; with no threads to
    // spare, a big one is made a band of rows a draw.
    PrescaledImages prescaled{kWorkerThreads ? 0 : PrescaledImages::kPixelsMadePerSlice};

    DamageTracker damage;
    // A frame drawn over several calls (beginFrame): its list, target and boxes until then.
    bool inFrame = false;
    DrawList frameList;
    Framebuffer* frameTarget = nullptr;
    std::vector<PixelBox> frameDamage;
    // Checking mode: the whole frame drawn aside to compare each damaged redraw with.
    bool checking = false;
    uint64_t checkFailures = 0;
    std::unique_ptr<Texture> checkTarget;
};

Compositor::Compositor(int threads) {
    reportSamplerChoice();
    setThreads(threads);
}

Compositor::~Compositor() = default;

void Compositor::setThreads(int threads) {
    int n = std::clamp(threads, 1, kMaxThreads);
    if (n != threads)
        logf(LogLevel::Warning, "RENDER", "compositor threads %d out of range 1..%d; using %d",
             threads, kMaxThreads, n);
    if (m_state && n == m_threads) return;
    if (m_state) finishFrame();
    m_state.reset();
    m_state = std::make_unique<State>(n);
    m_threads = n;
}

void Compositor::draw(const DrawList& list, Framebuffer& target) {
    finishFrame();
    State& s = *m_state;
    Texture& dst = target.texture();
    if (dst.isEmpty()) return;
    s.classifier.classify(list, dst);
    dst.markChanged();
    if (s.classifier.ops().empty()) return;
    s.clips.assign(1, {0, 0, dst.width(), dst.height()});
    usePrescaled(list, s.clips);
    s.clearing = false;
    s.veilAlpha = 0;
    s.target = &dst;
    s.runAll();
}

void Compositor::usePrescaled(const DrawList& list, const std::vector<PixelBox>& clips) {
    State& s = *m_state;
    s.prescaled.beginDraw();
    for (Op& op : s.classifier.ops()) {
        if (!op.scalable) continue;
        const PixelBox box{op.x0, op.y0, op.x1, op.y1};
        const Texture* copy =
            s.prescaled.find(list[op.command].texture, *op.texture, op.transform, box.x1 - box.x0,
                             box.y1 - box.y0, size_t(redrawnArea(box, clips)));
        if (!copy) {
            // Moving or changing: sampled every draw, by our row sampler where it is faster.
            if (samplerTakesUprightRows()) op.sampler = Sampler::BilinearPad;
            continue;
        }
        op.texture = copy;
        op.transformed = false;
        op.offsetX = op.x0;
        op.offsetY = op.y0;
        copyWhenOpaque(op);
    }
}

void Compositor::fillVeil(Framebuffer& target, double opacity) {
    if (!(opacity > 0)) return;
    m_state->drawers[0]->veil(target.texture(), veilAlphaOf(opacity),
                              {0, 0, target.width(), target.height()});
    target.texture().markChanged();
}

const std::vector<PixelBox>& Compositor::drawFrame(const DrawList& list, Framebuffer& target,
                                                   Color4B clear, double veilOpacity) {
    static const std::vector<PixelBox> kNothing;
    finishFrame();
    State& s = *m_state;
    Texture& dst = target.texture();
    if (dst.isEmpty()) return kNothing;
    s.classifier.classify(list, dst);
    const uint32_t clearColour = premultiplied(clear, 255);
    const uint16_t veil = veilOpacity > 0 ? veilAlphaOf(veilOpacity) : 0;

    const std::vector<PixelBox>& damage =
        s.damage.changes(list, s.classifier.boxes(), dst, clearColour, veil);
    if (!damage.empty()) {
        s.clips = damage;
        usePrescaled(list, s.clips);
        s.clearing = true;
        s.clearColour = clearColour;
        s.veilAlpha = veil;
        s.target = &dst;
        s.runAll();
        dst.markChanged();
        if (s.checking) checkAgainstWholeDraw(dst);
    }
    s.damage.remember(list, s.classifier.boxes(), target.shared(), clearColour, veil);
    return damage;
}

bool Compositor::beginFrame(const DrawList& list, Framebuffer& target, Color4B clear,
                            double veilOpacity) {
    finishFrame();
    State& s = *m_state;
    Texture& dst = target.texture();
    if (dst.isEmpty()) return false;
    // Kept whole: the bands draw from its textures after the caller's list is gone.
    s.frameList = list;
    s.classifier.classify(s.frameList, dst);
    const uint32_t clearColour = premultiplied(clear, 255);
    const uint16_t veil = veilOpacity > 0 ? veilAlphaOf(veilOpacity) : 0;
    const std::vector<PixelBox>& damage =
        s.damage.changes(s.frameList, s.classifier.boxes(), dst, clearColour, veil);
    if (damage.empty()) {
        s.damage.remember(s.frameList, s.classifier.boxes(), target.shared(), clearColour, veil);
        s.frameList.clear();
        return false;
    }
    s.frameDamage = damage;
    s.clips = damage;
    usePrescaled(s.frameList, s.clips);
    s.clearing = true;
    s.clearColour = clearColour;
    s.veilAlpha = veil;
    s.target = &dst;
    s.frameTarget = &target;
    s.findCoveredClips();
    s.bandCount = std::min(dst.height(), kSliceBands);
    s.nextBand = 0;
    s.drawers[0]->beginFrame();
    s.inFrame = true;
    return true;
}

bool Compositor::drawBands(std::chrono::steady_clock::time_point deadline) {
    State& s = *m_state;
    if (!s.inFrame) return true;
    do {
        s.drawBand(*s.drawers[0], s.nextBand++);
    } while (s.nextBand < s.bandCount && std::chrono::steady_clock::now() < deadline);
    if (s.nextBand < s.bandCount) return false;
    s.drawers[0]->endFrame();
    s.inFrame = false;
    Texture& dst = *s.target;
    dst.markChanged();
    if (s.checking) checkAgainstWholeDraw(dst);
    s.damage.remember(s.frameList, s.classifier.boxes(), s.frameTarget->shared(), s.clearColour,
                      s.veilAlpha);
    s.frameList.clear();
    return true;
}

bool Compositor::drawingFrame() const {
    return m_state->inFrame;
}

const std::vector<PixelBox>& Compositor::frameDamage() const {
    return m_state->frameDamage;
}

void Compositor::finishFrame() {
    while (!drawBands(std::chrono::steady_clock::time_point::max())) {
    }
}

void Compositor::forgetFrame() {
    finishFrame();
    m_state->damage.forget();
}

void Compositor::setDamageCheck(bool on) {
    m_state->checking = on;
}

uint64_t Compositor::damageCheckFailures() const {
    return m_state->checkFailures;
}

size_t Compositor::prescaledBytes() const {
    return m_state->prescaled.bytes();
}

void Compositor::checkAgainstWholeDraw(const Texture& drawn) {
    State& s = *m_state;
    if (!s.checkTarget || s.checkTarget->width() != drawn.width() ||
        s.checkTarget->height() != drawn.height())
        s.checkTarget = std::make_unique<Texture>(drawn.width(), drawn.height());
    Texture& full = *s.checkTarget;
    s.clips.assign(1, {0, 0, drawn.width(), drawn.height()});
    s.target = &full;
    s.runAll();
    const size_t count = size_t(drawn.width()) * drawn.height();
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < count; ++i)
        if (drawn.pixels()[i] != full.pixels()[i] && differing++ == 0) first = i;
    if (differing == 0) return;
    ++s.checkFailures;
    logf(LogLevel::Error, "RENDER",
         "damage check: %zu pixels differ from a whole redraw, the first at %zu,%zu", differing,
         first % size_t(drawn.width()), first / size_t(drawn.width()));
}

} // namespace ck
