#pragma once
#include "engine/core/Action.h"
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/particles/ParticleSystem.h"
#include "levels/LevelMarks.h"

#include <functional>
#include <memory>
#include <string>

// --- Names other code finds the nodes every level has by (the autoplayer) -------------------
/// The chrome LevelBase builds around each level's own nodes.
namespace level_names {
inline constexpr const char* background = "background";
inline constexpr const char* hintHand = "hintHand";
inline constexpr const char* hintCircle = "hintCircle";
/// "itemPanel[0]" to "itemPanel[4]": this, then the index in brackets.
inline constexpr const char* itemPanel = "itemPanel";
inline constexpr const char* nextButton = "nextButton";
} // namespace level_names

class SettingPanel;

/// The skeleton every recipe scene is built on: the chrome around the play area (background,
/// item panel, hint hand and circle, celebration and completion bursts, next button, settings
/// panel, banner band marker), the touch lock, the idle hint and the end-of-level sequence.
/// Each level builds its own nodes between the shared ones and gives its own steps.
class LevelBase : public ck::Layer {
public:
    LevelBase();

    /// Sets the touch lock to false. Nothing else.
    void touch_true() { touchLock = false; }
    /// Stops all effects, plays "particle1.mp3" and restarts the celebration burst where it is.
    void partical_reset();

    /// The mixer sound may start again on the next mixer move.
    void sound_Off() { blenderFlag = false; }

    virtual void first_effect() = 0;
    virtual void hint_action() = 0;

    /// The hint the hand shows now, in layer points: a glide from `from` to `to` that carries
    /// something (`tap` false), or a touch at `to` (the hand points at it). `shown` is false
    /// before the first hint.
    struct ShownHint {
        ck::Vec2 from, to;
        bool tap = false;
        bool shown = false;
        /// Counts the hints shown, so a new showing of the same hint tells from the last.
        int serial = 0;
    };
    const ShownHint& shownHint() const { return m_shownHint; }
    /// `--strict-recipe`: the recipe's own hints and move-only mixing.
    bool strictRecipe() const { return m_strict; }
    /// A finger is on the screen.
    bool fingerDown() const { return m_fingerDown; }
    /// Something is in the child's hand (each level's `heldItem()` says what).
    bool holding() const { return m_held != 0; }
    /// The level is done (its end has begun): the idle watch stops guiding.
    bool finished() const { return m_finished; }

    /// Whether `node` can be picked: its opacity mark is exactly full.
    static bool isPickable(const ck::Node* node) { return level_marks::isPickable(node); }

    // Shared state; zero at creation like every field of a level.
    bool touchLock = false;
    /// The hand mixer's hum is playing (levels 2 and 3): it starts again only after 3.05 s.
    bool blenderFlag = false;
    ck::TouchListener* touchListener = nullptr;

    ck::Sprite* background = nullptr;
    ck::Sprite* itemPanel[5] = {};
    ck::Sprite* hintHand = nullptr;
    ck::Sprite* hintCircle = nullptr;
    ck::ParticleSystem* celebrationBurst = nullptr;
    ck::Sprite* nextButton = nullptr;
    ck::ParticleSystem* completionBurst = nullptr;
    SettingPanel* settingsPanel = nullptr;
    ck::Node* bannerBandMarker = nullptr;

protected:
    using SceneFactory = std::function<std::unique_ptr<ck::Scene>()>;

    /// The all-at-once touch listener, each handler given the first touch in layer space.
    void createTouchListener();
    virtual void onTouchBegan(ck::Vec2 p) = 0;
    virtual void onTouchMoved(ck::Vec2 p) = 0;
    virtual void onTouchEnded(ck::Vec2 p) = 0;

    // Shared chrome, in the order the levels create it.
    void addBackgroundAndItemPanel();
    void addHintHand(int z);
    void addHintCircle(ck::Vec2 designPosition);
    void addCelebrationBurst();
    void addSettingsPanel();
    void addNextButton();
    /// Level 1 at design point (568, 800); the others at raw (512, 800).
    void addCompletionBurst(bool levelOne);
    void addBanner();

    /// An interstitial opportunity 0.7 s from now (a sequence on the layer).
    void requestInterstitialSoon();
    /// The idle hint's common form: place the hand, then for ever show, jump to `start`,
    /// and glide to `target` over 1.0 s. All three in design points. `toCircle`: the glide
    /// carries something to the hint circle; unless the recipe is strict the circle shows and
    /// the glide ends inside it.
    void hintLoop(ck::Vec2 place, ck::Vec2 start, ck::Vec2 target, bool toCircle = false);
    /// The same glide in layer points.
    void glide(ck::Vec2 from, ck::Vec2 to, bool toCircle);
    /// The hand blinks where it is placed (design points), pointing at something to touch.
    void hintBlink(ck::Vec2 place);
    /// Unless the recipe is strict: the hand blinks beside `target` (layer points) and the
    /// circle shows over it.
    void hintTap(ck::Vec2 target);
    /// Stops and hides the hint hand (a pick); unless the recipe is strict, the circle too
    /// (a pick that needs it shows it again).
    void stopHintHand();
    /// Notes a hint a level shows in its own form (layer points).
    void noteHint(ck::Vec2 from, ck::Vec2 to, bool tap) {
        m_shownHint = {from, to, tap, true, m_shownHint.serial + 1};
        watchIdle();
    }
    /// Unless the recipe is strict: the hint (`hint_action`) comes back
    /// `guidance::kIdleHintSeconds` from now if the child makes no progress meanwhile. Called on
    /// every step change, every lifted finger and every hint shown.
    void watchIdle();
    /// Schedules a call under its method name; a pending call of that name is re-armed.
    void later(const char* key, double seconds, std::function<void()> fn) {
        scheduleOnce(std::move(fn), seconds, key);
    }
    /// Schedules `hint_action` after `seconds`.
    void hintAfter(double seconds) {
        later("hint_action", seconds, [this] { hint_action(); });
    }
    /// Steps 2 to 4 of every level's end: cheer and completion burst, next button after 1.4 s,
    /// interstitial after 0.7 s.
    void finishLevel();

    /// The next-button tap: true (and the fade into `next` started) when `p` hits the visible
    /// next button.
    bool tryNextButton(ck::Vec2 p, const SceneFactory& next);

    /// Moves a node far outside the screen, to a fresh random parking point.
    static void park(ck::Node* node);
    /// A raw point (9000 + a mod 1000, 9000 + b mod 1000) from two fresh random numbers.
    static ck::Vec2 parkingPoint();

    /// A sprite at a design point, uniform scale k · baseScale, named after the member.
    ck::Sprite* addSprite(const std::string& image, ck::Vec2 designPosition, int z,
                          const std::string& name, float scale = 1.0f);
    /// A particle system that exists but emits nothing until reset.
    ck::ParticleSystem* addStoppedParticles(const std::string& plist, ck::Vec2 designPosition,
                                            int z, const std::string& name);
    /// Plays the mixer's hum on a mixer move unless it played within the last 3.05 s.
    void blenderSound();
    /// Scale-to 0.5 s to 0.9, scale-to 0.5 s to 1, for ever (uniform).
    static ck::ActionPtr pulseForever();
    /// A button's press: scale-to 0.2 s to (0.9, 0.9) and back to (1, 1) of the axis factors.
    static ck::ActionPtr pressAnimation();
    /// A sprite placed in its parent's own space with raw numbers, named after the member.
    static ck::Sprite* addChildSprite(ck::Node* parent, const std::string& image,
                                      ck::Vec2 rawPosition, int z, const std::string& name,
                                      float rawScale = 1.0f);
    /// Whether a held item at finger point `p` has reached the hint circle: a box 20 units
    /// wide and high from the finger, to the right and up, touching the circle's box.
    bool reachesCircle(ck::Vec2 p) const;
    /// Whether `p` lies in the node's bounding box.
    static bool hits(const ck::Node* node, ck::Vec2 p) {
        return node->getBoundingBox().containsPoint(p);
    }

    /// Every change of the step goes through here. Each level names its steps in its own
    /// `Step` and wraps this; where a step's number is fixed the call names it, so a search
    /// for `goToStep(Step::Stir)` finds where Level 1's stirring begins. Level 3 names only its
    /// first three steps and then counts on (`level_3::nextStep`): the child may open the oven
    /// door before the big bowl's pour, and the count then runs ahead of the recipe's order.
    void goToStep(int step) {
        m_step = step;
        watchIdle();
    }
    /// The step as its number; each level reads it as its own `Step`.
    int stepNumber() const { return m_step; }

    /// What is in the child's hand, as the level's own `Held` (its `Nothing` is zero).
    template <class Held> Held held() const { return Held(m_held); }
    /// The hand is empty again (a drop, a pour, a release).
    void letGo() { m_held = 0; }
    template <class Held> void hold(Held h) { m_held = int(h); }

    /// The end of set-up in levels 2 to 5 (the level has gone to its first step): the touch
    /// lock, the opening (`first_effect`) 1.0 s from now, then the completion burst and the
    /// banner band marker.
    void finishSetUp();
    /// A pick: the pick sound, the hint hand stopped and hidden, `held` in hand, touches
    /// locked, and usually the hint circle shown over the drop target.
    template <class Held> void pick(Held held, bool showCircle = true) {
        pickSomething(int(held), showCircle);
    }

    /// The pour of a held item, in design points: move-to 0.3 s to `point`, rotate-to 0.5 s to
    /// `angle`, hold, rotate-to 0.5 s back to 0, move-to 0.3 s to `exit` off the screen.
    /// `beforeExit`, when given, runs between turning back and leaving.
    static ck::ActionPtr pour(ck::Vec2 point, float angle, double hold, ck::Vec2 exit,
                              ck::ActionPtr beforeExit = nullptr);
    /// A stream from a pour: it pulses for ever (x factor `xFactor` of scaleX, y 0.9 to 1 of
    /// scaleY) and, after 0.8 s, shows, runs its frames at 0.2 s each, stays 2.0 s and hides.
    static void runStream(ck::Sprite* stream, std::vector<std::string> frames,
                          float xFactor = 1.0f);
    /// The file names `pattern` gives for first to last ("milk_Drop_%d.png", 1, 4).
    static std::vector<std::string> frames(const char* pattern, int first, int last);
    /// A member's node name with its index: "batter[2]".
    static std::string indexed(const std::string& name, int i);

    static constexpr int kMixStep = level_marks::kMixStep;
    static void raiseOpacity(ck::Node* layer);
    static void lowerOpacity(ck::Node* layer);

private:
    void pickSomething(int held, bool showCircle);
    void idleCheck();
    /// `to`, or the circle's centre when `to` lies outside the circle at its smallest pulse.
    ck::Vec2 intoCircle(ck::Vec2 to) const;

    int m_held = 0;
    int m_step = 0;
    const bool m_strict;
    bool m_fingerDown = false;
    bool m_finished = false;
    ShownHint m_shownHint;
};

/// The on-screen position of a design point given as a point (tables of design points).
ck::Vec2 designPoint(ck::Vec2 p);
