/*
 * Builds a small scene from image files, with drawn textures where an image does not load, and
 * wires touches, a button and a key to it. The constructor does the set-up in order: background,
 * cupcake, menu, then the two listeners. The button and touch handlers all act on the one cupcake
 * node through m_cupcake, and they stop its running actions first so that two of them never fight
 * over its position. The nodes made for a burst remove themselves when their action sequence ends.
 */
#include "support/DemoScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/EventListener.h"
#include "engine/core/Random.h"
#include "engine/core/SceneRegistry.h"
#include "engine/core/Sprite.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/RunControl.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Menu.h"

#include <cmath>

namespace ck {
namespace {

// Packs the colour as 0xAARRGGBB with red, green and blue scaled by alpha, rounding down: {240,
// 120, 170, 128} gives 120, 60 and 85, so 0x80783C55.
uint32_t premultiplied(Color4B c) {
    auto mul = [&](uint8_t v) { return uint32_t(v) * c.a / 255; };
    return uint32_t(c.a) << 24 | mul(c.r) << 16 | mul(c.g) << 8 | mul(c.b);
}

/// A filled disc, soft at the edge; brighter towards the top like a lit dome.
std::shared_ptr<Texture> disc(int size, Color4B colour) {
    std::vector<uint32_t> px(size_t(size) * size);
    float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            // Distance inside the rim, cut to one pixel, serves as coverage. At size 26 the radius
            // is 13, so a pixel centre 12.6 from the middle gets 0.4 of the alpha and one beyond
            // 13 gets none.
            float edge = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            float light = 1.0f + 0.25f * (1.0f - float(y) / size);
            // The light factor reaches 1.25 in the top row, where a channel of 240 would become
            // 300; it is held at 255 because a larger float does not fit a uint8_t.
            Color4B c{uint8_t(std::min(255.0f, colour.r * light)),
                      uint8_t(std::min(255.0f, colour.g * light)),
                      uint8_t(std::min(255.0f, colour.b * light)), uint8_t(colour.a * edge)};
            px[size_t(y) * size + x] = premultiplied(c);
        }
    return std::make_shared<Texture>(size, size, std::move(px));
}

/// A vertical sky-to-cream gradient, small: the sprite scales it up to the design size.
std::shared_ptr<Texture> gradient(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Runs from exactly 0 in the top row to exactly 1 in the last, which needs h to be at
        // least 2.
        float t = float(y) / float(h - 1);
        Color4B c{uint8_t(150 + 105 * t), uint8_t(200 + 40 * t), uint8_t(255 - 55 * t), 255};
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = premultiplied(c);
    }
    return std::make_shared<Texture>(w, h, std::move(px));
}

/// The asset if it loads, else the drawn stand-in (named so snapshots still tell them apart).
std::unique_ptr<Sprite> imageOr(const std::string& asset, std::shared_ptr<Texture> standIn) {
    auto tex = TextureCache::instance().get(asset);
    if (!tex->isEmpty()) return Sprite::create(asset);
    return Sprite::createWithTexture(std::move(standIn));
}

} // namespace

DemoScene::DemoScene() {
    setName("demo");
    Size d = getContentSize();

    auto bg = imageOr("SP_Bg.png", gradient(71, 40));
    Size bs = bg->getContentSize();
    // Width and height are scaled separately, so the picture fills the scene whatever its shape; a
    // size of zero would divide by zero.
    if (bs.width > 0 && bs.height > 0) bg->setScale(d.width / bs.width, d.height / bs.height);
    bg->setPosition(d.width / 2, d.height / 2);
    addChild(std::move(bg), -1, "background");

    auto cupcake = imageOr("RP_Star_On.png", disc(120, {240, 120, 170, 255}));
    cupcake->setPosition(d.width / 2, d.height / 2);
    // The scene owns the sprite from here on. The handlers below keep using this raw pointer, so
    // the cupcake has to stay a child.
    m_cupcake = addChild(std::move(cupcake), 1, "cupcake");

    auto menu = Menu::create();
    menu->setName("menu");
    auto next = MenuItemImage::create("next.png", "next.png", [this](MenuItemImage* item) {
        audio().playEffect("tap button.mp3");
        item->stopAllActions();
        // A second tap may interrupt the first one's growth, so the scale goes back to 1 before
        // the new animation starts.
        item->setScale(1.0f);
        item->runAction(sequence(scaleTo(0.1, 1.2f), scaleTo(0.1, 1.0f)));
        m_cupcake->stopAllActions();
        // The jump's target is the position the cupcake has at the moment of the tap.
        m_cupcake->runAction(jumpTo(0.6, m_cupcake->getPosition(), 120, 1));
    });
    if (next->getContentSize().width <= 0)
        next->setNormalImage(Sprite::createWithTexture(disc(100, {90, 200, 90, 255})));
    next->setPosition(d.width - 110, 100);
    next->setName("nextButton");
    menu->addItem(std::move(next));
    addChild(std::move(menu), 2);

    auto touches = std::make_unique<TouchListener>();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& list) {
        // Several fingers landing together give a burst each, but each pass stops the move begun
        // by the one before, so the cupcake heads for the last in the list.
        for (Touch* t : list) {
            burst(t->getLocation());
            m_cupcake->stopAllActions();
            m_cupcake->runAction(moveTo(0.2, t->getLocation()));
        }
    };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& list) {
        for (Touch* t : list) {
            // Without this, a move or jump still running would go on setting the position and pull
            // the cupcake off the finger.
            m_cupcake->stopAllActions();
            m_cupcake->setPosition(t->getLocation());
        }
    };
    addEventListener(std::move(touches));

    auto keys = std::make_unique<KeyListener>();
    keys->onKeyReleased = [](KeyCode key) {
        if (key == KeyCode::Back) requestQuit();
    };
    addEventListener(std::move(keys));
}

std::unique_ptr<Scene> DemoScene::create() {
    return std::make_unique<DemoScene>();
}

void DemoScene::onEnter() {
    Scene::onEnter();
    audio().playBackgroundMusic("bg_music.mp3", true);
}

void DemoScene::burst(Vec2 at) {
    audio().playEffect("particle_sparkle.mp3");
    auto system = ParticleSystem::create("Complete_Particle.plist");
    if (system->isValid()) {
        system->setPosition(at);
        ParticleSystem* raw = addChild(std::move(system), 3, "burst");
        // Stops the system after 0.4 seconds and leaves 2 more for the particles already out, so
        // the node goes at 2.4 seconds. Removal comes last because no later step may use the node.
        raw->runAction(sequence(delay(0.4), call([raw] { raw->stopSystem(); }), delay(2.0),
                                call([raw] { raw->removeFromParent(); })));
        return;
    }
    // No particle file: a ring of drawn sparks instead.
    static const Color4B colours[] = {
        {255, 230, 90, 255}, {255, 255, 255, 255}, {255, 150, 200, 255}};
    const int sparks = 14;
    for (int i = 0; i < sparks; ++i) {
        auto spark = Sprite::createWithTexture(disc(26, colours[i % 3]));
        spark->setPosition(at);
        // The cast keeps the division from rounding down to 0 for every spark. The sparks start
        // evenly spaced, number 7 of 14 at half a turn (3.14), and the random part then breaks up
        // the regular ring.
        float angle = float(i) / sparks * 6.2831853f + random01() * 0.3f;
        float reach = 90 + random01() * 80;
        Vec2 to{at.x + std::cos(angle) * reach, at.y + std::sin(angle) * reach};
        Sprite* raw = addChild(std::move(spark), 3, "spark");
        // Moving, fading and shrinking share the same second; the removal waits for all three.
        raw->runAction(sequence(spawn(moveTo(1.0, to), fadeTo(1.0, 0), scaleTo(1.0, 0.3f)),
                                call([raw] { raw->removeFromParent(); })));
    }
}

void registerDemoScene() {
    SceneRegistry::instance().add("demo", [] { return DemoScene::create(); });
}

} // namespace ck
