/*
 * Opens a link through the platform and, when that fails, pops a picture up over the running scene
 * that removes itself when its animation ends.
 */
#include "bridge/LinkNotOpened.h"

#include "app/GameState.h"
#include "app/OverlayDepth.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Trace.h"

using namespace ck;

namespace {
constexpr double kPop = 0.25, kFade = 0.4;
} // namespace

// The event is written before the scene check, so a failure with no scene running is still traced.
void LinkNotOpened::show(const std::string& url) {
    Trace::instance().event("link_not_opened", {{"url", url}});
    Scene* running = Director::instance().getRunningScene();
    if (!running) return;
    // A second failure within the animation restarts it rather than stacking pictures.
    if (Node* old = running->getChildByName(kName)) old->removeFromParent();
    auto badge = Sprite::create(kPicture);
    badge->setPosition(designPoint(568, 360));
    badge->setScale(0);
    badge->setGlobalZOrder(overlay_depth::kGlobalZ);
    // `badge` is empty after the move; from here on the scene's child is reached through the
    // returned pointer.
    Sprite* shown = running->addChild(std::move(badge), overlay_depth::kLocalZ, kName);
    // The hold is what remains of the total: 2.5 - 0.25 - 0.4 = 1.85 seconds.
    shown->runAction(sequence(easeBounceInOut(scaleTo(kPop, baseScale())),
                              delay(kSeconds - kPop - kFade), fadeTo(kFade, 0),
                              call([shown] { shown->removeFromParent(); })));
}

bool LinkNotOpened::open(const std::string& url) {
    if (Platform::instance().openURL(url)) return true;
    show(url);
    return false;
}
