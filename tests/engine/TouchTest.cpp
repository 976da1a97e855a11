/*
 * Follows input from window pixels to the handlers of nodes. The first tests check the conversion
 * to design points and that a touch on a sprite's drawn pixels lands inside its box, even when the
 * scene is squeezed. The others queue touches, keys and commands on the director, which delivers
 * them during the next frame, and compare what the listeners logged. Listeners are asked from the
 * topmost drawn node downwards, one-by-one listeners before all-at-once ones, and a listener that
 * swallows an event keeps it from those after it. Several tests change nodes or listeners while
 * events are on their way, so the lifetime of both matters here.
 */
#include "EngineTestSupport.h"

#include "engine/core/EventListener.h"

#include <algorithm>
#include <utility>

namespace ck {
namespace {

using test::EngineTest;
using test::makeStage;

// --- Window pixels to design points ----------------------------------------------------------

struct WindowCase {
    // Pixels count from the top-left corner with y going down; design points count from the
    // bottom-left of a 1136 × 640 space with y going up.
    Size window;
    Vec2 pixel, design;
};
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.window.width << "x" << c.window.height << " pixel " << c.pixel.x << "," << c.pixel.y;
}

// EngineTest supplies the director and WithParamInterface only the parameter. TestWithParam would
// bring in a second testing::Test base.
class WindowToDesign : public EngineTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(WindowToDesign, StretchesDesignSpaceOverTheWholeWindow) {
    const WindowCase c = GetParam();
    director().setFrameSize(c.window);
    Vec2 d = director().windowToDesign(c.pixel);
    EXPECT_NEAR(d.x, c.design.x, 1e-3);
    EXPECT_NEAR(d.y, c.design.y, 1e-3);
}

// Each axis is scaled by itself, with no bars to keep the shape: x · 1136 / width and 640 − y ·
// 640 / height. Pixel (250, 100) in a 1000 × 1000 window gives 250 · 1.136 = 284 and 640 − 64 =
// 576.
INSTANTIATE_TEST_SUITE_P(Director, WindowToDesign,
                         testing::Values(WindowCase{{1136, 640}, {0, 0}, {0, 640}},
                                         WindowCase{{1136, 640}, {1136, 640}, {1136, 0}},
                                         WindowCase{{1136, 640}, {568, 320}, {568, 320}},
                                         WindowCase{{1000, 1000}, {500, 500}, {568, 320}},
                                         WindowCase{{1000, 1000}, {0, 1000}, {0, 0}},
                                         WindowCase{{1000, 1000}, {250, 100}, {284, 576}},
                                         WindowCase{{2000, 900}, {1000, 450}, {568, 320}},
                                         WindowCase{{2000, 900}, {2000, 0}, {1136, 640}},
                                         WindowCase{{2000, 900}, {500, 675}, {284, 160}}));

// --- A touch on a node's drawn image hits the node, whatever the window and the squeeze ------

struct DrawnTouchCase {
    int windowW, windowH;
    float sceneScaleY;
};
void PrintTo(const DrawnTouchCase& c, std::ostream* os) {
    *os << c.windowW << "x" << c.windowH << " scene y scale " << c.sceneScaleY;
}

class TouchOnDrawnImage : public EngineTest, public testing::WithParamInterface<DrawnTouchCase> {};

TEST_P(TouchOnDrawnImage, ConvertsIntoTheLayerAtTheNodesPosition) {
    const DrawnTouchCase c = GetParam();
    // Touches are converted with the frame size while drawing uses the framebuffer size, so both
    // have to be set for the same window.
    director().setFrameSize(Size(float(c.windowW), float(c.windowH)));
    director().setFramebufferSize(c.windowW, c.windowH);
    // The game's banner squeeze: a hook sets the incoming scene's y scale.
    director().setReplaceHook([&](Scene*, Scene* in) { in->setScaleY(c.sceneScaleY); });

    auto stage = makeStage();
    Layer* layer = stage.layer;
    Sprite* sprite =
        layer->addChild(Sprite::createWithTexture(test::solidTexture(20, 10, {255, 0, 0, 255})));
    sprite->setPosition(568, 100);
    std::vector<Vec2> layerPoints;
    auto listener = std::make_unique<TouchListener>();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches) {
        // The conversion has to undo the scene's scale. At 0.9 the sprite at y 100 is drawn around
        // 320 − 220 · 0.9 = 122, and a touch there must come back as 100.
        layerPoints.push_back(layer->convertToNodeSpace(touches.front()->getLocation()));
    };
    layer->addEventListener(std::move(listener));
    run(stage);
    frames(1);
    // Makes sure that the hook really ran; without the squeeze the scaled cases would pass without
    // testing anything.
    ASSERT_FLOAT_EQ(stage.scenePtr->getScaleY(), c.sceneScaleY);

    // Where the sprite really is on screen: the red pixels of a drawn frame.
    director().drawFrame();
    const Texture& fb = director().framebuffer().texture();
    // The bounds start inside out, so if no red pixel is found x1 stays below x0 and the check
    // after the loops fails.
    int x0 = fb.width(), y0 = fb.height(), x1 = -1, y1 = -1;
    // Finds the smallest box around the red pixels. The threshold of 128 leaves out edge pixels
    // that are less than about half covered by the sprite.
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            if (fb.colorAt(x, y).r > 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, x0) << "the sprite was not drawn";
    // The framebuffer stops at 1920 × 1080; the window shows it stretched.
    const float toWindowX = float(c.windowW) / fb.width(),
                toWindowY = float(c.windowH) / fb.height();
    // A pixel covers the span from x to x + 1, so the right edge is x1 + 1. Columns 558 to 577
    // give (558 + 577 + 1) / 2 = 568.
    const Vec2 centre((x0 + x1 + 1) / 2.0f, (y0 + y1 + 1) / 2.0f);
    // The centre, and pixel centres just inside the drawn edges.
    const Vec2 inside[] = {centre, {x0 + 0.5f, y0 + 0.5f}, {x1 + 0.5f, y1 + 0.5f}};
    // Framebuffer pixels are first stretched to window pixels and then converted to design points,
    // the same path a real touch takes.
    for (Vec2 px : inside)
        director().queueTouchBegan(1,
                                   director().windowToDesign({px.x * toWindowX, px.y * toWindowY}));
    frames(1);
    // All three begins are delivered in the one frame, in the order queued, so index 0 is the
    // centre.
    ASSERT_EQ(layerPoints.size(), 3u);
    // The drawn edges are rounded to whole pixels, so the centre may be off by a fraction of a
    // point.
    EXPECT_NEAR(layerPoints[0].x, 568, 1.0);
    EXPECT_NEAR(layerPoints[0].y, 100, 1.0);
    for (Vec2 p : layerPoints)
        EXPECT_TRUE(sprite->getBoundingBox().containsPoint(p)) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(Director, TouchOnDrawnImage,
                         testing::Values(DrawnTouchCase{1136, 640, 1},
                                         DrawnTouchCase{1136, 640, 0.9f},
                                         DrawnTouchCase{1000, 1000, 1},
                                         DrawnTouchCase{1000, 1000, 0.9f},
                                         DrawnTouchCase{2000, 900, 0.9f}));

TEST_F(EngineTest, ASqueezedSceneMissesTouchesAtTheUnsqueezedPlace) {
    auto stage = makeStage();
    stage.scenePtr->setScaleY(0.9f);
    Sprite* sprite = stage.layer->addChild(
        Sprite::createWithTexture(test::solidTexture(20, 20, {255, 0, 0, 255})));
    sprite->setPosition(568, 20);
    // Drawn at y 320 − 300 · 0.9 = 50: the design point (568, 20) is below the drawn image.
    Vec2 atOldPlace = stage.layer->convertToNodeSpace({568, 20});
    // Undoing the scale takes y 50 back to 320 − 270 / 0.9 = 20, the sprite's own position. The
    // same sum takes y 20 to about −13.3, below the sprite's box of 10 to 30.
    Vec2 atDrawnPlace = stage.layer->convertToNodeSpace({568, 50});
    EXPECT_FALSE(sprite->getBoundingBox().containsPoint(atOldPlace));
    EXPECT_TRUE(sprite->getBoundingBox().containsPoint(atDrawnPlace));
}

// --- Dispatch order and swallowing -----------------------------------------------------------

// Records every touch event its listeners get as "<node>:<kind>".
class Recorder {
public:
    // claim is what the begin handler returns; only a listener that claims a touch gets its moves
    // and its end. swallow matters only together with a claim and keeps the touch from later
    // listeners. The node owns the listener, so the returned pointer is good only as long as the
    // node keeps it. The handlers hold a pointer to this recorder, which must outlive any delivery
    // to them.
    TouchOneByOneListener* oneByOne(Node* n, bool claim, bool swallow) {
        auto l = std::make_unique<TouchOneByOneListener>();
        std::string name = n->getName();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*) { log.push_back(name + ":ended"); };
        return n->addEventListener(std::move(l));
    }
    // Logs one entry per call, however many touches the call carries. The node's name is copied at
    // registration, so it has to be set before.
    TouchListener* allAtOnce(Node* n) {
        auto l = std::make_unique<TouchListener>();
        std::string name = n->getName();
        l->onTouchesBegan = [this, name](const std::vector<Touch*>&) {
            log.push_back(name + ":all-began");
        };
        l->onTouchesMoved = [this, name](const std::vector<Touch*>&) {
            log.push_back(name + ":all-moved");
        };
        l->onTouchesEnded = [this, name](const std::vector<Touch*>&) {
            log.push_back(name + ":all-ended");
        };
        return n->addEventListener(std::move(l));
    }
    // Empties the log as it hands it over, so the next take shows only newer events.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

TEST_F(EngineTest, NodesDrawnOnTopGetTheTouchFirstAndOneByOneBeforeAllAtOnce) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->setName("layer");
    Node* a = layer->addChild(Node::create(), 0, "a");
    Node* a1 = a->addChild(Node::create(), 0, "a1");
    Node* b = layer->addChild(Node::create(), 1, "b");
    Node* c = layer->addChild(Node::create(), -1, "c");
    c->setGlobalZOrder(5); // drawn after everything else although it is first in the tree
    Node* d = layer->addChild(Node::create(), 1, "d");
    Recorder rec;
    // The all-at-once listeners are registered first and still have to come last, which shows that
    // the order of registration does not decide between the two kinds.
    for (Node* n : {static_cast<Node*>(layer), a, a1, b, c, d})
        rec.allAtOnce(n);
    // Nobody claims or swallows, so the touch travels on through all the nodes and the log shows
    // the full order.
    for (Node* n : {static_cast<Node*>(layer), a, a1, b, c, d})
        rec.oneByOne(n, false, false);
    run(stage);
    director().queueTouchBegan(1, {10, 10});
    frames(1);
    // The global z of 5 puts c on top despite its local z of −1. b and d share z 1, and d was
    // added later, so it is drawn over b. A child is drawn over its parent, so a1 comes before a,
    // and the layer under them all comes last.
    EXPECT_EQ(rec.take(),
              (std::vector<std::string>{"c:began", "d:began", "b:began", "a1:began", "a:began",
                                        "layer:began", "c:all-began", "d:all-began", "b:all-began",
                                        "a1:all-began", "a:all-began", "layer:all-began"}));
}

TEST_F(EngineTest, ASwallowedTouchReachesNoListenerAfterTheOneThatTookIt) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->setName("layer");
    Node* below = layer->addChild(Node::create(), 0, "below");
    Node* taker = layer->addChild(Node::create(), 1, "taker");
    Node* above = layer->addChild(Node::create(), 2, "above");
    Recorder rec;
    // A swallowed touch is kept from all-at-once listeners as well, so this one must log nothing.
    rec.allAtOnce(layer);
    rec.oneByOne(below, true, true);
    rec.oneByOne(taker, true, true);
    rec.oneByOne(above, true, false); // takes it too, but lets it go on
    run(stage);
    director().queueTouchBegan(1, {1, 1});
    director().queueTouchMoved(1, {2, 2});
    director().queueTouchEnded(1, {3, 3});
    frames(1);
    // Moves and the end go to the two listeners that claimed the begin, in the same order. The
    // node below never saw the begin, so it gets none of the rest, although it would have claimed
    // the touch.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"above:began", "taker:began", "above:moved",
                                                    "taker:moved", "above:ended", "taker:ended"}));
}

TEST_F(EngineTest, DisabledListenersAndListenersOutsideTheRunningSceneGetNothing) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->setName("layer");
    Node* detached = layer->addChild(Node::create(), 0, "detached");
    Recorder rec;
    TouchListener* all = rec.allAtOnce(layer);
    TouchOneByOneListener* one = rec.oneByOne(layer, true, false);
    rec.allAtOnce(detached);
    run(stage);
    frames(1);
    // Its listener stays enabled, so what silences it is being outside the running scene.
    detached->removeFromParent();
    all->setEnabled(false);
    one->setEnabled(false);
    director().queueTouchBegan(1, {1, 1});
    director().queueTouchEnded(1, {1, 1});
    frames(1);
    EXPECT_TRUE(rec.take().empty());
    // Only the all-at-once listener is switched on again. The one-by-one listener and the detached
    // node must stay silent, so a single entry is expected.
    all->setEnabled(true);
    director().queueTouchBegan(1, {1, 1});
    frames(1);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"layer:all-began"}));
}

// A listener that took a touch may be removed before the touch ends: its node is freed at the
// end of that frame, and the rest of the touch must not reach it.
TEST_F(EngineTest, ATouchTakenByARemovedNodeIsNotDeliveredAfterTheNodeIsGone) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->setName("layer");
    Node* panel = layer->addChild(Node::create(), 1, "panel");
    Recorder rec;
    rec.oneByOne(panel, true, true);
    run(stage);
    director().queueTouchBegan(1, {1, 1});
    // Delivers the begin, so the panel has already claimed touch 1 when it is removed.
    frames(1);
    panel->removeFromParent();
    frames(1); // the panel is freed at the end of this frame
    director().queueTouchMoved(1, {2, 2});
    director().queueTouchEnded(1, {2, 2});
    frames(1);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"panel:began"}));
}

TEST_F(EngineTest, AHandlerMayAddListenersToItsOwnNodeWhichGetTheNextTouch) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    int added = 0, reachedAdded = 0;
    auto first = std::make_unique<TouchListener>();
    first->onTouchesBegan = [&](const std::vector<Touch*>&) {
        // Adding listeners while the node's own are being called would upset a dispatch that walks
        // the live list. The added < 16 condition stops the second touch from adding more, which
        // keeps the expected count at exactly 16.
        for (int i = 0; i < 16 && added < 16; ++i, ++added) {
            auto more = std::make_unique<TouchListener>();
            more->onTouchesBegan = [&](const std::vector<Touch*>&) { ++reachedAdded; };
            layer->addEventListener(std::move(more));
        }
    };
    layer->addEventListener(std::move(first));
    auto key = std::make_unique<KeyListener>();
    // Does the same from inside a key event. Nothing is asserted about the new listener; the frame
    // only has to get through the change.
    key->onKeyReleased = [&](KeyCode) {
        auto more = std::make_unique<KeyListener>();
        layer->addEventListener(std::move(more));
    };
    layer->addEventListener(std::move(key));
    run(stage);
    director().queueTouchBegan(1, {1, 1});
    director().queueKeyReleased(KeyCode::Back);
    frames(1);
    // The new listeners must not get the touch during which they were added.
    EXPECT_EQ(reachedAdded, 0);
    director().queueTouchBegan(2, {1, 1});
    frames(1);
    // The second touch reaches each of the sixteen once.
    EXPECT_EQ(reachedAdded, 16);
}

TEST_F(EngineTest, TheKeyListenerGetsTheBackKeyUnlessDisabled) {
    auto stage = makeStage();
    std::vector<KeyCode> keys;
    auto l = std::make_unique<KeyListener>();
    l->onKeyReleased = [&](KeyCode k) { keys.push_back(k); };
    KeyListener* key = stage.layer->addEventListener(std::move(l));
    run(stage);
    director().queueKeyReleased(KeyCode::Back);
    frames(1);
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back}));
    key->setEnabled(false);
    director().queueKeyReleased(KeyCode::Back);
    frames(1);
    // The count stays at the one key from before, since a disabled listener gets nothing.
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(EngineTest, ASwallowingKeyListenerOnTopKeepsTheKeyFromThoseBelow) {
    auto stage = makeStage();
    std::vector<std::string> got;
    auto below = std::make_unique<KeyListener>();
    below->onKeyReleased = [&](KeyCode) { got.push_back("below"); };
    stage.layer->addEventListener(std::move(below));
    // The higher z order draws this layer over the stage's own, so its listener is asked first
    // although the other was registered before it.
    Node* overlay = stage.scenePtr->addChild(std::make_unique<Layer>(), 10);
    auto top = std::make_unique<KeyListener>();
    top->setSwallowKeys(true);
    top->onKeyReleased = [&](KeyCode) { got.push_back("top"); };
    KeyListener* topKeys = overlay->addEventListener(std::move(top));
    run(stage);
    director().queueKeyReleased(KeyCode::Back);
    frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"top"}));
    // Disabled, it swallows nothing.
    topKeys->setEnabled(false);
    director().queueKeyReleased(KeyCode::Back);
    frames(1);
    // The list is not cleared between the two keys, so the second key added only the entry of the
    // lower listener.
    EXPECT_EQ(got, (std::vector<std::string>{"top", "below"}));
}

TEST_F(EngineTest, InputCommandsAndTouchesOfOneFrameArriveInTheOrderQueued) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->setName("layer");
    Recorder rec;
    rec.allAtOnce(layer);
    run(stage);
    director().queueTouchBegan(1, {1, 1});
    // Commands share one queue with the touches. If they were run before or after all the touches,
    // this entry would leave its place between the begin and the first move.
    director().queueCommand([&] { rec.log.push_back("command"); });
    director().queueTouchMoved(1, {2, 2});
    director().queueTouchMoved(1, {3, 3});
    director().queueTouchEnded(1, {3, 3});
    frames(1);
    // The two moves stay two events; merging them into the latest position would lose an entry.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"layer:all-began", "command", "layer:all-moved",
                                                    "layer:all-moved", "layer:all-ended"}));
}

TEST_F(EngineTest, ANodeRemovedInsideATouchHandlerLivesUntilTheEndOfTheFrame) {
    std::vector<std::string> life;
    auto stage = makeStage();
    auto* doomed = stage.layer->addChild(std::make_unique<test::LifecycleNode>("doomed", &life));
    doomed->setTag(7);
    int tagAfterRemoval = 0;
    size_t logAtEndOfHandler = 0;
    auto l = std::make_unique<TouchListener>();
    l->onTouchesBegan = [&](const std::vector<Touch*>&) {
        doomed->removeFromParent();
        // Reads the node after its removal. If removeFromParent freed it at once, this would be a
        // read of freed memory, and game handlers that still use a node they have just removed
        // would break in the same way.
        tagAfterRemoval = doomed->getTag();
        // Notes how far the node's life had come while the handler was still running, to tell
        // removal apart from destruction.
        logAtEndOfHandler = life.size();
    };
    stage.layer->addEventListener(std::move(l));
    run(stage);
    frames(1);
    director().queueTouchBegan(1, {1, 1});
    frames(1);
    EXPECT_EQ(tagAfterRemoval, 7);
    EXPECT_EQ(logAtEndOfHandler, 2u); // enter and exit, not yet freed
    // The same frame that delivered the touch has freed the node by the time it ends.
    EXPECT_EQ(life.back(), "doomed:dtor");
}

} // namespace
} // namespace ck
