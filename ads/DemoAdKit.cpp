/*
 * Stands in for AdMob and Unity Ads with pictures drawn in code and placed in the running scene. A
 * show call changes a shared state and then brings the scene in line with it; each picture checks
 * that state every frame, leaves when it is no longer wanted and hands over to the next scene. The
 * kit owns the state, while pictures, touch handlers and queued load answers hold it weakly, so
 * they go quiet once the kit is gone. AdMob placements must be cached and Unity Ads started before
 * a show call has any effect.
 */
#include "ads/DemoAdKit.h"

#include "app/GameState.h"
#include "engine/core/Director.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace ck {

struct DemoAdKit::State {
    // Both listeners are borrowed, not owned. They are copied here because pictures and queued
    // answers reach the state but not the kit.
    AdMobListener* adMob = nullptr;
    UnityAdsListener* unity = nullptr;
    // Names stay in the set after being shown, so one load serves any number of shows.
    std::set<std::string> cached;
    bool unityStarted = false;
    bool bannerShown = false;
    // The full-window ad on screen, if any.
    enum class Network { None, AdMob, Unity } fullNetwork = Network::None;
    // This and `fullIsVideo` mean something only while `fullNetwork` is not None; closing leaves
    // the old values behind.
    std::string fullPlacement;
    bool fullIsVideo = false;
    std::shared_ptr<Texture> bannerArt, adArt, videoArt;
};

namespace {

constexpr const char* kTag = "DEMO_ADS";
constexpr const char* kBannerName = "demoAdBanner";
constexpr const char* kFullName = "demoAdFull";
// Above every node of every scene (the settings panel draws at a few hundred).
constexpr float kBannerZ = 1e6f;
// A float still holds 1000001 exactly (whole numbers are exact up to 2^24), so the full ad really
// sorts above the banner.
constexpr float kFullZ = 1e6f + 1;

using State = DemoAdKit::State;

// --- Pictures: plain pixels, no fonts ------------------------------------------------------

/// 5 × 7 capitals, enough for the labels.
const char* glyph(char c) {
    // Each picture is 35 characters, seven rows of five, with '#' for ink. Only characters used by
    // the labels are here: a new label with, say, a G would show a gap until its picture is added.
    switch (c) {
    case 'A':
        return ".###.#...##...#######...##...##...#";
    case 'B':
        return "####.#...##...#####.#...##...#####.";
    case 'C':
        return ".#####....#....#....#....#.....####";
    case 'D':
        return "####.#...##...##...##...##...#####.";
    case 'E':
        return "######....#....####.#....#....#####";
    case 'I':
        return "#####..#....#....#....#....#..#####";
    case 'L':
        return "#....#....#....#....#....#....#####";
    case 'M':
        return "#...###.###.#.##.#.##...##...##...#";
    case 'N':
        return "#...###..##.#.##..###...##...##...#";
    case 'O':
        return ".###.#...##...##...##...##...#.###.";
    case 'P':
        return "####.#...##...#####.#....#....#....";
    case 'R':
        return "####.#...##...#####.#.#..#..#.#...#";
    case 'S':
        return ".#####....#.....###.....#....#####.";
    case 'T':
        return "#####..#....#....#....#....#....#..";
    case 'V':
        return "#...##...##...##...##...#.#.#...#..";
    case '-':
        return "...............#####...............";
    default:
        return nullptr; // a space
    }
}

// An ARGB pixel buffer with y running downwards. Later drawing overwrites earlier drawing without
// blending, so backgrounds must come first.
class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(size_t(w) * h, 0) {}

    // The rectangle is clipped to the canvas, so callers may pass one that sticks out or lies
    // wholly outside.
    void fill(int x, int y, int w, int h, uint32_t argb) {
        for (int yy = std::max(0, y); yy < std::min(m_h, y + h); ++yy)
            for (int xx = std::max(0, x); xx < std::min(m_w, x + w); ++xx)
                m_px[size_t(yy) * m_w + xx] = argb;
    }
    /// Diagonal bands, for the hazard-tape look of a test picture.
    void stripes(int x, int y, int w, int h, int period, uint32_t argb) {
        // Bands follow canvas coordinates, not the rectangle's corner. With period 12, pixels
        // whose x + y is 0 to 11 are painted, 12 to 23 keep what was there, and so on.
        for (int yy = std::max(0, y); yy < std::min(m_h, y + h); ++yy)
            for (int xx = std::max(0, x); xx < std::min(m_w, x + w); ++xx)
                if (((xx + yy) / period) % 2 == 0) m_px[size_t(yy) * m_w + xx] = argb;
    }
    static int textWidth(const char* text, int scale) {
        // Each character takes five columns and a one-column gap, and the last gap is dropped:
        // "TEST AD" at scale 16 is 7 × 6 × 16 − 16 = 656 pixels wide.
        return int(std::strlen(text)) * 6 * scale - scale;
    }
    /// `text` centred on x, its top at y; each font pixel becomes a scale × scale block.
    void text(const char* text, int centreX, int top, int scale, uint32_t argb) {
        int x = centreX - textWidth(text, scale) / 2;
        for (const char* c = text; *c; ++c, x += 6 * scale) {
            const char* g = glyph(*c);
            // The loop's own step still advances x, which is what leaves the space.
            if (!g) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g[row * 5 + col] == '#')
                        fill(x + col * scale, top + row * scale, scale, scale, argb);
        }
    }
    /// A close button: a filled square with a thick cross.
    void closeCross(int x, int y, int size, uint32_t back, uint32_t cross) {
        fill(x, y, size, size, back);
        // For size 60 the stroke t is 7 and i runs from 7 to 52, so the blocks cover offsets 4 to
        // 55 and the cross keeps a margin inside its square.
        int t = std::max(2, size / 8);
        for (int i = t; i < size - t; ++i) {
            fill(x + i - t / 2, y + i - t / 2, t, t, cross);
            fill(x + size - 1 - i - t / 2, y + i - t / 2, t, t, cross);
        }
    }
    // Gives up the pixel buffer, so this must be the last call on a canvas.
    std::shared_ptr<Texture> texture() {
        return std::make_shared<Texture>(m_w, m_h, std::move(m_px));
    }

private:
    int m_w, m_h;
    std::vector<uint32_t> m_px; // opaque colours, so premultiplied is plain ARGB
};

std::shared_ptr<Texture> bannerArt() {
    const int w = 1136, h = DemoAdKit::kBannerHeightPixels;
    Canvas c(w, h);
    c.fill(0, 0, w, h, 0xFFFFD54F);
    c.stripes(0, 0, 120, h, 12, 0xFF212121);
    c.stripes(w - 120, 0, 120, h, 12, 0xFF212121);
    c.fill(0, 0, w, 3, 0xFF212121);
    // 35 is the text height, 7 rows × scale 5. On a strip 64 high the text starts at (64 − 35) / 2
    // = 14.
    c.text("TEST BANNER - DEMO AD", w / 2, (h - 35) / 2, 5, 0xFF212121);
    return c.texture();
}

std::shared_ptr<Texture> fullArt(bool video) {
    const int w = 1136, h = 640;
    const uint32_t back = video ? 0xFF4A148C : 0xFF0D47A1;
    Canvas c(w, h);
    c.fill(0, 0, w, h, 0xFF212121);
    c.stripes(0, 0, w, h, 24, 0xFFFFD54F);
    // Covers the middle of the stripes and leaves a 40-pixel striped frame.
    c.fill(40, 40, w - 80, h - 80, back);
    const char* title = video ? "TEST VIDEO" : "TEST AD";
    c.text(title, w / 2, 200, video ? 14 : 16, 0xFFFFFFFF);
    c.text("DEMO - TAP TO CLOSE", w / 2, 380, 6, 0xFFFFD54F);
    // Only a picture: the touch listener set in `addView` takes a tap anywhere on the window.
    c.closeCross(w - 130, 70, 60, 0xFFFFFFFF, 0xFF212121);
    return c.texture();
}

// --- The nodes ------------------------------------------------------------------------------

/// Banner height in design units: the banner's pixels on the launch window.
float bannerDesignHeight() {
    float design = Director::instance().designSize().height;
    // Before the window size is known, one pixel counts as one design unit. Otherwise, with a
    // design height of 640 and a window 1280 high, 64 pixels become 64 × 640 / 1280 = 32 units.
    float window = CurscreenSize.height > 0 ? CurscreenSize.height : design;
    return DemoAdKit::kBannerHeightPixels * design / window;
}

/// Places `view` (a child of a scene) over the window band from y = 0 to `top` in design
/// space, undoing whatever scale the scene has (the banner squeeze, its animation).
void fitToWindow(Node* view, float top) {
    Node* parent = view->getParent();
    Size content = view->getContentSize();
    if (!parent || content.width <= 0 || content.height <= 0) return;
    Size design = Director::instance().designSize();
    // The band's corners are converted into the parent's space, which cancels its scale: under a
    // parent scaled to 0.5 at the origin, the band measures twice as much there and the view is
    // scaled up to match.
    Vec2 a = parent->convertToNodeSpace({0, 0});
    Vec2 b = parent->convertToNodeSpace({design.width, top});
    float sx = (b.x - a.x) / content.width, sy = (b.y - a.y) / content.height;
    // A conversion without a finite result leaves the view where it last was.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    // With the anchor at the lower left corner, the position is that corner and scaling grows the
    // view up and to the right.
    view->setAnchorPoint({0, 0});
    view->setPosition(a);
    view->setScale(sx, sy);
}

void syncDemoAds(const std::shared_ptr<State>& state);
void closeFull(const std::shared_ptr<State>& state);

/// One demo picture in one scene. The kit's state says what should be on screen; a picture
/// left behind in an outgoing scene puts its successor into the scene that replaced it.
class DemoAdView : public Sprite {
public:
    DemoAdView(std::weak_ptr<State> state, bool full) : m_state(std::move(state)), m_full(full) {
        setWantsFrameUpdate(true);
    }

    void onEnter() override {
        Sprite::onEnter();
        // Kept for `onExit`, where it is only compared with the running scene and never followed.
        m_scene = getScene();
        refit();
    }
    void onExit() override {
        Sprite::onExit();
        // Replaced without a fade: the next scene is already the running one.
        Scene* running = Director::instance().getRunningScene();
        // When the picture is merely removed from the running scene, the two scenes are equal and
        // nothing is added back.
        if (auto s = m_state.lock(); s && m_scene && running && running != m_scene) syncDemoAds(s);
    }
    void frameUpdate(double) override {
        auto s = m_state.lock();
        if (!s || !wanted(*s)) {
            // Removal may destroy this view, so nothing may touch its members afterwards.
            removeFromParent();
            return;
        }
        // Repeated every frame because the scene's scale can be animated while the picture is up.
        refit();
        // During a fade the next scene runs beside this one.
        if (Director::instance().getRunningScene() != m_scene) syncDemoAds(s);
    }

private:
    bool wanted(const State& s) const {
        return m_full ? s.fullNetwork != State::Network::None : s.bannerShown;
    }
    void refit() {
        fitToWindow(this, m_full ? Director::instance().designSize().height : bannerDesignHeight());
    }

    std::weak_ptr<State> m_state;
    bool m_full;
    Scene* m_scene = nullptr;
};

void addView(Scene* scene, const std::shared_ptr<State>& state, bool full) {
    auto view = std::make_unique<DemoAdView>(state, full);
    // Picked from the state at this moment, so `fullIsVideo` must be set before a full view is
    // added.
    const std::shared_ptr<Texture>& art =
        full ? (state->fullIsVideo ? state->videoArt : state->adArt) : state->bannerArt;
    view->setTexture(art, full ? (state->fullIsVideo ? "demo:video" : "demo:interstitial")
                               : "demo:banner");
    view->setGlobalZOrder(full ? kFullZ : kBannerZ);
    if (full) {
        auto touch = std::make_unique<TouchOneByOneListener>();
        touch->setSwallowTouches(true);
        // Claiming the touch brings its end to this listener, and swallowing it keeps it from the
        // game underneath.
        touch->onTouchBegan = [](Touch*) { return true; };
        std::weak_ptr<State> weak = state;
        touch->onTouchEnded = [weak](Touch*) {
            // The locked pointer keeps the state alive throughout `closeFull`, even if a listener
            // destroys the kit meanwhile.
            if (auto s = weak.lock()) closeFull(s);
        };
        view->addEventListener(std::move(touch));
    }
    DemoAdView* raw =
        scene->addChild(std::move(view), full ? 1000001 : 1000000, full ? kFullName : kBannerName);
    // Has to follow `addChild`, since fitting does nothing without a parent.
    fitToWindow(raw, full ? Director::instance().designSize().height : bannerDesignHeight());
}

/// Puts what the state asks for into the running scene, once.
void syncDemoAds(const std::shared_ptr<State>& state) {
    // The child names act as the "already there" test, so repeated calls, such as one per frame
    // during a fade, add no second picture.
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    if (state->bannerShown && !scene->getChildByName(kBannerName)) addView(scene, state, false);
    if (state->fullNetwork != State::Network::None && !scene->getChildByName(kFullName))
        addView(scene, state, true);
}

void closeFull(const std::shared_ptr<State>& state) {
    // Copied first because a listener may open another ad from inside its callback and overwrite
    // these fields.
    State::Network network = state->fullNetwork;
    std::string placement = state->fullPlacement;
    bool video = state->fullIsVideo;
    if (network == State::Network::None) return;
    // Cleared, and the picture removed, before any listener runs. Otherwise an ad opened from a
    // callback would be refused, or `syncDemoAds` would find the old picture by name and not add
    // the new one.
    state->fullNetwork = State::Network::None;
    if (Scene* scene = Director::instance().getRunningScene())
        if (Node* view = scene->getChildByName(kFullName)) view->removeFromParent();
    logf(LogLevel::Info, kTag, "test ad \"%s\" closed", placement.c_str());
    if (network == State::Network::AdMob && state->adMob) {
        // The reward goes out before the close because `AdNetwork` decides the outcome at the
        // first dismiss call.
        if (video) state->adMob->reward(placement, "coins", 1);
        // Listeners may end the kit's listeners; read them afresh each time.
        if (state->adMob) state->adMob->adViewWillDismissScreen(placement);
        if (state->adMob) state->adMob->adViewDidDismissScreen(placement);
    } else if (network == State::Network::Unity && state->unity) {
        // Unity Ads gets no separate reward call: both placements finish as Completed, and the
        // placement name tells them apart.
        state->unity->unityAdsDidFinish(placement, UnityAdsFinishState::Completed);
    }
}

void openFull(const std::shared_ptr<State>& state, State::Network network,
              const std::string& placement, bool video) {
    // One full ad at a time. A refusal is only logged; the listener hears nothing.
    if (state->fullNetwork != State::Network::None) {
        logf(LogLevel::Warning, kTag, "test ad \"%s\" refused: \"%s\" is still on screen",
             placement.c_str(), state->fullPlacement.c_str());
        return;
    }
    // Without a scene there would be no picture to tap, and `fullNetwork` would stay set and block
    // later ads.
    if (!Director::instance().getRunningScene()) {
        logf(LogLevel::Warning, kTag, "test ad \"%s\" refused: no scene to show it over",
             placement.c_str());
        return;
    }
    state->fullNetwork = network;
    state->fullPlacement = placement;
    state->fullIsVideo = video;
    syncDemoAds(state);
    logf(LogLevel::Info, kTag, "test ad \"%s\" on screen: a tap closes it", placement.c_str());
    if (network == State::Network::AdMob && state->adMob)
        state->adMob->adViewWillPresentScreen(placement);
    if (network == State::Network::Unity && state->unity) state->unity->unityAdsDidStart(placement);
}

} // namespace

DemoAdKit::DemoAdKit() : m_state(std::make_shared<State>()) {
    m_state->bannerArt = bannerArt();
    m_state->adArt = fullArt(false);
    m_state->videoArt = fullArt(true);
}

// Clearing the fields matters when a listener called from `closeFull` destroys the kit: the state
// outlives it there, and the null pointers stop the remaining reports.
DemoAdKit::~DemoAdKit() {
    // Pictures still on screen outlive the kit; they find no listener and go away.
    m_state->adMob = nullptr;
    m_state->unity = nullptr;
    m_state->bannerShown = false;
    m_state->fullNetwork = State::Network::None;
}

void DemoAdKit::initAdMob() {
    logMessage(LogLevel::Info, kTag, "AdMob: demo test ads");
}

void DemoAdKit::setAdMobListener(AdMobListener* listener) {
    AdKit::setAdMobListener(listener);
    m_state->adMob = listener;
}

void DemoAdKit::setUnityAdsListener(UnityAdsListener* listener) {
    AdKit::setUnityAdsListener(listener);
    m_state->unity = listener;
}

void DemoAdKit::cacheAdMob(const std::string& name) {
    // The placement counts as available from here on, before the listener has heard of it. Caching
    // a name again posts another answer.
    m_state->cached.insert(name);
    // A network answers a load later, never inside the call.
    std::weak_ptr<State> weak = m_state;
    MainThreadQueue::instance().post([weak, name] {
        // The listener is read on delivery, so one set after the request still gets the answer,
        // and one cleared by then does not.
        if (auto s = weak.lock(); s && s->adMob) s->adMob->adViewDidReceiveAd(name);
    });
}

bool DemoAdKit::isAdMobAvailable(const std::string& name) {
    return m_state->cached.count(name) != 0;
}

void DemoAdKit::showAdMob(const std::string& name) {
    if (!m_state->cached.count(name)) {
        logf(LogLevel::Warning, kTag, "AdMob \"%s\" shown before it was loaded: ignored",
             name.c_str());
        return;
    }
    if (name == "home") {
        m_state->bannerShown = true;
        syncDemoAds(m_state);
    } else if (name == "gameover" || name == "rewarded") {
        openFull(m_state, State::Network::AdMob, name, name == "rewarded");
    } else {
        logf(LogLevel::Warning, kTag, "AdMob placement \"%s\" is not one of the demo's",
             name.c_str());
    }
}

int DemoAdKit::adMobBannerHeightInPixels(const std::string&) {
    // The name is ignored. The height is 0 until the banner has been shown, then the same constant
    // that sizes the strip, so the space the game leaves matches the picture.
    return m_state->bannerShown ? kBannerHeightPixels : 0;
}

void DemoAdKit::initUnityAds() {
    m_state->unityStarted = true;
    logMessage(LogLevel::Info, kTag, "Unity Ads: demo test ads");
}

bool DemoAdKit::isUnityAdsReady(const std::string& placement) {
    // There is no load step: once Unity Ads is started, these two placements are ready at any
    // time, even while another ad is on screen.
    return m_state->unityStarted && (placement == "video" || placement == "rewardedVideo");
}

void DemoAdKit::showUnityAds(const std::string& placement) {
    if (!isUnityAdsReady(placement)) {
        logf(LogLevel::Warning, kTag, "Unity Ads \"%s\" is not ready: ignored", placement.c_str());
        return;
    }
    // The last argument only picks the picture here; "video" gets the "TEST AD" card.
    openFull(m_state, State::Network::Unity, placement, placement == "rewardedVideo");
}

} // namespace ck
