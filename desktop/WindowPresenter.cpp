/*
 * Puts finished frames into an SDL window, either through an accelerated renderer's streaming
 * texture or through the window's own surface. WindowPresenter::create picks the path once and
 * falls back to the surface when acceleration is missing or, in Auto mode, would run on the CPU.
 * Both presenters remember the sizes of the last frame and upload only the changed rectangles, or
 * everything once those sizes or the target change. The surface path can also lend its pixels
 * through frameTarget, so that a frame drawn there needs no copy in present.
 */
#include "desktop/WindowPresenter.h"

#include "desktop/WindowPresenterStretch.h"

#include "engine/platform/Log.h"
#include "engine/render/Texture.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace ck {
namespace {

constexpr const char* kTag = "WINDOW";
constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER

// SDL's streaming texture under its accelerated renderer.
class AcceleratedPresenter : public WindowPresenter {
public:
    // Takes over the renderer: the destructor destroys it, after the texture that belongs to it.
    explicit AcceleratedPresenter(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~AcceleratedPresenter() override {
        if (m_texture) SDL_DestroyTexture(m_texture);
        SDL_DestroyRenderer(m_renderer);
    }

    void outputSize(int& width, int& height) override {
        if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) width = height = 0;
    }

    void present(const Texture& frame, const std::vector<PixelRect>& changed, bool whole) override {
        // A streaming texture has a fixed size, so a frame of another size needs a new one. That
        // one starts without the previous picture, hence `whole = true` below, whatever the caller
        // passed.
        if (!m_texture || m_width != frame.width() || m_height != frame.height()) {
            if (m_texture) SDL_DestroyTexture(m_texture);
            // Pixman's a8r8g8b8 is SDL's ARGB8888 on little-endian machines.
            m_texture =
                SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  frame.width(), frame.height());
            if (!m_texture) {
                logf(LogLevel::Error, kTag, "cannot make a %d × %d texture: %s", frame.width(),
                     frame.height(), SDL_GetError());
                // With m_texture null as well, the next present tries again.
                m_width = m_height = 0;
                return;
            }
            // The frame replaces what is under it; its alpha bytes must not mix it with the black
            // clear.
            SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
            m_width = frame.width();
            m_height = frame.height();
            whole = true;
        }
        if (whole) {
            SDL_UpdateTexture(m_texture, nullptr, frame.pixels(), frame.width() * 4);
        } else {
            // The pointer starts at the rectangle's first pixel while the pitch stays that of the
            // full frame: in a frame 800 wide, a rectangle at (10, 2) starts at pixel 2 * 800 + 10
            // = 1610.
            for (const PixelRect& r : changed) {
                SDL_Rect area{r.x, r.y, r.w, r.h};
                SDL_UpdateTexture(m_texture, &area,
                                  frame.pixels() + size_t(r.y) * frame.width() + r.x,
                                  frame.width() * 4);
            }
        }
        // The whole window is redrawn even for a small change, because SDL does not promise that
        // the back buffer keeps its content after a present. The texture holds the full frame, and
        // the null rectangles stretch it over the output.
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }

    const char* pathName() const override { return "accelerated"; }

private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture = nullptr;
    int m_width = 0, m_height = 0;
};

// The window's own surface: changed rows copied in, and only the changed rectangles sent on.
class SurfacePresenter : public WindowPresenter {
public:
    // The window is only borrowed and must outlive the presenter; its surface belongs to SDL, so
    // no destructor frees it.
    explicit SurfacePresenter(SDL_Window* window) : m_window(window) {}

    void outputSize(int& width, int& height) override {
        SDL_GetWindowSizeInPixels(m_window, &width, &height);
    }

    // Lends the surface's memory as a texture, or gives null when the layout does not allow it;
    // present then takes a frame with pixels of its own. The same texture is returned until the
    // surface, its pixel pointer or the size changes.
    std::shared_ptr<Texture> frameTarget(int width, int height) override {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        if (!surface || !drawableIn(*surface, width, height)) {
            forgetFrameTarget();
            return nullptr;
        }
        if (!m_target || surface != m_targetSurface || surface->pixels != m_target->pixels() ||
            width != m_target->width() || height != m_target->height()) {
            m_target = Texture::over(width, height, static_cast<uint32_t*>(surface->pixels));
            m_targetSurface = surface;
            if (m_target->isEmpty()) forgetFrameTarget();
        }
        return m_target;
    }

    void forgetFrameTarget() override {
        m_target.reset();
        m_targetSurface = nullptr;
    }

    // Handles three cases: a frame already in the surface is only sent on, one of matching size
    // and format is copied, and any other is stretched.
    void present(const Texture& frame, const std::vector<PixelRect>& changed, bool whole) override {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        // A frame drawn into a surface SDL has since replaced went with it; the next one is
        // drawn whole into the new surface.
        const bool inSurface = frame.isBorrowed();
        // Leaving here keeps the sizes and surface last shown as they were, so the next present
        // still notices a replaced surface and goes whole.
        if (inSurface && (&frame != m_target.get() || surface != m_targetSurface || !surface ||
                          surface->pixels != frame.pixels() || surface->w != frame.width() ||
                          surface->h != frame.height()))
            return;
        if (!surface) {
            // Logged once per presenter, as this could otherwise repeat every frame.
            if (!m_warned)
                logf(LogLevel::Error, kTag, "no window surface to draw into: %s", SDL_GetError());
            m_warned = true;
            return;
        }
        // A new surface (resized window) holds nothing of the last frame; a frame of another
        // size lands elsewhere.
        if (surface != m_surface || surface->w != m_surfaceW || surface->h != m_surfaceH ||
            frame.width() != m_frameW || frame.height() != m_frameH) {
            m_surface = surface;
            m_surfaceW = surface->w;
            m_surfaceH = surface->h;
            m_frameW = frame.width();
            m_frameH = frame.height();
            whole = true;
        }
        // RGB888 is SDL's 32-bit format with an unused top byte, so rows of either format can be
        // copied as they are.
        const bool direct = surface->w == frame.width() && surface->h == frame.height() &&
                            (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                             surface->format->format == SDL_PIXELFORMAT_ARGB8888);
        if (!direct) {
            // fit comes before any stretch call, with the current sizes and surface; when it says
            // no, SDL does the scaling.
            if (m_stretch.fit(frame.width(), frame.height(), *surface))
                presentStretched(frame, changed, whole, *surface);
            else
                presentBlitScaled(frame, *surface);
            return;
        }
        // A member rather than a local, so its memory is reused from frame to frame.
        m_rects.clear();
        if (whole)
            m_rects.push_back({0, 0, frame.width(), frame.height()});
        else
            for (const PixelRect& r : changed)
                m_rects.push_back({r.x, r.y, r.w, r.h});
        // Nothing changed, so the window keeps what it shows.
        if (m_rects.empty()) return;
        // The pixels are already in place; only the window has to be told which areas to show.
        if (inSurface) {
            SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), int(m_rects.size()));
            return;
        }
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        // Copied row by row because the surface's pitch may be wider than the frame's rows, so the
        // two sides step differently: by `pitch` bytes here, by `width` pixels there.
        for (const SDL_Rect& r : m_rects)
            for (int y = r.y; y < r.y + r.h; ++y)
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch +
                                size_t(r.x) * 4,
                            frame.pixels() + size_t(y) * frame.width() + r.x, size_t(r.w) * 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), int(m_rects.size()));
    }

    const char* pathName() const override { return "software"; }

private:
    // The compositor writes 32-bit a8r8g8b8 rows `width` pixels apart; the alpha byte is what
    // the surface's unused byte gets.
    static bool drawableIn(const SDL_Surface& surface, int width, int height) {
        // The pitch must be exact because Texture::over gets no pitch: at a width of 801 the rows
        // must be 3204 bytes apart. A surface that needs locking is ruled out, as its pixels may
        // only be touched between lock and unlock, while a lent texture is drawn into outside
        // present.
        return surface.w == width && surface.h == height && surface.pixels &&
               surface.pitch == width * 4 && !SDL_MUSTLOCK(&surface) &&
               (surface.format->format == SDL_PIXELFORMAT_RGB888 ||
                surface.format->format == SDL_PIXELFORMAT_ARGB8888);
    }

    // Larger (or smaller) than the frame: only the changed rectangles, stretched as SDL would.
    void presentStretched(const Texture& frame, const std::vector<PixelRect>& changed, bool whole,
                          SDL_Surface& surface) {
        m_rects.clear();
        if (SDL_MUSTLOCK(&surface)) SDL_LockSurface(&surface);
        auto add = [&](int x, int y, int w, int h) {
            // The result is the area touched in surface coordinates, which is what the window
            // update needs; empty areas are left out.
            SDL_Rect r = m_stretch.stretch(frame, x, y, w, h, surface);
            if (r.w > 0 && r.h > 0) m_rects.push_back(r);
        };
        if (whole)
            add(0, 0, frame.width(), frame.height());
        else
            for (const PixelRect& r : changed)
                add(r.x, r.y, r.w, r.h);
        if (SDL_MUSTLOCK(&surface)) SDL_UnlockSurface(&surface);
        if (!m_rects.empty())
            SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), int(m_rects.size()));
    }

    // A format the stretch does not know: SDL converts and stretches the whole frame.
    void presentBlitScaled(const Texture& frame, SDL_Surface& surface) {
        // Wraps the frame's pixels without copying them, so `frame` must live until the surface is
        // freed, and freeing it leaves them alone. The const_cast is for SDL's signature; the blit
        // only reads.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(frame.pixels()), frame.width(), frame.height(), 32,
            frame.width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (source) {
            // SDL turns blending on for a surface with an alpha channel, which would mix the frame
            // with the old window content.
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_BlitScaled(source, nullptr, &surface, nullptr);
            SDL_FreeSurface(source);
        }
        SDL_UpdateWindowSurface(m_window);
    }

    SDL_Window* m_window;
    FrameStretch m_stretch;
    // What the last present drew, kept only for comparison.
    SDL_Surface* m_surface = nullptr;
    int m_surfaceW = 0, m_surfaceH = 0;
    int m_frameW = 0, m_frameH = 0;
    bool m_warned = false;
    std::vector<SDL_Rect> m_rects;
    std::shared_ptr<Texture> m_target; // over m_targetSurface's pixels
    SDL_Surface* m_targetSurface = nullptr;
};

// The OpenGL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)"), when the renderer is one.
std::string glRendererName(SDL_Renderer* renderer) {
    // Empty for a renderer that is not OpenGL or gives no name; comparing six letters also accepts
    // "opengles2".
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    if (std::strncmp(info.name, "opengl", 6) != 0) return {};
    // The renderer's context is current right after it was made.
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time, so the program needs no direct link to an OpenGL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Linux without a GPU device node: OpenGL can only rasterise on the CPU, and making its context
// just to read its name costs a hundred milliseconds of start-up.
bool noGpuDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    // Either sign of a GPU is enough: /dev/dri, or a node such as /dev/nvidia0 for a driver that
    // does not provide it.
    if (std::filesystem::exists("/dev/dri", ec)) return false;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
        if (entry.path().filename().string().rfind("nvidia", 0) == 0) return false;
    // If /dev cannot be listed, the answer is unknown and counts as false, so create still tries
    // the accelerated renderer.
    return !ec;
#else
    return false;
#endif
}

} // namespace

// Null means that neither path works, and only then is `error` set. `why` gathers the reason for
// the software path for the log.
std::unique_ptr<WindowPresenter> WindowPresenter::create(SDL_Window* window, PresentMode mode,
                                                         std::string& error) {
    std::string why = "asked for";
    if (mode == PresentMode::Auto && noGpuDevice()) {
        why = "no GPU device, so OpenGL would rasterise on the CPU";
        mode = PresentMode::Software;
    }
    // Even when acceleration was asked for, a failure to make the renderer falls through to the
    // software path.
    if (mode != PresentMode::Software) {
        SDL_Renderer* renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) {
            why = std::string("no accelerated renderer (") + SDL_GetError() + ")";
        } else {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer, &info);
            std::string gl = glRendererName(renderer);
            // Only Auto turns down a CPU rasteriser; an explicit request for acceleration keeps
            // it.
            if (mode == PresentMode::Auto && isSoftwareRasteriser(gl)) {
                why = "the OpenGL renderer is " + gl + ", a CPU rasteriser";
                // Must go before the window surface is fetched, since SDL does not allow a
                // renderer and a window surface on the same window.
                SDL_DestroyRenderer(renderer);
            } else {
                logf(LogLevel::Info, kTag, "presenting through SDL's accelerated renderer %s%s%s",
                     info.name ? info.name : "?", gl.empty() ? "" : " on ", gl.c_str());
                return std::make_unique<AcceleratedPresenter>(renderer);
            }
        }
    }
    // SDL's own frame buffer for the window, not one emulated through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Comes after the hint, which SDL reads when it first makes the surface. Fetching it now
    // reports a window that cannot be drawn to here, not at the first frame.
    if (!SDL_GetWindowSurface(window)) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    logf(LogLevel::Info, kTag, "presenting through SDL's software path (%s)", why.c_str());
    return std::make_unique<SurfacePresenter>(window);
}

} // namespace ck
