#include "scenes/SavedNotice.h"

#include "app/GameState.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Trace.h"
#include "engine/render/Texture.h"
#include "scenes/Overlay.h"

#include <algorithm>

using namespace ck;

namespace {
constexpr const char* kBadge = "share_saved.png";
constexpr double kPop = 0.25, kFade = 0.35;
// The badge picture's photo window (tools/assetgen/pictures/gate.py, SAVED_WINDOW, tilted by
// SAVED_TILT round the picture's centre): its centre in the badge's own space, y up, its size
// and its tilt in the engine's clockwise degrees.
constexpr float kWindowX = 87.8f, kWindowY = 117.1f, kWindowW = 120, kWindowH = 68;
constexpr float kWindowTurn = -4.58f;

/// The saved picture itself in the badge's window; the window's own sky stays when the file
/// cannot be read.
void addPhoto(Sprite* badge, const std::string& path) {
    std::shared_ptr<Texture> picture = Texture::loadFileQuietly(path);
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    float fit = std::min(kWindowW / float(picture->width()), kWindowH / float(picture->height()));
    auto photo = Sprite::createWithTexture(std::move(picture), path);
    photo->setPosition(kWindowX, kWindowY);
    photo->setRotation(kWindowTurn);
    photo->setScale(fit);
    photo->setGlobalZOrder(Overlay::kGlobalZ);
    badge->addChild(std::move(photo), 1, SavedNotice::kPhotoName);
}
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
    addPhoto(badge.get(), path);
    Sprite* shown = running->addChild(std::move(badge), Overlay::kLocalZ, kName);
    // Opacity does not pass to children: the photo fades with the badge on its own.
    if (Node* photo = shown->getChildByName(kPhotoName))
        photo->runAction(sequence(delay(kSeconds - kFade), fadeTo(kFade, 0)));
    shown->runAction(sequence(easeBounceInOut(scaleTo(kPop, baseScale())),
                              delay(kSeconds - kPop - kFade), fadeTo(kFade, 0),
                              call([shown] { shown->removeFromParent(); })));
}
