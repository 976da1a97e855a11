/*
 * Pins down where nodes lie, how children are ordered and when nodes enter, exit and are freed.
 * The geometry tests need no running scene, since a transform follows from the properties of a
 * node and its ancestors. The lifecycle tests hand a stage to the director, step frames and read
 * the log that LifecycleNode writes. Removing a node detaches it at once but frees it only at the
 * end of the frame, so those tests look at the log both inside the call and after it.
 */
#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>

namespace ck {
namespace {

using test::EngineTest;
using test::LifecycleNode;
using test::makeStage;

// --- Bounding boxes and hit tests ------------------------------------------------------------

struct BoxCase {
    const char* name;
    // The position is where the anchor point lands in the parent, and the anchor is a fraction of
    // the content size. For "centred" the box starts at 568 − 0.5 · 100 = 518 and 100 − 0.5 · 50 =
    // 75.
    Vec2 position, anchor;
    Size size;
    // Rotation is in degrees, clockwise when positive.
    float scaleX, scaleY, rotation;
    // Expected box in the parent's space: left, bottom, width and height. The size stays positive
    // when the node is mirrored.
    Rect box;
    bool exactEdges = true; // false: the box's edges are not representable exactly
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class BoundingBox : public testing::TestWithParam<BoxCase> {};

TEST_P(BoundingBox, IsTheTransformedContentInTheParentAndItsEdgesHit) {
    const BoxCase c = GetParam();
    Node node;
    node.setPosition(c.position);
    node.setAnchorPoint(c.anchor);
    node.setContentSize(c.size);
    node.setScale(c.scaleX, c.scaleY);
    node.setRotation(c.rotation);
    Rect b = node.getBoundingBox();
    EXPECT_NEAR(b.minX(), c.box.minX(), 1e-3);
    EXPECT_NEAR(b.minY(), c.box.minY(), 1e-3);
    EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
    EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);

    // Points exactly on the edges and corners hit; a little outside misses.
    const Rect& edges = c.exactEdges ? c.box : b;
    // In the exact cases the points come from the expected box, so a computed edge that falls
    // short by a single rounding step fails here, even though it passes the 1e-3 comparison above.
    // The 45° cases can't promise that and use the computed box's own edges. With a scale of zero
    // the nine points fall together, and that one point must still hit.
    const float x0 = edges.minX(), x1 = edges.maxX(), y0 = edges.minY(), y1 = edges.maxY();
    const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    for (Vec2 p : {Vec2(x0, y0), Vec2(x1, y1), Vec2(x0, y1), Vec2(x1, y0), Vec2(x0, my),
                   Vec2(x1, my), Vec2(mx, y0), Vec2(mx, y1), Vec2(mx, my)})
        EXPECT_TRUE(b.containsPoint(p)) << p.x << "," << p.y;
    // Well above float rounding: at coordinates of a few hundred units, neighbouring floats are
    // less than 0.0001 apart.
    const float e = 0.01f;
    for (Vec2 p : {Vec2(x0 - e, my), Vec2(x1 + e, my), Vec2(mx, y0 - e), Vec2(mx, y1 + e)})
        EXPECT_FALSE(b.containsPoint(p)) << p.x << "," << p.y;
}

// Some cases worked through. "mirrored_x_corner_anchor": x from 0 to 40 becomes −40 to 0, and
// adding 100 gives 60 to 100. "rotated_90_corner_anchor": a clockwise quarter turn maps (x, y) to
// (y, −x), so 100 × 50 covers x 0 to 50 and y −100 to 0. "rotated_450" is one full turn plus 90°,
// so width and height swap: 56.5 − 399 / 2 = −143 and 194.5 − 76 / 2 = 156.5. "rotated_45": half
// the diagonal of a square of 100 is 70.71.
INSTANTIATE_TEST_SUITE_P(
    Node, BoundingBox,
    testing::Values(
        BoxCase{"centred", {568, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {518, 75, 100, 50}},
        BoxCase{"corner_anchor", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, {10, 20, 100, 50}},
        BoxCase{"top_anchor", {568, 0}, {0.5f, 1}, {200, 40}, 1, 1, 0, {468, -40, 200, 40}},
        BoxCase{"scaled", {100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 0.5f, 0, {60, 95, 80, 10}},
        BoxCase{"scale_zero", {321, 123}, {0.5f, 0.5f}, {40, 20}, 0, 0, 0, {321, 123, 0, 0}},
        BoxCase{
            "scale_zero_corner_anchor", {321, 123}, {0, 0}, {40, 20}, 0, 0, 0, {321, 123, 0, 0}},
        BoxCase{
            "mirrored_x_centred", {100, 100}, {0.5f, 0.5f}, {40, 20}, -1, 1, 0, {80, 90, 40, 20}},
        BoxCase{
            "mirrored_x_corner_anchor", {100, 100}, {0, 0}, {40, 20}, -1, 1, 0, {60, 100, 40, 20}},
        BoxCase{"mirrored_both", {100, 100}, {0, 0}, {40, 20}, -2, -1, 0, {20, 80, 80, 20}},
        BoxCase{"rotated_90", {568, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 90, {543, 50, 50, 100}},
        BoxCase{
            "rotated_90_corner_anchor", {0, 0}, {0, 0}, {100, 50}, 1, 1, 90, {0, -100, 50, 100}},
        BoxCase{"rotated_minus_90_corner_anchor",
                {0, 0},
                {0, 0},
                {100, 50},
                1,
                1,
                -90,
                {-50, 0, 50, 100}},
        BoxCase{"rotated_180", {50, 50}, {0, 0}, {20, 10}, 1, 1, 180, {30, 40, 20, 10}},
        // Quarter turns must keep edges exact away from the origin too.
        BoxCase{"rotated_90_off_origin",
                {272, 12},
                {0.5f, 0.5f},
                {104, 122},
                1,
                1,
                90,
                {211, -40, 122, 104}},
        BoxCase{
            "rotated_360", {3, 17.5f}, {0.5f, 0.5f}, {250, 57}, 1, 1, 360, {-122, -11, 250, 57}},
        BoxCase{"rotated_450",
                {56.5f, 194.5f},
                {0.5f, 0.5f},
                {76, 399},
                1,
                1,
                450,
                {-143, 156.5f, 399, 76}},
        BoxCase{"rotated_45",
                {0, 0},
                {0.5f, 0.5f},
                {100, 100},
                1,
                1,
                45,
                {-70.71068f, -70.71068f, 141.42136f, 141.42136f},
                false},
        BoxCase{"rotated_45_scaled",
                {10, 10},
                {0.5f, 0.5f},
                {100, 100},
                0.5f,
                0.5f,
                45,
                {10 - 35.35534f, 10 - 35.35534f, 70.71068f, 70.71068f},
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// A node centred on its anchor has the same box at 90 and −90 degrees, so the direction of the
// turn is checked on a point.
TEST(Node, RotationIsClockwiseOnScreen) {
    Node node;
    node.setRotation(90);
    // With y up, a clockwise quarter turn takes +x to −y.
    Vec2 p = node.nodeToParentTransform().apply({10, 0});
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, -10, 1e-5);
}

TEST(Node, BoundingBoxIgnoresChildren) {
    Node node;
    node.setContentSize({10, 10});
    auto* child = node.addChild(Node::create());
    child->setContentSize({500, 500});
    // Far outside the parent's 10 × 10 on both sides, so a box that took in the child would come
    // out much larger.
    child->setPosition(-100, -100);
    EXPECT_EQ(node.getBoundingBox().size, Size(10, 10));
}

TEST(Node, BoxesThatOnlyTouchIntersect) {
    // Edges count as part of a box, as they do for containsPoint. The two misses leave a gap of
    // just 0.01.
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersectsRect(Rect(10, 0, 5, 5)));  // shared edge
    EXPECT_TRUE(a.intersectsRect(Rect(10, 10, 5, 5))); // shared corner
    EXPECT_TRUE(a.intersectsRect(Rect(3, 3, 1, 1)));   // inside
    EXPECT_FALSE(a.intersectsRect(Rect(10.01f, 0, 5, 5)));
    EXPECT_FALSE(a.intersectsRect(Rect(0, -5.01f, 5, 5)));
}

// --- Transforms ------------------------------------------------------------------------------

TEST(Node, WorldTransformGoesThroughEveryAncestor) {
    // The root on the stack owns the nodes below it, so mid and leaf are plain pointers that stay
    // valid until the test ends.
    Node root;
    root.setPosition(100, 100);
    root.setRotation(90);
    auto* mid = root.addChild(Node::create());
    mid->setPosition(10, 0);
    mid->setScale(2);
    auto* leaf = mid->addChild(Node::create());
    leaf->setContentSize({4, 2});
    leaf->setAnchorPoint({0.5f, 0.5f});
    leaf->setPosition(5, 0);
    // Leaf's anchor is at (5, 0) in mid → (20, 0) in root space → turned clockwise and moved.
    Vec2 anchorWorld = leaf->convertToWorldSpace({2, 1});
    // The point (2, 1) is the leaf's anchor, half of 4 × 2. The root's clockwise turn takes (20,
    // 0) to (0, −20), and its position then moves that to (100, 80).
    EXPECT_NEAR(anchorWorld.x, 100, 1e-4);
    EXPECT_NEAR(anchorWorld.y, 80, 1e-4);
    // Its content corner (0, 0) is one anchor offset away, doubled by mid's scale.
    Vec2 corner = leaf->convertToWorldSpace({0, 0});
    // From the anchor the corner lies at (−2, −1), doubled to (−4, −2). The clockwise turn maps
    // (x, y) to (y, −x), which gives (−2, 4).
    EXPECT_NEAR(corner.x, 100 - 2, 1e-4);
    EXPECT_NEAR(corner.y, 80 + 4, 1e-4);
}

TEST(Node, ConvertToNodeSpaceUndoesConvertToWorldSpace) {
    Node root;
    root.setPosition(568, 320);
    root.setAnchorPoint({0.5f, 0.5f});
    root.setContentSize({1136, 640});
    // Uneven scale above a rotated child shears the result. Negating the rotation and dividing by
    // the scale would not undo that; it takes a full matrix inverse. The scales used here are
    // non-zero, so an inverse exists.
    root.setScale(1, 0.9f);
    auto* a = root.addChild(Node::create());
    a->setPosition(30, -12);
    a->setRotation(33);
    a->setScale(1.5f, -0.75f);
    a->setAnchorPoint({0.25f, 0.8f});
    a->setContentSize({64, 48});
    auto* b = a->addChild(Node::create());
    b->setRotation(-117);
    b->setPosition(7, 9);
    for (Vec2 p : {Vec2(0, 0), Vec2(568, 320), Vec2(-40.5f, 1000), Vec2(1136, 640)}) {
        for (Node* n : {static_cast<Node*>(&root), a, b}) {
            // Going into node space first brings the result back to world space, where it can be
            // compared with p for all three nodes alike.
            Vec2 back = n->convertToWorldSpace(n->convertToNodeSpace(p));
            EXPECT_NEAR(back.x, p.x, 1e-3);
            EXPECT_NEAR(back.y, p.y, 1e-3);
        }
    }
    // The inverse of the parent transform also round-trips a point in the parent.
    Vec2 inParent(3, 4);
    Vec2 local = a->nodeToParentTransform().inverse().apply(inParent);
    Vec2 again = a->nodeToParentTransform().apply(local);
    EXPECT_NEAR(again.x, 3, 1e-4);
    EXPECT_NEAR(again.y, 4, 1e-4);
}

TEST(Node, ConvertToNodeSpaceOfALayerUndoesTheScenesSqueeze) {
    auto stage = makeStage();
    stage.scenePtr->setScaleY(0.9f);
    // The scene scales about its centre: layer point (568, 100) is drawn at y 320 − 220 · 0.9.
    Vec2 drawn = stage.layer->convertToWorldSpace({568, 100});
    // The point is 220 below the scene's centre line at y = 320, and 220 · 0.9 = 198, so it is
    // drawn at 320 − 198 = 122.
    EXPECT_NEAR(drawn.x, 568, 1e-4);
    EXPECT_NEAR(drawn.y, 122, 1e-4);
    Vec2 back = stage.layer->convertToNodeSpace({568, 122});
    EXPECT_NEAR(back.x, 568, 1e-4);
    EXPECT_NEAR(back.y, 100, 1e-4);
}

// --- Children --------------------------------------------------------------------------------

std::vector<std::string> childNames(const Node& n) {
    // Keeps the order of getChildren, which is what the ordering test compares.
    std::vector<std::string> out;
    for (const Node* c : n.getChildren())
        out.push_back(c->getName());
    return out;
}

TEST(Node, ChildrenAreOrderedByLocalZThenArrival) {
    Node parent;
    parent.addChild(Node::create(), 2, "z2");
    parent.addChild(Node::create(), 0, "z0 first");
    parent.addChild(Node::create(), -1, "z-1");
    Node* second = parent.addChild(Node::create(), 0, "z0 second");
    parent.addChild(Node::create(), 0, "z0 third");
    EXPECT_EQ(childNames(parent),
              (std::vector<std::string>{"z-1", "z0 first", "z0 second", "z0 third", "z2"}));
    second->setLocalZOrder(5);
    EXPECT_EQ(childNames(parent),
              (std::vector<std::string>{"z-1", "z0 first", "z0 third", "z2", "z0 second"}));
    // Back at z 0 the node returns to its place between "first" and "third". Its arrival dates
    // from addChild, and changing the z order doesn't renew it.
    second->setLocalZOrder(0);
    EXPECT_EQ(childNames(parent),
              (std::vector<std::string>{"z-1", "z0 first", "z0 second", "z0 third", "z2"}));
    EXPECT_EQ(parent.getChildByName("z2")->getLocalZOrder(), 2);
}

// --- Lifecycle -------------------------------------------------------------------------------

TEST_F(EngineTest, EnterRunsParentsFirstAndExitChildrenFirst) {
    // The nodes write to this log from their destructors, so it must outlive them. Replacing the
    // scene below frees them before the test ends.
    std::vector<std::string> life;
    auto stage = makeStage();
    auto* parent = stage.layer->addChild(std::make_unique<LifecycleNode>("parent", &life));
    parent->addChild(std::make_unique<LifecycleNode>("child", &life));
    EXPECT_TRUE(life.empty()); // nothing runs before the scene does
    run(stage);
    frames(1);
    EXPECT_EQ(life, (std::vector<std::string>{"parent:enter", "child:enter"}));
    EXPECT_TRUE(parent->isRunning());
    life.clear();
    // The parent is already running, so the new child enters inside addChild without waiting for a
    // frame.
    parent->addChild(std::make_unique<LifecycleNode>("late", &life));
    EXPECT_EQ(life, (std::vector<std::string>{"late:enter"}));
    life.clear();
    // An empty scene pushes out the old one. A single frame covers both its exit and its freeing:
    // three exits, then three destructors.
    director().replaceScene(Scene::create());
    frames(1);
    ASSERT_EQ(life.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(life.begin(), life.begin() + 3),
              (std::vector<std::string>{"child:exit", "late:exit", "parent:exit"}));
    // The order in which the nodes are destroyed is not part of the rule, so the names are sorted
    // before comparing.
    std::vector<std::string> freed(life.begin() + 3, life.end());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<std::string>{"child:dtor", "late:dtor", "parent:dtor"}));
}

TEST_F(EngineTest, ARemovedNodeStaysValidUntilTheEndOfTheFrame) {
    std::vector<std::string> life;
    auto stage = makeStage();
    auto* doomed = stage.layer->addChild(std::make_unique<LifecycleNode>("doomed", &life));
    doomed->setPosition(12, 34);
    std::vector<std::string> seenInCall;
    float xInCall = 0;
    stage.layer->scheduleOnce(
        [&] {
            doomed->removeFromParent();
            // A copy made inside the call, to show that the exit has been logged by then but the
            // destructor has not.
            seenInCall = life;
            xInCall = doomed->getPositionX(); // still a live object
            EXPECT_EQ(doomed->getParent(), nullptr);
            EXPECT_FALSE(doomed->isRunning());
        },
        0.1, "remove");
    run(stage);
    frames(5); // the call runs in frame 6
    // Drops the enter entry from the first frame, leaving only what the removal causes.
    life.clear();
    frames(1);
    EXPECT_EQ(seenInCall, (std::vector<std::string>{"doomed:exit"}));
    EXPECT_EQ(xInCall, 12);
    // The destructor follows within the same frame, once the callback is done. After this the
    // doomed pointer no longer refers to a live node.
    EXPECT_EQ(life, (std::vector<std::string>{"doomed:exit", "doomed:dtor"}));
    EXPECT_TRUE(stage.layer->getChildren().empty());
}

TEST_F(EngineTest, RemoveAllChildrenDetachesEveryChildAndFreesThemAtTheEndOfTheFrame) {
    std::vector<std::string> life;
    auto stage = makeStage();
    for (const char* n : {"a", "b", "c"})
        stage.layer->addChild(std::make_unique<LifecycleNode>(n, &life));
    run(stage);
    frames(1);
    life.clear();
    // With a delay of 0 the callback runs in the next frame stepped, so the removal happens in the
    // middle of a frame.
    stage.layer->scheduleOnce(
        [&] {
            stage.layer->removeAllChildren();
            EXPECT_EQ(life.size(), 3u); // three exits, no destructor yet
        },
        0, "clear");
    frames(1);
    // Only the number of destructors is checked, as the order among the three children is left
    // open.
    EXPECT_EQ(std::count_if(life.begin(), life.end(),
                            [](const std::string& s) { return s.ends_with(":dtor"); }),
              3);
    EXPECT_TRUE(stage.layer->getChildren().empty());
}

} // namespace
} // namespace ck
