// One game-like frame (a full-screen background and 40 alpha sprites, half of them rotated and
// scaled) drawn by our pixman compositor and by SDL2's software renderer, for comparison, at the
// design size 1136 × 640 and scaled up to 1920 × 1080 as a full-HD window draws it. The frame is
// drawn steady (the pre-scaled copies serve the upright sprites) and fresh (every texture changes
// each frame, as moving or animated sprites do, so nothing pre-scaled can be used). Particles
// (small colorized additive quads, upright and turned) are timed per pixel on their own.
#include "engine/render/Compositor.h"
#include "engine/render/RowSampler.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <string>

namespace {

// The scene is laid out in design pixels and drawn scaled to the frame.
constexpr int kWidth = 1136, kHeight = 640;
struct FrameSize {
    int width, height;
};
// The benchmarks' frame argument indexes this table, and so does the summary in main. The two
// shapes differ slightly: full HD is 1.690 times the design width but 1.6875 times its height.
constexpr FrameSize kFrames[] = {{1136, 640}, {1920, 1080}};
constexpr int kSpriteW = 240, kSpriteH = 160;
constexpr int kSprites = 40;

// Unpremultiplied ARGB, as SDL wants it; the compositor gets a premultiplied copy.
std::vector<uint32_t> backgroundPixels() {
    std::vector<uint32_t> px(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Every channel stays within a byte, so the shifts need no masks: red runs from 120 to
            // 219 across the picture and green from 180 down to 101.
            uint32_t r = 120 + x * 100 / kWidth, g = 180 - y * 80 / kHeight, b = 200;
            px[size_t(y) * kWidth + x] = 0xff000000u | r << 16 | g << 8 | b;
        }
    return px;
}

// A filled rounded rectangle with a soft two-pixel edge and a vertical colour ramp.
std::vector<uint32_t> spritePixels(uint32_t hue) {
    std::vector<uint32_t> px(size_t(kSpriteW) * kSpriteH);
    const float radius = 40, inset = 6;
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kSpriteW; ++x) {
            // (cx, cy) is the nearest point of an inner rectangle, x 46 to 194 and y 46 to 114.
            // Measuring the distance d from it rounds the corners and leaves the sides straight.
            float cx = std::clamp(x + 0.5f, inset + radius, kSpriteW - inset - radius);
            float cy = std::clamp(y + 0.5f, inset + radius, kSpriteH - inset - radius);
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Coverage falls from 1 at d = 39 to 0 at d = 41; at the nominal edge, d = 40, it is
            // 0.5, which gives alpha 128.
            float cover = std::clamp((radius - d) / 2.0f + 0.5f, 0.0f, 1.0f);
            uint32_t a = uint32_t(cover * 255 + 0.5f);
            // Runs from 155 in the top row to 254 in the bottom one. It must not pass 255, or a
            // shaded channel would spill into its neighbour.
            uint32_t shade = 155 + y * 100 / kSpriteH;
            uint32_t r = ((hue >> 16) & 0xff) * shade / 255, g = ((hue >> 8) & 0xff) * shade / 255,
                     b = (hue & 0xff) * shade / 255;
            px[size_t(y) * kSpriteW + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return px;
}

// Works on its own copy, so the scene keeps the unpremultiplied pixels that the SDL benchmark
// reads.
std::vector<uint32_t> premultiply(std::vector<uint32_t> px) {
    for (uint32_t& p : px) {
        uint32_t a = p >> 24;
        // Adding 127 rounds to the nearest value: a channel of 200 at alpha 128 becomes 100. A
        // channel of 255 becomes exactly the alpha, so no result exceeds it.
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        p = a << 24 | mul((p >> 16) & 0xff) << 16 | mul((p >> 8) & 0xff) << 8 | mul(p & 0xff);
    }
    return px;
}

// One sprite of the layout: cx and cy are its centre in design pixels. The angle stays 0 and the
// scale 1 unless `transformed` is set.
struct Placement {
    int texture;
    double cx, cy, angleDegrees, scale;
    bool transformed;
};

// The pictures and layout that both renderers draw, so their times compare the same work.
struct Scene {
    std::vector<uint32_t> background = backgroundPixels();
    std::vector<std::vector<uint32_t>> sprites;
    std::vector<Placement> placements;

    Scene() {
        for (uint32_t hue : {0xff6080u, 0x60c0ffu, 0xffd040u, 0x80ff90u})
            sprites.push_back(spritePixels(hue));
        // The fixed seed repeats the same layout on every run. Adding or reordering draws from it
        // moves the sprites and makes earlier timings incomparable.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), angle(5, 355),
            scale(0.7, 1.3);
        for (int i = 0; i < kSprites; ++i) {
            // Centres are rounded and the sprite's half sizes are whole, so upright sprites sit
            // exactly on the pixel grid at the design size. Even indices are the transformed ones.
            Placement p{i % 4, std::round(x(random)), std::round(y(random)), 0, 1, i % 2 == 0};
            if (p.transformed) p.angleDegrees = angle(random), p.scale = scale(random);
            placements.push_back(p);
        }
    }
};

// Built on the first call and kept for the whole run. The benchmarks call it before their timed
// loops, so making the pictures is not measured.
const Scene& scene() {
    static Scene s;
    return s;
}

ck::DrawList ourDrawList(FrameSize frame) {
    const Scene& s = scene();
    // Scales each axis by its own factor, so the background fills the frame exactly in both sizes.
    const ck::AffineTransform toFrame =
        ck::AffineTransform::scaling(frame.width / double(kWidth), frame.height / double(kHeight));
    ck::DrawList list;
    ck::DrawCommand bg;
    bg.texture = std::make_shared<ck::Texture>(kWidth, kHeight, premultiply(s.background));
    bg.transform = toFrame;
    list.push_back(bg);
    // The 40 commands share four textures, ten commands to each, so whatever is kept for a texture
    // can serve several sprites.
    std::vector<std::shared_ptr<ck::Texture>> textures;
    for (auto& px : s.sprites)
        textures.push_back(std::make_shared<ck::Texture>(kSpriteW, kSpriteH, premultiply(px)));
    for (const Placement& p : s.placements) {
        ck::DrawCommand cmd;
        cmd.texture = textures[size_t(p.texture)];
        // The product applies from right to left: the sprite's middle moves to the origin, is
        // scaled and turned there, and then goes to its place. Another order would swing the
        // sprite around its corner or scale its position.
        if (p.transformed)
            cmd.transform = ck::AffineTransform::translation(p.cx, p.cy) *
                            ck::AffineTransform::rotation(p.angleDegrees * std::numbers::pi / 180) *
                            ck::AffineTransform::scaling(p.scale, p.scale) *
                            ck::AffineTransform::translation(-kSpriteW / 2.0, -kSpriteH / 2.0);
        else
            cmd.transform =
                ck::AffineTransform::translation(p.cx - kSpriteW / 2, p.cy - kSpriteH / 2);
        // The frame's scaling goes on the left so that it acts last, on finished design
        // coordinates: a centre at (568, 320) lands at (960, 540) in full HD.
        cmd.transform = toFrame * cmd.transform;
        list.push_back(cmd);
    }
    return list;
}

void BM_Compositor(benchmark::State& state) {
    const FrameSize frame = kFrames[state.range(0)];
    const int threads = int(state.range(1));
    const bool fresh = state.range(2) != 0;
    ck::DrawList list = ourDrawList(frame);
    ck::Framebuffer target(frame.width, frame.height);
    // One compositor lives through all iterations, so a steady run can reuse what earlier frames
    // left in it.
    ck::Compositor compositor(threads);
    for (auto _ : state) {
        // Marking happens inside the timed loop and so counts towards the fresh figure. Sprites
        // sharing a texture mark it repeatedly within one frame.
        if (fresh)
            for (ck::DrawCommand& cmd : list)
                cmd.texture->markChanged();
        compositor.draw(list, target);
        // These two calls make the compiler treat the pixels as read, so it cannot drop the
        // drawing as unused work.
        benchmark::DoNotOptimize(target.texture().pixels());
        benchmark::ClobberMemory();
    }
}

// One large rotated sprite: the cost of the rotated-row sampler and its blend, reported per pixel
// of the turned quad.
void BM_RotatedSprite(benchmark::State& state) {
    const Scene& s = scene();
    auto texture = std::make_shared<ck::Texture>(kSpriteW, kSpriteH, premultiply(s.sprites[0]));
    // The sprite becomes 600 x 400 and, turned by 0.5 radians, spans about 718 x 639 pixels. That
    // just fits the 640 rows, so nothing is clipped and the quad's area is the number of pixels
    // drawn. A larger scale would break this.
    const double scale = 2.5;
    ck::DrawCommand cmd;
    cmd.texture = texture;
    cmd.transform = ck::AffineTransform::translation(kWidth / 2.0, kHeight / 2.0) *
                    ck::AffineTransform::rotation(0.5) *
                    ck::AffineTransform::scaling(scale, scale) *
                    ck::AffineTransform::translation(-kSpriteW / 2.0, -kSpriteH / 2.0);
    ck::DrawList list{cmd};
    ck::Framebuffer target(kWidth, kHeight);
    ck::Compositor compositor(1);
    for (auto _ : state) {
        compositor.draw(list, target);
        benchmark::DoNotOptimize(target.texture().pixels());
        benchmark::ClobberMemory();
    }
    double pixels = kSpriteW * kSpriteH * scale * scale;
    // As an inverted rate this is elapsed seconds divided by pixels drawn; the console's unit
    // prefix turns it into nanoseconds.
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Particles as the game's emitters draw them: a 32 x 32 soft dot colorized and added, 300 of
// them 6 to 40 design pixels across, upright (argument 0) or turned (1), drawn into a full-HD
// frame. Reported per pixel of the particles' quads.
void BM_Particles(benchmark::State& state) {
    const bool turned = state.range(0) != 0;
    constexpr int kDot = 32, kCount = 300;
    std::vector<uint32_t> dot(kDot * kDot);
    for (int y = 0; y < kDot; ++y)
        for (int x = 0; x < kDot; ++x) {
            // The distance from the dot's centre as a share of its radius: 0 in the middle, 1 at
            // the rim and more in the corners, where the clamp below gives alpha 0.
            double d = std::hypot(x + 0.5 - kDot / 2.0, y + 0.5 - kDot / 2.0) / (kDot / 2.0);
            uint32_t a = uint32_t(std::lround(std::clamp(1 - d, 0.0, 1.0) * 255));
            // Copies the alpha into all four bytes, 0x80 giving 0x80808080, which is premultiplied
            // white. That is why this texture does not go through premultiply.
            dot[size_t(y) * kDot + x] = a * 0x01010101u;
        }
    auto texture = std::make_shared<ck::Texture>(kDot, kDot, dot);
    const FrameSize frame = kFrames[1];
    const double toFrame = frame.height / double(kHeight);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), size(6, 40), angle(0, 360);
    ck::DrawList list;
    double pixels = 0;
    for (int i = 0; i < kCount; ++i) {
        // Scale from the dot's own pixels to frame pixels. With toFrame at 1.6875, a size of 6
        // gives about 0.32 and a size of 40 about 2.11.
        const double k = size(random) * toFrame / kDot;
        ck::DrawCommand cmd;
        cmd.texture = texture;
        // The rightmost matrix scales the dot by k, flips it vertically and centres it on the
        // origin, so the turn is about its middle. No angle is drawn for upright particles, so the
        // two arguments get different random layouts; compare them by the time per pixel.
        cmd.transform =
            ck::AffineTransform::translation(x(random) * toFrame, y(random) * toFrame) *
            ck::AffineTransform::rotation(turned ? angle(random) * std::numbers::pi / 180 : 0) *
            ck::AffineTransform{k, 0, 0, -k, -k * kDot / 2, k * kDot / 2};
        cmd.blend = ck::BlendMode::Additive;
        cmd.colorize = true;
        cmd.color = {uint8_t(random() & 0xff), uint8_t(random() & 0xff), 200,
                     uint8_t(120 + random() % 120)};
        list.push_back(cmd);
        pixels += k * kDot * k * kDot;
    }
    ck::Framebuffer target(frame.width, frame.height);
    ck::Compositor compositor(1);
    for (auto _ : state) {
        compositor.draw(list, target);
        benchmark::DoNotOptimize(target.texture().pixels());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The caller owns the returned surface and must free it. Rows are copied one at a time because the
// pitch, counted in bytes, may be longer than the row's pixels.
SDL_Surface* surfaceOf(const std::vector<uint32_t>& argb, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        std::copy_n(argb.data() + size_t(y) * w, w,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch));
    return s;
}

void BM_SdlSoftwareRenderer(benchmark::State& state) {
    const Scene& s = scene();
    const FrameSize frame = kFrames[state.range(0)];
    const double scale = frame.height / double(kHeight);
    // SDL reads this hint when a texture is created, so it must be set before the textures below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, SDL_PIXELFORMAT_ARGB8888);
    // The renderer draws straight into `target` without owning it, so the surface must outlive the
    // renderer and is freed last.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        SDL_FreeSurface(target);
        return;
    }
    SDL_Surface* bgSurface = surfaceOf(s.background, kWidth, kHeight);
    SDL_Texture* background = SDL_CreateTextureFromSurface(renderer, bgSurface);
    // The texture holds its own copy of the pixels, so the surface can go at once.
    SDL_FreeSurface(bgSurface);
    std::vector<SDL_Texture*> sprites;
    for (auto& px : s.sprites) {
        SDL_Surface* surface = surfaceOf(px, kSpriteW, kSpriteH);
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(surface);
        sprites.push_back(t);
    }
    for (auto _ : state) {
        // Stretched over the whole target. The background is opaque and hides the previous frame,
        // so no clear is needed.
        SDL_RenderCopy(renderer, background, nullptr, nullptr);
        for (const Placement& p : s.placements) {
            SDL_Texture* t = sprites[size_t(p.texture)];
            double spriteScale = scale * (p.transformed ? p.scale : 1);
            int w = int(std::lround(kSpriteW * spriteScale)),
                h = int(std::lround(kSpriteH * spriteScale));
            // SDL places by the top-left corner, in whole pixels. In full HD an upright sprite is
            // 405 x 270, so a centre at (568, 320) puts its corner at (756, 405).
            SDL_Rect dst{int(p.cx * scale) - w / 2, int(p.cy * scale) - h / 2, w, h};
            // The null centre makes SDL turn the sprite about the middle of `dst`, matching the
            // compositor's transform.
            if (p.transformed)
                SDL_RenderCopyEx(renderer, t, nullptr, &dst, p.angleDegrees, nullptr,
                                 SDL_FLIP_NONE);
            else
                SDL_RenderCopy(renderer, t, nullptr, &dst);
        }
        // SDL queues render commands; flushing carries them out within the iteration being timed.
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    for (SDL_Texture* t : sprites)
        SDL_DestroyTexture(t);
    SDL_DestroyTexture(background);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// Five runs each, reported by their median: frame times on a busy machine wander.
BENCHMARK(BM_RotatedSprite)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
// Runs once upright and once turned.
BENCHMARK(BM_Particles)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5);
// Arguments: the frame (index into kFrames), the compositor's threads, fresh textures (1) or
// steady ones (0).
BENCHMARK(BM_Compositor)
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
// The argument indexes kFrames, as the compositor's first one does, so the summary can pair their
// results.
BENCHMARK(BM_SdlSoftwareRenderer)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// Prints as usual and keeps each benchmark's wall time per frame for the summary: the median
// of its repetitions, or its single run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run leaves no entry, so ms() returns 0 for it.
            if (run.error_occurred) continue;
            // Converts from the run's own unit to milliseconds: 1500 microseconds become 1500 *
            // 1000 / 1000000 = 1.5.
            double ms = run.GetAdjustedRealTime() *
                        benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                        benchmark::GetTimeUnitMultiplier(run.time_unit);
            // Built from the function and its arguments alone, without the suffixes for
            // repetitions or real time, for example "BM_Compositor/1/2/0". The summary looks
            // results up by exactly this form.
            std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Iteration)
                m_single[name] = ms;
            else if (run.aggregate_name == "median")
                m_median[name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prefers the median, since with repetitions the single entry holds just the last one stored.
    // Returns 0 for a name that was not run, for instance when a filter left it out.
    double ms(const std::string& name) const {
        if (auto it = m_median.find(name); it != m_median.end()) return it->second;
        if (auto it = m_single.find(name); it != m_single.end()) return it->second;
        return 0;
    }

private:
    std::map<std::string, double> m_single, m_median;
};

} // namespace

// Replaces the library's stock main because the comparison table needs the reporter's collected
// times after all benchmarks have finished.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nbackground + %d sprites of %d x %d (half rotated and scaled), laid out at "
                "%d x %d\n",
                kSprites, kSpriteW, kSpriteH, kWidth, kHeight);
    std::printf("  (rotated rows sampled by %s, moving upright ones by %s; CK_SAMPLER=plain-c or "
                "sse2 chooses another)\n",
                ck::samplerPath() == ck::SamplerPath::PlainC ? "plain C" : ck::vectorSamplerName(),
                ck::samplerTakesUprightRows() ? ck::vectorSamplerName() : "pixman");
    std::printf("  %-12s %-7s %12s %12s %12s %9s %9s\n", "frame", "sprites", "1 thread",
                "2 threads", "SDL soft", "SDL/1", "SDL/2");
    for (size_t i = 0; i < std::size(kFrames); ++i) {
        std::string index = std::to_string(i);
        for (const char* fresh : {"0", "1"}) {
            // The names follow the order of the registered arguments: frame, threads, fresh. The
            // SDL benchmark has no fresh variant, so both rows of a frame show the same SDL time.
            double one = reporter.ms("BM_Compositor/" + index + "/1/" + fresh),
                   two = reporter.ms("BM_Compositor/" + index + "/2/" + fresh),
                   sdl = reporter.ms("BM_SdlSoftwareRenderer/" + index);
            char size[32];
            std::snprintf(size, sizeof size, "%d x %d", kFrames[i].width, kFrames[i].height);
            // The ratios are SDL's time over ours, so above 1 the compositor is faster: 6 ms
            // against 2 ms prints 3.00x. A missing compositor time prints 0 instead of dividing by
            // zero.
            std::printf("  %-12s %-7s %9.3f ms %9.3f ms %9.3f ms %8.2fx %8.2fx\n", size,
                        *fresh == '1' ? "fresh" : "steady", one, two, sdl,
                        one > 0 ? sdl / one : 0.0, two > 0 ? sdl / two : 0.0);
        }
    }
    return 0;
}
