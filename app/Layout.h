#pragma once
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

/// The name of the banner band marker in every scene that has one.
inline constexpr const char* kBannerBandMarkerName = "bannerBandMarker";

/// Adds the banner band marker ("Ad_Size.png", anchored at its top centre at (568, 0),
/// z 10000): outside the picture at full height, it shows in the band a banner squeeze opens.
ck::Node* addBannerBandMarker(ck::Node* layer);

/// The scene manager's replacement hook: the outgoing scene back to y scale 1, the incoming
/// one squeezed to the stored "AdScaleRatio" when it is below 1.
void applyBannerSqueeze(ck::Scene* outgoing, ck::Scene* incoming);
