#include "engine/render/Compositor.h"

#include "engine/platform/Log.h"
#include "engine/render/PrescaledImages.h"
#include "engine/render/RowSampler.h"

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace ck {
namespace {

constexpr int kMaxThreads = 16;
constexpr int kBandsPerThread = 4;
constexpr double kEpsilon = 1e-9;
// pixman works in 16.16 fixed point; keep every coordinate it computes well inside that.
constexpr double kFixedLimit = 30000;
// Particle colours change every frame; past this many the solid cache starts over.
constexpr size_t kMaxSolids = 512;

bool near(double v, double target) {
    return std::abs(v - target) < kEpsilon;
}

uint32_t premultiplied(Color4B c, uint8_t opacity) {
    uint32_t a = (uint32_t(c.a) * opacity + 127) / 255;
    auto mul = [a](uint8_t v) { return (uint32_t(v) * a + 127) / 255; };
    return a << 24 | mul(c.r) << 16 | mul(c.g) << 8 | mul(c.b);
}

// Who samples the texture. pixman's SIMD paths cover plain copies and upright scaling drawn
// normally; rotated quads, and upright scaling blended additively or colorized, fall to its C
// paths at 5 to 13 ns a pixel, so those are sampled and blended by our row sampler, which
// reproduces pixman's arithmetic byte for byte.
enum class Sampler { Pixman, Bilinear, BilinearPad };

// One draw command resolved once per frame, shared read-only by every band.
struct Op {
    const Texture* texture = nullptr; // tinted copy when tinted
    pixman_op_t op = PIXMAN_OP_OVER;
    bool transformed = false;
    pixman_transform_t transform{}; // box-local target pixel -> texture pixel
    pixman_filter_t filter = PIXMAN_FILTER_NEAREST;
    pixman_repeat_t repeat = PIXMAN_REPEAT_NONE;
    int offsetX = 0, offsetY = 0;       // untransformed: where texture pixel (0, 0) lands
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // destination box, clipped to the target
    bool hasMask = false;
    uint32_t mask = 0; // premultiplied solid: opacity mask, or the colour when colorizing
    bool colorize = false;
    uint32_t firstSpan = 0, spanCount = 0;
    Sampler sampler = Sampler::Pixman;
    bool scalable = false; // may be drawn from a copy scaled once (PrescaledImages)
    uint32_t command = 0;  // its place in the draw list
};

// How much of `box` the `clips` redraw (overlaps counted twice: a guess is enough).
long long redrawnArea(const PixelBox& box, const std::vector<PixelBox>& clips) {
    long long area = 0;
    for (const PixelBox& clip : clips)
        area += clip.intersected(box).area();
    return area;
}

// An untransformed copy of a fully opaque texture drawn normally leaves exactly the texture's
// pixels, so pixman can copy them instead of blending (three times faster for a background).
void copyWhenOpaque(Op& op) {
    if (!op.transformed && op.op == PIXMAN_OP_OVER && !op.hasMask && !op.colorize &&
        op.sampler == Sampler::Pixman && op.texture->isOpaque())
        op.op = PIXMAN_OP_SRC;
}

// Rows [y0, y1) of the target, columns [x0, x1): the part of a quad drawn in one call.
struct Span {
    int y0, y1, x0, x1;
};

// Sampled quads are drawn in strips of this many rows; a rotated one's strips are only as wide as
// the quad is there, since the bounding box of a quad turned by 45 degrees is twice its area.
// Every row costs one sampler call, so shorter strips only waste fewer pixels.
constexpr int kStripRows = 1;

// The columns whose centres lie inside the convex `quad` for some row centre in [yTop, yBottom].
bool stripColumns(const double (&qx)[4], const double (&qy)[4], double yTop, double yBottom,
                  double& xMin, double& xMax) {
    xMin = INFINITY, xMax = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        if (qy[i] >= yTop && qy[i] <= yBottom)
            xMin = std::min(xMin, qx[i]), xMax = std::max(xMax, qx[i]);
        // One-row strips meet the edges on one line: the same crossing need not be found twice.
        const int lines = yTop == yBottom ? 1 : 2;
        for (int k = 0; k < lines; ++k) {
            const double line = k == 0 ? yTop : yBottom;
            if ((qy[i] - line) * (qy[j] - line) < 0) {
                double x = qx[i] + (qx[j] - qx[i]) * (line - qy[i]) / (qy[j] - qy[i]);
                xMin = std::min(xMin, x), xMax = std::max(xMax, x);
            }
        }
    }
    return xMin <= xMax;
}

// Where pixman's transform puts the centre of box-local pixel (x, y), in 16.16: the same
// rounding as pixman_transform_point_3d, so rows start exactly where pixman's would.
inline int32_t samplePoint(const pixman_fixed_t (&row)[3], int x, int y) {
    int64_t whole = int64_t(row[0]) * x + int64_t(row[1]) * y + row[2];
    int64_t half = int64_t(row[0]) * 0x8000 + int64_t(row[1]) * 0x8000;
    return int32_t(whole + ((half + 0x8000) >> 16));
}

// Per-thread pixman state: pixman images are not safe to configure from two threads, so each
// band keeps its own wrappers around the (shared, read-only) texture pixels.
class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() {
        if (m_target) pixman_image_unref(m_target);
        for (auto& [key, image] : m_solids)
            pixman_image_unref(image);
        for (auto& [key, entry] : m_textures)
            pixman_image_unref(entry.image);
    }

    // Draws the commands' pixels inside `clip` only: every pixel comes out as a draw of the
    // whole frame would leave it, since sample points depend on the target pixel alone.
    void run(const std::vector<Op>& ops, const std::vector<Span>& spans, Texture& target,
             const PixelBox& clip) {
        if (clip.empty()) return;
        pixman_image_t* dst = targetImage(target);
        for (const Op& op : ops) {
            if (op.y1 <= clip.y0 || op.y0 >= clip.y1 || op.x1 <= clip.x0 || op.x0 >= clip.x1)
                continue;
            if (op.sampler != Sampler::Pixman) {
                drawResampled(op, spans, target, clip);
                continue;
            }
            pixman_image_t* tex = textureImage(*op.texture);
            if (op.transformed) {
                pixman_image_set_transform(tex, &op.transform);
                pixman_image_set_filter(tex, op.filter, nullptr, 0);
                pixman_image_set_repeat(tex, op.repeat);
            } else {
                pixman_image_set_transform(tex, nullptr);
                pixman_image_set_filter(tex, PIXMAN_FILTER_NEAREST, nullptr, 0);
                pixman_image_set_repeat(tex, PIXMAN_REPEAT_NONE);
            }
            pixman_image_t* src = op.colorize ? solid(op.mask) : tex;
            pixman_image_t* mask = op.colorize ? tex : op.hasMask ? solid(op.mask) : nullptr;
            for (uint32_t i = op.firstSpan; i < op.firstSpan + op.spanCount; ++i) {
                const Span& span = spans[i];
                int ya = std::max(span.y0, clip.y0), yb = std::min(span.y1, clip.y1);
                int xa = std::max(span.x0, clip.x0), xb = std::min(span.x1, clip.x1);
                if (ya >= yb || xa >= xb) continue;
                // Transformed images are addressed in box-local pixels, so the same target
                // pixel gets the same sample point however the frame is cut up.
                int texX = op.transformed ? xa - op.x0 : xa - op.offsetX;
                int texY = op.transformed ? ya - op.y0 : ya - op.offsetY;
                int w = xb - xa, h = yb - ya;
                if (op.colorize)
                    pixman_image_composite32(op.op, src, mask, dst, 0, 0, texX, texY, xa, ya, w, h);
                else
                    pixman_image_composite32(op.op, src, mask, dst, texX, texY, 0, 0, xa, ya, w, h);
            }
        }
    }

    // The solid premultiplied black of `alpha` over `clip`.
    void veil(Texture& target, uint16_t alpha, const PixelBox& clip) {
        if (clip.empty() || alpha == 0) return;
        pixman_color_t black{0, 0, 0, alpha};
        pixman_image_t* solidBlack = pixman_image_create_solid_fill(&black);
        pixman_image_composite32(PIXMAN_OP_OVER, solidBlack, nullptr, targetImage(target), 0, 0, 0,
                                 0, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
        pixman_image_unref(solidBlack);
    }

    void beginFrame() { ++m_frame; }

    // Wrappers of textures this frame did not use go, so none outlives its pixels for long.
    void endFrame() {
        for (auto it = m_textures.begin(); it != m_textures.end();) {
            if (it->second.frame != m_frame) {
                pixman_image_unref(it->second.image);
                it = m_textures.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    // Each row is sampled and blended straight into the target.
    void drawResampled(const Op& op, const std::vector<Span>& spans, Texture& target,
                       const PixelBox& clip) {
        const Texture& tex = *op.texture;
        RowSampling how;
        how.pad = op.sampler == Sampler::BilinearPad;
        how.colorize = op.colorize;
        how.color = op.mask;
        how.opacity = op.hasMask ? uint8_t(op.mask >> 24) : 255;
        const RowBlend blend = op.op == PIXMAN_OP_ADD ? RowBlend::Add : RowBlend::Over;
        const auto& m = op.transform.matrix;
        const int stride = target.width();
        // Upright: every span is a whole row of the box, so the rows in the clip go in one call,
        // which blends each texture row once for all the rows that read it.
        if (op.sampler == Sampler::BilinearPad && m[0][1] == 0 && m[1][0] == 0) {
            const int ya = std::max(op.y0, clip.y0), yb = std::min(op.y1, clip.y1);
            const int xa = std::max(op.x0, clip.x0), xb = std::min(op.x1, clip.x1);
            if (ya >= yb || xa >= xb) return;
            const int lx = xa - op.x0, ly = ya - op.y0;
            const RowSpan rows{.bits = tex.pixels(),
                               .width = tex.width(),
                               .height = tex.height(),
                               .fx = samplePoint(m[0], lx, ly),
                               .fy = samplePoint(m[1], lx, ly),
                               .dx = m[0][0],
                               .dy = 0,
                               .count = xb - xa};
            sampleUprightRowsInto(rows, m[1][1], yb - ya, how, blend,
                                  target.pixels() + size_t(ya) * stride + xa, stride);
            return;
        }
        for (uint32_t i = op.firstSpan; i < op.firstSpan + op.spanCount; ++i) {
            const Span& span = spans[i];
            int ya = std::max(span.y0, clip.y0), yb = std::min(span.y1, clip.y1);
            int xa = std::max(span.x0, clip.x0), xb = std::min(span.x1, clip.x1);
            if (ya >= yb || xa >= xb) continue;
            RowSpan row;
            row.bits = tex.pixels();
            row.width = tex.width();
            row.height = tex.height();
            row.dx = m[0][0];
            row.dy = m[1][0];
            row.count = xb - xa;
            for (int y = ya; y < yb; ++y) {
                int lx = xa - op.x0, ly = y - op.y0;
                row.fx = samplePoint(m[0], lx, ly);
                row.fy = samplePoint(m[1], lx, ly);
                sampleRowInto(row, how, blend, target.pixels() + size_t(y) * stride + xa);
            }
        }
    }

    struct TextureImage {
        pixman_image_t* image;
        int width, height;
        uint64_t frame;
    };

    pixman_image_t* targetImage(Texture& target) {
        uint32_t* bits = target.pixels();
        if (!m_target || bits != m_targetBits || target.width() != m_targetWidth ||
            target.height() != m_targetHeight) {
            if (m_target) pixman_image_unref(m_target);
            m_target = pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(),
                                                bits, target.width() * 4);
            m_targetBits = bits;
            m_targetWidth = target.width();
            m_targetHeight = target.height();
        }
        return m_target;
    }

    // Keyed by the pixel buffer: a wrapper depends only on where the pixels are and their size.
    pixman_image_t* textureImage(const Texture& texture) {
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
        pixman_image_t* image = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, texture.width(), texture.height(), bits, texture.width() * 4);
        m_textures.emplace(bits, TextureImage{image, texture.width(), texture.height(), m_frame});
        return image;
    }

    pixman_image_t* solid(uint32_t argb) {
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

    pixman_image_t* m_target = nullptr;
    uint32_t* m_targetBits = nullptr;
    int m_targetWidth = 0, m_targetHeight = 0;
    uint64_t m_frame = 0;
    std::unordered_map<uint32_t, pixman_image_t*> m_solids;
    std::unordered_map<const uint32_t*, TextureImage> m_textures;
};

// A command draws the same pixels as the last frame's when all that decides them is equal and
// its texture has not been drawn into since.
bool sameCommand(const DrawCommand& a, const DrawCommand& b, uint64_t revisionThen) {
    const AffineTransform &s = a.transform, &t = b.transform;
    return a.texture == b.texture && (!b.texture || b.texture->revision() == revisionThen) &&
           s.a == t.a && s.b == t.b && s.c == t.c && s.d == t.d && s.tx == t.tx && s.ty == t.ty &&
           a.opacity == b.opacity && a.tint == b.tint && a.blend == b.blend &&
           a.colorize == b.colorize && (!a.colorize || a.color == b.color);
}

// Merging two boxes costs at most this many extra pixels: fewer, larger boxes are cheaper to
// draw (each pays a pixman call per command crossing it) until they redraw much unchanged.
constexpr long long kMergeSlack = 48 * 48;
// Past this many boxes, or this share of the frame, the whole frame is drawn instead.
constexpr size_t kMaxBoxes = 192;
constexpr double kWholeShare = 0.5;

// Each box joins the first one already kept that it is cheap to merge with.
std::vector<PixelBox> coalesced(const std::vector<PixelBox>& boxes, const PixelBox& whole) {
    std::vector<PixelBox> kept;
    for (PixelBox box : boxes) {
        box = box.intersected(whole);
        if (box.empty()) continue;
        bool merged = false;
        for (int round = 0; round < 2 && !merged; ++round) {
            for (PixelBox& k : kept) {
                PixelBox u = k.united(box);
                if (u.area() <= k.area() + box.area() + kMergeSlack) {
                    k = u;
                    merged = true;
                    break;
                }
            }
        }
        if (!merged) kept.push_back(box);
    }
    // A merge may have made a kept box overlap another: one more pass over the kept ones.
    std::vector<PixelBox> out;
    for (const PixelBox& box : kept) {
        bool merged = false;
        for (PixelBox& k : out) {
            PixelBox u = k.united(box);
            if (u.area() <= k.area() + box.area() + kMergeSlack) {
                k = u;
                merged = true;
                break;
            }
        }
        if (!merged) out.push_back(box);
    }
    long long total = 0;
    for (const PixelBox& b : out)
        total += b.area();
    if (out.size() > kMaxBoxes || double(total) > kWholeShare * double(whole.area()))
        return {whole};
    return out;
}

// Commands compared by their place in the list: one that differs (or has no counterpart) damages
// where it was and where it is. Every other pixel is covered by the same commands in the same
// order in both frames, so it keeps its value.
std::vector<PixelBox> changedBoxes(const DrawList& before, const std::vector<uint64_t>& revisions,
                                   const std::vector<PixelBox>& boxesBefore, const DrawList& now,
                                   const std::vector<PixelBox>& boxesNow, const PixelBox& whole) {
    std::vector<PixelBox> damage;
    size_t n = std::max(before.size(), now.size());
    for (size_t i = 0; i < n; ++i) {
        bool hadOne = i < before.size(), hasOne = i < now.size();
        if (hadOne && hasOne && sameCommand(now[i], before[i], revisions[i])) continue;
        if (hadOne && !boxesBefore[i].empty()) damage.push_back(boxesBefore[i]);
        if (hasOne && !boxesNow[i].empty()) damage.push_back(boxesNow[i]);
    }
    return coalesced(damage, whole);
}

uint16_t veilAlphaOf(double opacity) {
    return uint16_t(std::min(opacity, 1.0) * 0xffff);
}

int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo; // also catches NaN
    if (v > hi) return hi;
    return int(v);
}

} // namespace

struct Compositor::Pool {
    explicit Pool(int threads) {
        for (int i = 0; i < threads; ++i)
            workers.push_back(std::make_unique<Worker>());
        for (int i = 1; i < threads; ++i)
            threads_.emplace_back([this, i] { loop(i); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        start.notify_all();
        for (auto& t : threads_)
            t.join();
    }

    // Threads take bands until none is left: sprites are rarely spread evenly down the frame,
    // so a few more bands than threads keeps every thread busy to the end. In each band, every
    // clip is cleared (when asked), drawn and veiled in turn, so overlapping clips still end
    // with the pixels of one whole draw.
    void band(int index) {
        Worker& worker = *workers[size_t(index)];
        worker.beginFrame();
        int h = target->height();
        for (int b; (b = nextBand.fetch_add(1)) < bandCount;) {
            PixelBox rows{0, h * b / bandCount, target->width(), h * (b + 1) / bandCount};
            for (const PixelBox& clip : clips) {
                PixelBox part = clip.intersected(rows);
                if (part.empty()) continue;
                if (clearing)
                    pixman_fill(target->pixels(), target->width(), 32, part.x0, part.y0,
                                part.x1 - part.x0, part.y1 - part.y0, clearColour);
                worker.run(ops, spans, *target, part);
                worker.veil(*target, veilAlpha, part);
            }
        }
        worker.endFrame();
    }

    void loop(int index) {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                start.wait(lock, [&] { return quit || generation != seen; });
                if (quit) return;
                seen = generation;
            }
            band(index);
            std::lock_guard lock(mutex);
            if (--remaining == 0) finished.notify_one();
        }
    }

    void runAll() {
        int n = int(workers.size());
        bandCount = n == 1 ? 1 : std::min(target->height(), n * kBandsPerThread);
        nextBand = 0;
        if (n == 1) {
            band(0);
            return;
        }
        {
            std::lock_guard lock(mutex);
            remaining = int(workers.size()) - 1;
            ++generation;
        }
        start.notify_all();
        band(0);
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return remaining == 0; });
    }

    std::vector<std::unique_ptr<Worker>> workers; // [0] is the calling thread's
    std::vector<std::thread> threads_;
    std::mutex mutex;
    std::condition_variable start, finished;
    uint64_t generation = 0;
    int remaining = 0;
    bool quit = false;
    int bandCount = 1;
    std::atomic<int> nextBand{0};

    // The frame being drawn: written before the bands start, read-only while they run.
    std::vector<Op> ops;
    std::vector<Span> spans;
    Texture* target = nullptr;
    std::vector<PixelBox> clips;
    bool clearing = false;
    uint32_t clearColour = 0;
    uint16_t veilAlpha = 0;
    // Where each command of the list lands (empty when it draws nothing).
    std::vector<PixelBox> boxes;
    // Upright scaled sprites that stay put, kept scaled for the copy path.
    PrescaledImages prescaled;

    // The frame `drawFrame` left in its target, to compare the next one with. The list keeps
    // its textures alive, so no texture seen there can be replaced by another at its address.
    struct Remembered {
        std::shared_ptr<Texture> target;
        uint64_t targetRevision = 0;
        DrawList list;
        std::vector<uint64_t> revisions;
        std::vector<PixelBox> boxes;
        uint32_t clearColour = 0;
        uint16_t veilAlpha = 0;
    } last;
    std::vector<PixelBox> damage;
    bool checking = false;
    uint64_t checkFailures = 0;
    std::unique_ptr<Texture> checkTarget;

    bool warnedBadTransform = false;
    bool warnedSelfDraw = false;
};

Compositor::Compositor(int threads) {
    setThreads(threads);
}

Compositor::~Compositor() {
    delete m_pool;
}

void Compositor::setThreads(int threads) {
    int n = std::clamp(threads, 1, kMaxThreads);
    if (n != threads)
        logf(LogLevel::Warning, "RENDER", "compositor threads %d out of range 1..%d; using %d",
             threads, kMaxThreads, n);
    if (m_pool && n == m_threads) return;
    delete m_pool;
    m_pool = nullptr;
    m_pool = new Pool(n);
    m_threads = n;
}

void Compositor::draw(const DrawList& list, Framebuffer& target) {
    Texture& dst = target.texture();
    if (dst.isEmpty()) return;
    prepare(list, dst);
    dst.markChanged();
    if (m_pool->ops.empty()) return;
    m_pool->clips.assign(1, {0, 0, dst.width(), dst.height()});
    usePrescaled(list, m_pool->clips);
    m_pool->clearing = false;
    m_pool->veilAlpha = 0;
    m_pool->target = &dst;
    m_pool->runAll();
}

void Compositor::prepare(const DrawList& list, Texture& dst) {
    Pool& pool = *m_pool;
    const int tw = dst.width(), th = dst.height();
    pool.ops.clear();
    pool.spans.clear();
    pool.boxes.assign(list.size(), {});

    for (size_t index = 0; index < list.size(); ++index) {
        const DrawCommand& cmd = list[index];
        if (!cmd.texture || cmd.texture->isEmpty() || cmd.opacity == 0) continue;
        if (cmd.colorize && cmd.color.a == 0) continue;
        if (cmd.texture.get() == &dst) {
            if (!pool.warnedSelfDraw)
                logf(LogLevel::Warning, "RENDER",
                     "a framebuffer cannot draw its own texture; command skipped");
            pool.warnedSelfDraw = true;
            continue;
        }
        AffineTransform t = cmd.transform;
        if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) ||
            !std::isfinite(t.d) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
            if (!pool.warnedBadTransform)
                logf(LogLevel::Warning, "RENDER",
                     "draw command of [%s] with a non-finite transform skipped",
                     cmd.texture->sourcePath().c_str());
            pool.warnedBadTransform = true;
            continue;
        }

        Op op;
        op.texture = cmd.colorize || cmd.tint == Color3B::white()
                         ? cmd.texture.get()
                         : cmd.texture->tinted(cmd.tint).get(); // kept alive by the source
        op.op = cmd.blend == BlendMode::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        op.colorize = cmd.colorize;
        if (cmd.colorize) {
            op.mask = premultiplied(cmd.color, cmd.opacity);
            if (op.mask == 0) continue;
        } else if (cmd.opacity < 255) {
            op.hasMask = true;
            op.mask = uint32_t(cmd.opacity) << 24;
        }
        const double w = op.texture->width(), h = op.texture->height();

        bool axisAligned = near(t.b, 0) && near(t.c, 0);
        bool swapped = near(t.a, 0) && near(t.d, 0);
        double x0, y0, x1, y1;
        double quadX[4], quadY[4];
        bool strips = false;     // drawn by our row sampler, in strips
        bool clipStrips = false; // each strip only as wide as the quad is there
        if (axisAligned && near(t.a, 1) && near(t.d, 1)) {
            // Rounded to the nearest pixel: a plain copy, sharp and the fastest path.
            double rx = std::floor(t.tx + 0.5), ry = std::floor(t.ty + 0.5);
            if (std::abs(rx) > 1e8 || std::abs(ry) > 1e8) continue;
            op.offsetX = int(rx);
            op.offsetY = int(ry);
            x0 = rx, y0 = ry, x1 = rx + w, y1 = ry + h;
        } else if ((axisAligned && near(std::abs(t.a), 1) && near(std::abs(t.d), 1)) ||
                   (swapped && near(std::abs(t.b), 1) && near(std::abs(t.c), 1))) {
            // Quarter turns and mirrors: snap texel centres onto pixel centres and copy each
            // pixel exactly, as the eye expects from an unscaled image.
            t.a = std::round(t.a), t.b = std::round(t.b), t.c = std::round(t.c),
            t.d = std::round(t.d);
            double cx = t.a * 0.5 + t.c * 0.5 + t.tx, cy = t.b * 0.5 + t.d * 0.5 + t.ty;
            t.tx += std::floor(cx) + 0.5 - cx;
            t.ty += std::floor(cy) + 0.5 - cy;
            op.transformed = true;
            op.filter = PIXMAN_FILTER_NEAREST;
            double xa = t.tx, xb = t.a * w + t.c * h + t.tx;
            double ya = t.ty, yb = t.b * w + t.d * h + t.ty;
            x0 = std::round(std::min(xa, xb)), x1 = std::round(std::max(xa, xb));
            y0 = std::round(std::min(ya, yb)), y1 = std::round(std::max(ya, yb));
        } else {
            if (std::abs(t.determinant()) < 1e-12) continue;
            op.transformed = true;
            op.filter = PIXMAN_FILTER_BILINEAR;
            auto corners = [&](double inset) {
                double px[4] = {-inset, w + inset, w + inset, -inset};
                double py[4] = {-inset, -inset, h + inset, h + inset};
                x0 = y0 = INFINITY, x1 = y1 = -INFINITY;
                for (int i = 0; i < 4; ++i) {
                    quadX[i] = t.a * px[i] + t.c * py[i] + t.tx;
                    quadY[i] = t.b * px[i] + t.d * py[i] + t.ty;
                    x0 = std::min(x0, quadX[i]), x1 = std::max(x1, quadX[i]);
                    y0 = std::min(y0, quadY[i]), y1 = std::max(y1, quadY[i]);
                }
            };
            if (axisAligned) {
                // Scaled upright: the pixels whose centres lie inside the quad, with edge texels
                // extended, so abutting images (a split background, the screen edge) meet
                // without a seam.
                op.repeat = PIXMAN_REPEAT_PAD;
                if (cmd.colorize || cmd.blend == BlendMode::Additive) {
                    op.sampler = Sampler::BilinearPad;
                    strips = true;
                }
                corners(0);
                x0 = std::ceil(x0 - 0.5), x1 = std::ceil(x1 - 0.5);
                y0 = std::ceil(y0 - 0.5), y1 = std::ceil(y1 - 0.5);
            } else {
                // Rotated: bilinear reaches half a texel past the edge, fading to transparent.
                op.repeat = PIXMAN_REPEAT_NONE;
                corners(0.5);
                strips = true;
                clipStrips = true;
                op.sampler = Sampler::Bilinear;
                x0 = std::floor(x0 - 0.5), x1 = std::ceil(x1 - 0.5);
                y0 = std::floor(y0 - 0.5), y1 = std::ceil(y1 - 0.5);
            }
        }
        op.x0 = clampToInt(x0, 0, tw), op.x1 = clampToInt(x1, 0, tw);
        op.y0 = clampToInt(y0, 0, th), op.y1 = clampToInt(y1, 0, th);
        if (op.x0 >= op.x1 || op.y0 >= op.y1) continue;

        if (op.transformed) {
            AffineTransform inv = t.inverse();
            double ox = op.x0, oy = op.y0;
            double itx = inv.a * ox + inv.c * oy + inv.tx;
            double ity = inv.b * ox + inv.d * oy + inv.ty;
            double bw = op.x1 - op.x0 + 1, bh = op.y1 - op.y0 + 1;
            if (std::abs(inv.a) * bw + std::abs(inv.c) * bh + std::abs(itx) > kFixedLimit ||
                std::abs(inv.b) * bw + std::abs(inv.d) * bh + std::abs(ity) > kFixedLimit)
                continue; // shrunk far below a pixel: nothing visible to draw
            op.transform = {{{pixman_double_to_fixed(inv.a), pixman_double_to_fixed(inv.c),
                              pixman_double_to_fixed(itx)},
                             {pixman_double_to_fixed(inv.b), pixman_double_to_fixed(inv.d),
                              pixman_double_to_fixed(ity)},
                             {0, 0, pixman_fixed_1}}};
            // Scaled upright and drawn by pixman: a copy scaled once samples the same pixels
            // (see usePrescaled, once the frame knows what it redraws).
            op.scalable = axisAligned && !strips && op.filter == PIXMAN_FILTER_BILINEAR &&
                          op.transform.matrix[0][1] == 0 && op.transform.matrix[1][0] == 0;
        }
        op.command = uint32_t(index);
        op.firstSpan = uint32_t(pool.spans.size());
        if (!strips) {
            pool.spans.push_back({op.y0, op.y1, op.x0, op.x1});
        } else {
            // Strips start at the box top, never at a band edge, so every thread count draws
            // the same calls' worth of pixels.
            for (int ys = op.y0; ys < op.y1; ys += kStripRows) {
                int ye = std::min(ys + kStripRows, op.y1);
                int sx0 = op.x0, sx1 = op.x1;
                if (clipStrips) {
                    double xMin, xMax;
                    if (!stripColumns(quadX, quadY, ys + 0.5, ye - 0.5, xMin, xMax)) continue;
                    sx0 = clampToInt(std::floor(xMin - 0.5), op.x0, op.x1);
                    sx1 = clampToInt(std::ceil(xMax - 0.5), op.x0, op.x1);
                }
                if (sx0 < sx1) pool.spans.push_back({ys, ye, sx0, sx1});
            }
        }
        op.spanCount = uint32_t(pool.spans.size()) - op.firstSpan;
        if (op.spanCount > 0) {
            copyWhenOpaque(op);
            pool.ops.push_back(op);
            pool.boxes[index] = {op.x0, op.y0, op.x1, op.y1};
        }
    }
}

void Compositor::usePrescaled(const DrawList& list, const std::vector<PixelBox>& clips) {
    Pool& pool = *m_pool;
    pool.prescaled.beginDraw();
    for (Op& op : pool.ops) {
        if (!op.scalable) continue;
        const PixelBox box{op.x0, op.y0, op.x1, op.y1};
        // A copy is worth making where most of the sprite is redrawn anyway; one made before
        // serves any part.
        const bool mayMake = 2 * redrawnArea(box, clips) >= box.area();
        const Texture* copy =
            pool.prescaled.find(list[op.command].texture, *op.texture, op.transform,
                                box.x1 - box.x0, box.y1 - box.y0, mayMake);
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
    m_pool->workers[0]->veil(target.texture(), veilAlphaOf(opacity),
                             {0, 0, target.width(), target.height()});
    target.texture().markChanged();
}

const std::vector<PixelBox>& Compositor::drawFrame(const DrawList& list, Framebuffer& target,
                                                   Color4B clear, double veilOpacity) {
    Pool& pool = *m_pool;
    Texture& dst = target.texture();
    pool.damage.clear();
    if (dst.isEmpty()) return pool.damage;
    const PixelBox whole{0, 0, dst.width(), dst.height()};
    prepare(list, dst);
    const uint32_t clearColour = premultiplied(clear, 255);
    const uint16_t veil = veilOpacity > 0 ? veilAlphaOf(veilOpacity) : 0;

    Pool::Remembered& last = pool.last;
    bool everything = last.target.get() != &dst || last.targetRevision != dst.revision() ||
                      last.clearColour != clearColour || last.veilAlpha != veil;
    if (!everything)
        pool.damage = changedBoxes(last.list, last.revisions, last.boxes, list, pool.boxes, whole);
    else
        pool.damage.assign(1, whole);

    if (!pool.damage.empty()) {
        pool.clips = pool.damage;
        usePrescaled(list, pool.clips);
        pool.clearing = true;
        pool.clearColour = clearColour;
        pool.veilAlpha = veil;
        pool.target = &dst;
        pool.runAll();
        dst.markChanged();
        if (pool.checking) checkAgainstWholeDraw(dst);
    }

    last.target = target.shared();
    last.targetRevision = dst.revision();
    last.list = list;
    last.revisions.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        last.revisions[i] = list[i].texture ? list[i].texture->revision() : 0;
    last.boxes = pool.boxes;
    last.clearColour = clearColour;
    last.veilAlpha = veil;
    return pool.damage;
}

void Compositor::forgetFrame() {
    m_pool->last = {};
}

void Compositor::setDamageCheck(bool on) {
    m_pool->checking = on;
}

uint64_t Compositor::damageCheckFailures() const {
    return m_pool->checkFailures;
}

size_t Compositor::prescaledBytes() const {
    return m_pool->prescaled.bytes();
}

void Compositor::checkAgainstWholeDraw(const Texture& drawn) {
    Pool& pool = *m_pool;
    if (!pool.checkTarget || pool.checkTarget->width() != drawn.width() ||
        pool.checkTarget->height() != drawn.height())
        pool.checkTarget = std::make_unique<Texture>(drawn.width(), drawn.height());
    Texture& full = *pool.checkTarget;
    pool.clips.assign(1, {0, 0, drawn.width(), drawn.height()});
    pool.target = &full;
    pool.runAll();
    const size_t count = size_t(drawn.width()) * drawn.height();
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < count; ++i)
        if (drawn.pixels()[i] != full.pixels()[i] && differing++ == 0) first = i;
    if (differing == 0) return;
    ++pool.checkFailures;
    logf(LogLevel::Error, "RENDER",
         "damage check: %zu pixels differ from a whole redraw, the first at %zu,%zu", differing,
         first % size_t(drawn.width()), first / size_t(drawn.width()));
}

} // namespace ck
