// Level 5: the dish and the bowl to the glass, toppings from the side panel, the photo.
#include "desktop/autoplay/LevelPlayer.h"
#include "desktop/autoplay/Moves.h"
#include "desktop/autoplay/Players.h"
#include "desktop/autoplay/Screen.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "levels/LevelBase.h"
#include "levels/level_5.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ck::autoplay {
using namespace screen;

namespace {

constexpr const char* kTag = "AUTOPLAY";

std::string panelItemName(int group, int item) {
    char name[48];
    std::snprintf(name, sizeof name, level_5_names::panelItem, group, item);
    return name;
}

/// The two indices of a panel item's name ("panelItems[g][j]"), read without sscanf: this
/// runs over every child of the layer each frame, a large share of a headless game.
bool panelItemIndices(std::string_view name, int& g, int& j) {
    static const std::string prefix = [] {
        std::string format = level_5_names::panelItem;
        return format.substr(0, format.find('%'));
    }();
    if (name.substr(0, prefix.size()) != prefix) return false;
    const char* at = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    auto number = [&](int& v, char closing) {
        auto [next, ec] = std::from_chars(at, end, v);
        if (ec != std::errc{} || next == end || *next != closing) return false;
        at = next + 1;
        return true;
    };
    if (!number(g, ']') || at == end || *at++ != '[' || !number(j, ']')) return false;
    return at == end;
}

/// The glass shows topping `j` on layer group `g` (both from 1).
bool glassShows(int g, int j) {
    char image[48];
    std::snprintf(image, sizeof image, level_5_names::glassToppingImage, g, j);
    char name[48];
    std::snprintf(name, sizeof name, level_5_names::glassLayer, g - 1);
    Node* glass = node(name);
    return glass && glass->imageName() && *glass->imageName() == image;
}

class Level5Player : public LevelPlayer {
    /// What the autoplayer decided for one glass layer of the dessert.
    struct ToppingPlan {
        int layer = 0;
        bool wantPage2 = false;
        int wanted = 1;
        int taps = 0;
        int lastChoice = 0;
        int retries = 0;
        double seenAt = 0;
        double lastTapAt = 0;
    };
    struct State {
        ToppingPlan plan;
        /// Since when the photo button rests where it is (-1: not on screen yet).
        double finalViewSince = -1;
        Vec2 photoButtonLast;
    };
    State m_state;

    void enter() override { m_state = State{}; }
    bool playFirst(Moves& m) override { return panel(m); }
    void playWithoutHint(Moves& m) override { carryToGlass(m); }

    /// Between hints (or entered part-way): a dish or bowl waiting on the table goes to the
    /// glass, where the circle shows.
    bool carryToGlass(Moves& m) {
        if (!m.quietForAWhile()) return false;
        Vec2 glass{520, 405};
        if (Node* circle = node(level_names::hintCircle); circle && shown(circle))
            glass = worldPos(circle);
        for (const char* name : {level_5_names::dish, level_5_names::bowl}) {
            Node* n = node(name);
            if (!n || !shown(n) || !LevelBase::isPickable(n)) continue;
            Vec2 at = worldPos(n);
            if (!onScreen(at)) continue;
            m.visit.lastRepeatAt = m.now;
            m.waitingFor = std::string("the ") + name + " to go into the glass";
            m.press(at, glass, 0.6, 18);
            m.acted(0.8);
            return true;
        }
        return false;
    }

    /// The final view's photo, or the toppings of the layer on show.
    bool panel(Moves& m) {
        // The final view: the photo button has come in and rests on screen.
        if (Node* photo = node(level_5_names::photoButton);
            photo && shown(photo) && onScreen(worldPos(photo))) {
            m.waitingFor = "the photo button to take";
            Vec2 p = worldPos(photo);
            if (m_state.finalViewSince < 0 || (p - m_state.photoButtonLast).length() > 0.5f) {
                m_state.finalViewSince = m.now;
                m_state.photoButtonLast = p;
                return true;
            }
            // Admire the dessert a moment before the picture.
            if (m.now - m_state.finalViewSince < 2.0) return true;
            m.shoot("level_5-final-view");
            m.finger.tap(p);
            m.acted(2.5);
            return true;
        }

        // The toppings on show, grown to full size.
        Node* root = layer();
        if (!root) return false;
        int layerShown = 0;
        std::vector<int> choices;
        for (Node* c : root->getChildren()) {
            int g = 0, j = 0;
            if (!panelItemIndices(c->getName(), g, j)) continue;
            if (!c->isVisible() || c->getScaleX() < 0.5f || !onScreen(worldPos(c))) continue;
            layerShown = g + 1;
            if (c->runningActionCount() == 0) choices.push_back(j + 1);
        }

        auto tapButton = [&](const char* name) {
            Vec2 p;
            if (!visible(name) || !worldPos(name, p)) return false;
            m.finger.tap(p);
            m.acted(1.5);
            return true;
        };
        ToppingPlan& plan = m_state.plan;
        bool planDone = plan.layer != 0 && plan.taps >= plan.wanted;

        if (layerShown == 0) {
            if (!planDone) return false;
            m.waitingFor = "the next glass layer";
            return tapButton(level_5_names::showButton) || tapButton(level_5_names::stepButton);
        }

        m.waitingFor = "a topping to take";
        if (plan.layer != layerShown) {
            plan = ToppingPlan{};
            plan.layer = layerShown;
            plan.seenAt = m.now;
            // Sometimes the second page, sometimes a change of mind.
            plan.wantPage2 = m.rng() % 3 == 0;
            plan.wanted = m.rng() % 4 == 0 ? 2 : 1;
            logf(LogLevel::Debug, kTag, "glass layer %d: %s, %d choice(s)", layerShown,
                 plan.wantPage2 ? "page 2" : "page 1", plan.wanted);
        }
        // Look at the panel a moment (it also unlocks a moment after it came in).
        if (m.now - plan.seenAt < 0.8 || choices.empty()) return true;

        int g = plan.layer;
        if (plan.lastChoice != 0 && !glassShows(g, plan.lastChoice)) {
            // The last tap did not take: the same topping again, after a short wait.
            if (m.now - plan.lastTapAt < 0.8) return true;
            bool there =
                std::find(choices.begin(), choices.end(), plan.lastChoice) != choices.end();
            if (there && ++plan.retries <= 6) {
                Vec2 p;
                if (worldPos(panelItemName(g - 1, plan.lastChoice - 1), p)) {
                    m.finger.tap(p);
                    plan.lastTapAt = m.now;
                    m.acted(0.9);
                    return true;
                }
            }
            --plan.taps;
            plan.lastChoice = 0;
        }

        bool page2Shown = std::any_of(choices.begin(), choices.end(), [](int j) { return j >= 5; });
        if (plan.wantPage2 && !page2Shown && plan.taps == 0) {
            m.waitingFor = "the second page of toppings";
            if (tapButton(level_5_names::pageButton)) {
                m.acted(1.0);
                return true;
            }
        }

        if (plan.taps < plan.wanted) {
            std::vector<int> pool;
            for (int j : choices)
                if (j != plan.lastChoice) pool.push_back(j);
            if (pool.empty()) pool = choices;
            int j = pool[m.rng() % pool.size()];
            Vec2 p;
            if (!worldPos(panelItemName(g - 1, j - 1), p)) return true;
            m.finger.tap(p);
            plan.lastChoice = j;
            plan.lastTapAt = m.now;
            plan.retries = 0;
            ++plan.taps;
            m.acted(0.9);
            return true;
        }

        if (g == 3) m.shoot("level_5-toppings");
        m.waitingFor = "the step button";
        if (!tapButton(level_5_names::showButton)) tapButton(level_5_names::stepButton);
        return true;
    }
};

} // namespace

std::unique_ptr<ScenePlayer> level5Player() {
    return std::make_unique<Level5Player>();
}

} // namespace ck::autoplay
