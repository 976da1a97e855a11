#include "scenes/SavedNotice.h"

#include "app/GameState.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Trace.h"
#include "scenes/Overlay.h"

using namespace ck;

namespace {
constexpr const char* kBadge = "share_saved.png";
constexpr double kPop = 0.25, kFade = 0.35;
} // namespace

void SavedNotice::show(const std::string& path) {
    Trace::instance().event("saved", {{"path", path}});
    Scene* running = Director::instance().getRunningScene();
    if (!running) return;
    // A second picture within the animation restarts it rather than stacking badges.
    if (Node* old = running->getChildByName(kName)) old->removeFromParent();
    auto badge = Sprite::create(kBadge);
    badge->setPosition(designPoint(568, 360));
    badge->setScale(0);
    badge->setGlobalZOrder(Overlay::kGlobalZ);
    Sprite* shown = running->addChild(std::move(badge), Overlay::kLocalZ, kName);
    shown->runAction(sequence(easeBounceInOut(scaleTo(kPop, baseScale())),
                              delay(kSeconds - kPop - kFade), fadeTo(kFade, 0),
                              call([shown] { shown->removeFromParent(); })));
}
