// The desktop game with the demo scene registered (`--start-scene demo`): the replays that
// prove the runners without the game's own scenes (tests/replays/demo_tour.txt) run on it.
#include "desktop/DesktopMain.h"
#include "support/DemoScene.h"

int main(int argc, char** argv) {
    ck::registerDemoScene();
    return ck::desktopMain(argc, argv);
}
