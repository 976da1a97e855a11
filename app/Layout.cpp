/*
 * Places the marker that fills the squeezed-out band and sets the vertical scale of two scenes as
 * one replaces the other.
 */
#include "app/Layout.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "engine/core/Sprite.h"
#include "engine/platform/SettingsStore.h"

using namespace ck;

Node* addBannerBandMarker(Node* layer) {
    auto marker = Sprite::create(asset::kBannerBand);
    marker->setAnchorPoint({0.5f, 1.0f});
    marker->setPosition(designPoint(568, 0));
    marker->setScale(baseScale());
    return layer->addChild(std::move(marker), 10000, kBannerBandMarkerName);
}

void applyBannerSqueeze(Scene* outgoing, Scene* incoming) {
    // Either scene may be null and is skipped; a ratio of 1 or more leaves the incoming scale
    // untouched.
    if (outgoing) outgoing->setScaleY(1.0f);
    float ratio = SettingsStore::instance().getFloat("AdScaleRatio");
    // A missing key reads 0; squeezing the scene to nothing would be no banner's doing.
    if (incoming && ratio > 0.0f && ratio < 1.0f) incoming->setScaleY(ratio);
}
