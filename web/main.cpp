#include "desktop/Options.h"
#include "engine/platform/Log.h"
#include "web/WebPage.h"
#include "web/WebRunner.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

ck::WebRunner* g_runner = nullptr;

void frame() {
    if (g_runner) g_runner->frame();
}

} // namespace

extern "C" {
void ck_web_keep_dyncall(); // web/library_page.js

EMSCRIPTEN_KEEPALIVE void ck_web_visibility(int hidden) {
    if (g_runner) g_runner->setHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void ck_web_back() {
    if (g_runner) g_runner->back();
}
}

// The page passes its URL's options as the command line ("?autoplay&seed=7" is
// "--autoplay --seed 7"; web/shell/game.js).
int main(int argc, char** argv) {
    ck_web_keep_dyncall();
    std::vector<std::string> args(argv + 1, argv + argc);
    ck::OptionsResult parsed = ck::parseOptions(args);
    if (!parsed.ok) {
        // A mistyped option in the address: said once, and the game plays without options.
        std::fprintf(stderr, "%s (playing without options)\n", parsed.error.c_str());
        parsed = ck::parseOptions({});
    }
    // Touches come as fingers, never dressed as the mouse; the page's keys stay the page's
    // unless the game is in front.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string why = std::string("cannot start SDL: ") + SDL_GetError();
        std::fprintf(stderr, "cupcake-kitchen: %s\n", why.c_str());
        ck::web::showProblem(why);
        return 1;
    }
    static ck::WebRunner runner;
    if (!runner.start(parsed.options)) return 1;
    g_runner = &runner;
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
