#include "EngineTestSupport.h"

#include "engine/core/Action.h"
#include "engine/core/EventListener.h"

namespace ck {
namespace {

using test::EngineTest;
using test::LifecycleNode;
using test::makeStage;

// Counts what reaches a layer: touches (any kind) and its actions' frames.
struct Probe {
    int touches = 0, ticks = 0;
    // The callbacks capture this, so the probe must outlive the frames stepped on the layer. A
    // touch that begins adds two, one from each listener; its end adds one more, from the
    // all-at-once listener.
    void attach(Layer* layer) {
        auto l = std::make_unique<TouchListener>();
        l->onTouchesBegan = [this](const std::vector<Touch*>&) { ++touches; };
        l->onTouchesEnded = [this](const std::vector<Touch*>&) { ++touches; };
        layer->addEventListener(std::move(l));
        auto one = std::make_unique<TouchOneByOneListener>();
        // Returning false leaves the touch unclaimed, so the all-at-once listener on the same
        // layer counts it too.
        one->onTouchBegan = [this](Touch*) {
            ++touches;
            return false;
        };
        layer->addEventListener(std::move(one));
        // An instant call inside an endless repeat runs once per frame, which makes ticks a count
        // of the frames in which this layer's actions ran.
        layer->runAction(repeatForever(call([this] { ++ticks; })));
    }
};

TEST_F(EngineTest, ReplacementTakesEffectAtTheStartOfTheNextFrameAndCallsTheHook) {
    std::vector<std::pair<Scene*, Scene*>> hook;
    director().setReplaceHook([&](Scene* out, Scene* in) { hook.emplace_back(out, in); });
    auto first = makeStage("first");
    Scene* a = run(first);
    // Running a scene only queues it, even when no other scene is there to be replaced. The hook
    // waits for the swap as well.
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_TRUE(hook.empty());
    frames(1);
    EXPECT_EQ(director().getRunningScene(), a);
    EXPECT_EQ(hook, (std::vector<std::pair<Scene*, Scene*>>{{nullptr, a}}));

    auto second = makeStage("second");
    // Taken before the scene is moved into the director, to compare against later.
    Scene* b = second.scenePtr;
    Probe probeA, probeB;
    probeA.attach(first.layer);
    probeB.attach(second.layer);
    Scene* runningInCall = nullptr;
    // Asked for from inside a frame: the rest of that frame still belongs to the first scene.
    first.layer->scheduleOnce(
        [&] {
            director().replaceScene(std::move(second.scene));
            runningInCall = director().getRunningScene();
        },
        0, "go");
    frames(1);
    EXPECT_EQ(runningInCall, a);
    EXPECT_EQ(director().getRunningScene(), a);
    EXPECT_TRUE(director().hasPendingScene());
    EXPECT_EQ(hook.size(), 1u);
    // The next frame starts with the replacement, before input: the touch goes to the new scene.
    director().queueTouchBegan(1, {5, 5});
    frames(1);
    EXPECT_EQ(director().getRunningScene(), b);
    EXPECT_EQ(hook, (std::vector<std::pair<Scene*, Scene*>>{{nullptr, a}, {a, b}}));
    EXPECT_EQ(probeA.touches, 0);
    EXPECT_EQ(probeB.touches, 2); // one-by-one and all-at-once
    EXPECT_FALSE(director().isTransitionRunning());
}

TEST_F(EngineTest, AFadeHoldsTouchesRunsBothScenesAndThenFreesTheOutgoingOne) {
    std::vector<std::string> life;
    auto first = makeStage("first");
    first.layer->addChild(std::make_unique<LifecycleNode>("old", &life));
    Probe probeA, probeB;
    probeA.attach(first.layer);
    run(first);
    frames(1);
    // The frame that started the first scene has already ticked once. From zero, the count covers
    // the frames of the fade alone.
    probeA.ticks = 0;

    auto second = makeStage("second");
    probeB.attach(second.layer);
    std::vector<std::pair<Scene*, Scene*>> hook;
    director().setReplaceHook([&](Scene* out, Scene* in) { hook.emplace_back(out, in); });
    int oldTimerFrame = 0, fadeFrame = 0;
    // At 1/60 s a frame, 0.25 s is 15 frames. The callback stores the number of the fade frame it
    // runs in, hence the 15 expected below.
    first.layer->scheduleOnce([&] { oldTimerFrame = fadeFrame; }, 0.25, "during-fade");
    director().replaceSceneWithFade(std::move(second.scene), 0.5);
    // 30 frames of 1/60 s make 0.5 s; a touch begins and ends in each of them.
    for (int i = 1; i <= 30; ++i) {
        director().queueTouchBegan(1, {5, 5});
        director().queueTouchEnded(1, {5, 5});
        fadeFrame = i;
        frames(1);
        // The incoming scene becomes the running one, and the hook fires, in the first frame of
        // the fade rather than at its dark midpoint.
        if (i == 1) {
            EXPECT_EQ(hook,
                      (std::vector<std::pair<Scene*, Scene*>>{{first.scenePtr, second.scenePtr}}));
            EXPECT_EQ(director().getRunningScene(), second.scenePtr);
        }
        // Frame 30 completes the 0.5 s, so the transition is running after frames 1 to 29 and over
        // after the last.
        if (i < 30) {
            EXPECT_TRUE(director().isTransitionRunning()) << i;
        }
    }
    EXPECT_FALSE(director().isTransitionRunning());
    EXPECT_EQ(probeA.touches, 0);
    EXPECT_EQ(probeB.touches, 0);
    EXPECT_EQ(probeA.ticks, 30);
    EXPECT_EQ(probeB.ticks, 30);
    EXPECT_EQ(oldTimerFrame, 15); // the outgoing scene's timers keep running too
    // The exit and the destructor have both happened by the end of the fade's last frame. From
    // here on the first stage's raw pointers must not be used.
    EXPECT_EQ(life, (std::vector<std::string>{"old:enter", "old:exit", "old:dtor"}));

    director().queueTouchBegan(1, {5, 5});
    frames(1);
    EXPECT_EQ(probeA.touches, 0);
    EXPECT_EQ(probeA.ticks, 30);
    // Exactly two, for this one new touch: the touches queued during the fade were dropped, not
    // saved up for the new scene.
    EXPECT_EQ(probeB.touches, 2);
}

TEST_F(EngineTest, AFadeDrawsTheOldSceneDarkeningThenTheNewOneBrightening) {
    auto whiteStage = makeStage("white");
    whiteStage.layer
        ->addChild(Sprite::createWithTexture(test::solidTexture(1136, 640, {255, 255, 255, 255})))
        ->setPosition(568, 320);
    auto redStage = makeStage("red");
    redStage.layer
        ->addChild(Sprite::createWithTexture(test::solidTexture(1136, 640, {255, 0, 0, 255})))
        ->setPosition(568, 320);
    director().setDrawEveryFrame(true);
    run(whiteStage);
    // The white scene has to be running first, so that the fade has an outgoing scene to darken.
    frames(1);
    director().replaceSceneWithFade(std::move(redStage.scene), 0.5);
    std::vector<Color4B> centre;
    // One frame more than the 30 of the fade, so centre[30] is the first frame after it.
    for (int i = 0; i < 31; ++i) {
        frames(1);
        centre.push_back(director().framebuffer().texture().colorAt(568, 320));
    }
    // centre[k] is frame k + 1 of the fade, 1/60 s each; the halves are 15 frames long.
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(centre[k].g, centre[k].r) << k; // still the white scene
        if (k > 0) {
            EXPECT_LT(centre[k].r, centre[k - 1].r) << k;
        }
    }
    for (int k = 15; k < 29; ++k) {
        EXPECT_EQ(centre[k].g, 0) << k; // already the red scene
        EXPECT_GT(centre[k].r, centre[k - 1].r) << k;
    }
    // 8/60 s in, black covers 8/15 of white; 22/60 s in, 8/15 of red.
    EXPECT_NEAR(centre[7].r, 119, 3);
    // Both values come to 255 · 7/15 = 119: seven fifteenths of the first scene remain after 8
    // frames, and seven fifteenths of the second show after 22. The tolerance of 3 leaves room for
    // rounding in the blend.
    EXPECT_NEAR(centre[21].r, 119, 3);
    EXPECT_EQ(centre[29], (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(centre[30], (Color4B{255, 0, 0, 255}));
}

TEST_F(EngineTest, ResetForgetsTheReplaceHook) {
    int calls = 0;
    director().setReplaceHook([&](Scene*, Scene*) { ++calls; });
    // The fixture relies on this too. Hooks in these tests capture locals by reference, so the
    // reset in TearDown keeps them from being called in a later test.
    director().reset();
    auto stage = makeStage();
    run(stage);
    frames(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(EngineTest, AScenePendingWhenAnotherIsAskedForIsFreedAtTheEndOfTheFrame) {
    std::vector<std::string> life;
    auto first = makeStage("first");
    run(first);
    frames(1);
    auto dropped = makeStage("dropped");
    dropped.layer->addChild(std::make_unique<LifecycleNode>("dropped", &life));
    auto kept = makeStage("kept");
    first.layer->scheduleOnce(
        [&] {
            director().replaceScene(std::move(dropped.scene));
            director().replaceScene(std::move(kept.scene));
            EXPECT_TRUE(life.empty()); // not freed inside the call that replaced it
        },
        0, "go");
    frames(1);
    // There is no enter or exit entry, because the dropped scene never ran. The kept one is still
    // pending here and takes over in the next frame.
    EXPECT_EQ(life, (std::vector<std::string>{"dropped:dtor"}));
    frames(1);
    EXPECT_EQ(director().getRunningScene(), kept.scenePtr);
}

} // namespace
} // namespace ck

namespace ck {
namespace {

// Where steps draw in slices: a step's frame is finished by later calls, counted (and so shown)
// only once whole, and a screenshot's drawFrame is whole at once; the pixels are the same.
TEST_F(EngineTest, AFrameDrawnInSlicesIsCountedOnceWholeAndDrawFrameIsWholeAtOnce) {
    auto stage = makeStage("stage");
    stage.layer
        ->addChild(Sprite::createWithTexture(test::solidTexture(300, 200, {200, 120, 40, 255})))
        ->setPosition(568, 320);
    auto* mover = stage.layer->addChild(
        Sprite::createWithTexture(test::solidTexture(40, 40, {30, 90, 250, 160})));
    director().setDrawEveryFrame(true);
    run(stage);
    frames(1);
    const Texture& fb = director().framebuffer().texture();
    auto pixels = [&fb] {
        return std::vector<uint32_t>(fb.pixels(), fb.pixels() + size_t(fb.width()) * fb.height());
    };
    mover->setPosition(100.5, 200);
    director().drawFrame();
    const std::vector<uint32_t> whole = pixels();
    mover->setPosition(500, 300);
    director().drawFrame();

    director().setDrawsInSlices(true);
    director().setDrawDeadline(std::chrono::steady_clock::time_point::min()); // a band a call
    mover->setPosition(100.5, 200);
    const uint64_t drawn = director().drawnFrames();
    frames(1);
    ASSERT_TRUE(director().drawing());
    EXPECT_EQ(director().drawnFrames(), drawn) << "half a frame is not shown";
    int calls = 0;
    while (!director().continueDrawing(std::chrono::steady_clock::time_point::min()))
        ++calls;
    EXPECT_GT(calls, 0);
    EXPECT_EQ(director().drawnFrames(), drawn + 1);
    EXPECT_EQ(pixels(), whole);

    mover->setPosition(500, 300);
    director().drawFrame();
    EXPECT_FALSE(director().drawing()) << "drawFrame leaves no frame half drawn";
    mover->setPosition(100.5, 200);
    frames(1);
    EXPECT_TRUE(director().drawing());
    frames(1); // the next step finishes it first (and has nothing new to draw)
    EXPECT_EQ(director().drawnFrames(), drawn + 3);
    EXPECT_FALSE(director().drawing());
    director().setDrawsInSlices(false);
    director().setDrawDeadline(std::chrono::steady_clock::time_point::max());
    director().drawFrame();
    EXPECT_EQ(pixels(), whole);
}

} // namespace
} // namespace ck
