#include "scenes/Game_Over_Scean.h"

#include "app/Layout.h"
#include "app/SceneFactory.h"

std::unique_ptr<ck::Scene> Game_Over_Scean::createScene() {
    return makeScene<Game_Over_Scean>("Game_Over_Scean");
}

bool Game_Over_Scean::init() {
    addBannerBandMarker(this);
    return true;
}
