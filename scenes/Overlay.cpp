/*
 * Lays a dimming veil over the running scene and takes its touches and keys, handing them on to
 * the derived overlay's hooks. A derived class calls init() first, places its nodes, and then
 * passes itself to addToRunningScene(), which raises the finished tree above the scene. close()
 * takes it away again.
 */
#include "scenes/Overlay.h"

#include "app/GameState.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

using namespace ck;

namespace {

constexpr const char* kVeil = "RP_BG.png";
constexpr uint8_t kVeilOpacity = 150;

// Sets the depth on the node and everything beneath it at the time of the call; a node added later
// is not reached.
void lift(Node* node) {
    node->setGlobalZOrder(Overlay::kGlobalZ);
    for (Node* c : node->getChildren())
        lift(c);
}

} // namespace

bool Overlay::init() {
    if (!Layer::init()) return false;
    // One by one and swallowing: nothing below sees a touch while the overlay is up.
    auto touches = std::make_unique<TouchOneByOneListener>();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* t) {
        onFingerDown(t->id, convertToNodeSpace(t->getLocation()));
        // Claims the touch wherever it lands, even where the overlay has nothing to press.
        return true;
    };
    touches->onTouchEnded = [this](Touch* t) {
        onFingerUp(t->id, convertToNodeSpace(t->getLocation()), false);
    };
    touches->onTouchCancelled = [this](Touch* t) {
        onFingerUp(t->id, convertToNodeSpace(t->getLocation()), true);
    };
    addEventListener(std::move(touches));
    auto keys = std::make_unique<KeyListener>();
    keys->setSwallowKeys(true);
    keys->onKeyReleased = [this](KeyCode k) {
        if (k == KeyCode::Back) onBack();
    };
    addEventListener(std::move(keys));

    Sprite* veil = place(kVeil, 568, 320, "veil");
    // Replaces the even scale from place() with separate factors for width and height.
    veil->setScale(scaleX(), scaleY());
    veil->setOpacity(kVeilOpacity);
    return true;
}

bool Overlay::addToRunningScene(std::unique_ptr<Overlay> overlay, const std::string& name) {
    Scene* running = Director::instance().getRunningScene();
    if (!running) {
        logf(LogLevel::Warning, "OVERLAY", "[%s] no running scene to show it on", name.c_str());
        return false;
    }
    // The scene owns the overlay from here. On the failed path above it is destroyed on return, so
    // a caller must drop its raw pointer when this gives false.
    Node* added = running->addChild(std::move(overlay), kLocalZ, name);
    lift(added);
    return true;
}

Sprite* Overlay::place(const std::string& image, float x, float y, const std::string& name,
                       float scale) {
    auto sprite = Sprite::create(image);
    sprite->setPosition(designPoint(x, y));
    sprite->setScale(scale * baseScale());
    return addChild(std::move(sprite), 0, name);
}

bool Overlay::hits(const Node* node, Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}

void Overlay::close() {
    removeFromParent();
}
