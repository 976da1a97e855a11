/*
 * Sends touches at a menu lying over a layer with its own listener and checks which of the two
 * gets them. The fixture builds and starts the stage, so a test begins with a running scene;
 * queued touches have no effect until a frame is stepped. The item's callback raises activations
 * and the layer's listener fills layerLog. A touch the menu takes stays out of layerLog from
 * beginning to end, even if it finishes away from the item, while one it declines arrives there in
 * full.
 */
#include "EngineTestSupport.h"

#include "engine/core/EventListener.h"
#include "engine/ui/Menu.h"

namespace ck {
namespace {

using test::EngineTest;
using test::makeStage;

// A layer with an all-at-once listener (as the game's scenes have) and a menu above it holding
// one 40 × 20 item centred at (200, 100).
class MenuTest : public EngineTest {
protected:
    // The base SetUp has to come first, since its reset would make the director forget a scene
    // started before it.
    void SetUp() override {
        EngineTest::SetUp();
        stage = makeStage();
        auto listener = std::make_unique<TouchListener>();
        listener->onTouchesBegan = [this](const std::vector<Touch*>&) {
            layerLog.push_back("began");
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>&) {
            layerLog.push_back("moved");
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>&) {
            layerLog.push_back("ended");
        };
        stage.layer->addEventListener(std::move(listener));
        // The extra node puts the menu above the layer and gives the tests an ancestor they can
        // hide, move or scale without touching the menu itself.
        holder = stage.layer->addChild(Node::create(), 5);
        menu = holder->addChild(Menu::create());
        // The callback reads item, which is assigned only after the item has joined the menu. That
        // is in time, because it runs on a later touch.
        auto made = MenuItemImage::create("next.png", "next.png", [this](MenuItemImage* sender) {
            ++activations;
            EXPECT_EQ(sender, item);
        });
        // Images made in code give the item a known 40 × 20 size. Centred at (200, 100), it covers
        // x 180 to 220 and y 90 to 110, which the touch positions below rely on.
        made->setNormalImage(
            Sprite::createWithTexture(test::solidTexture(40, 20, {255, 255, 255, 255})));
        made->setSelectedImage(
            Sprite::createWithTexture(test::solidTexture(40, 20, {90, 90, 90, 255})));
        made->setPosition(200, 100);
        item = menu->addItem(std::move(made));
        run(stage);
        frames(1);
    }

public:
    // Plays a whole touch within one frame. The events are handled in the order they were queued,
    // so a move off the item and back is seen as such.
    void tap(Vec2 down, std::vector<Vec2> moves, Vec2 up) {
        director().queueTouchBegan(1, down);
        for (Vec2 m : moves)
            director().queueTouchMoved(1, m);
        director().queueTouchEnded(1, up);
        frames(1);
    }

    // Public because the BlockedCase lambdas reach into the fixture from outside the class.
    test::Stage stage;
    Node* holder = nullptr;
    Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
    int activations = 0;
    std::vector<std::string> layerLog;
};

TEST_F(MenuTest, ATapOnTheItemActivatesItOnTouchEndAndTheLayerBelowGetsNothing) {
    // Stepping a frame between press and release shows that the press alone activates nothing.
    director().queueTouchBegan(1, {200, 100});
    frames(1);
    EXPECT_EQ(activations, 0);
    director().queueTouchMoved(1, {205, 104});
    director().queueTouchEnded(1, {205, 104});
    frames(1);
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(layerLog.empty());
}

struct TapCase {
    const char* name;
    Vec2 down;
    std::vector<Vec2> moves;
    // Where the end event itself lies. It is judged on its own: "ended_off_without_a_move" has no
    // move before it and still expects no activation.
    Vec2 up;
    int activations;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuTaps : public MenuTest, public testing::WithParamInterface<TapCase> {};

TEST_P(MenuTaps, ActivatesOnlyForATouchThatEndsOverTheItem) {
    const TapCase& c = GetParam();
    tap(c.down, c.moves, c.up);
    EXPECT_EQ(activations, c.activations);
    EXPECT_TRUE(layerLog.empty()); // the menu took the touch either way
}

// The edges belong to the item: (180, 90) and (220, 110) are its exact corners and activate it,
// while x = 220.5 is half a unit too far. Leaving the item doesn't cancel the touch, since coming
// back before the end still activates it.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuTaps,
    testing::Values(
        TapCase{"still", {200, 100}, {}, {200, 100}, 1},
        TapCase{"on_the_edges", {180, 90}, {}, {220, 110}, 1},
        TapCase{"moved_within", {190, 95}, {{210, 105}}, {210, 105}, 1},
        TapCase{"moved_off", {200, 100}, {{300, 100}}, {300, 100}, 0},
        TapCase{"moved_off_and_back", {200, 100}, {{300, 100}, {201, 101}}, {201, 101}, 1},
        TapCase{"ended_off_without_a_move", {200, 100}, {}, {300, 300}, 0},
        TapCase{"moved_off_just_past_the_edge", {200, 100}, {{220.5f, 100}}, {220.5f, 100}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ATouchOutsideTheItemsReachesTheLayerBelow) {
    tap({500, 500}, {{510, 500}}, {510, 500});
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(layerLog, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(MenuTest, TheSelectedImageShowsWhilePressed) {
    // The normal image's visibility stands for the pressed state: hidden while the touch is over
    // the item, shown again when it slides off or ends.
    Node* normal = item->getNormalImage();
    director().queueTouchBegan(1, {200, 100});
    frames(1);
    EXPECT_FALSE(normal->isVisible());
    director().queueTouchMoved(1, {400, 100});
    frames(1);
    EXPECT_TRUE(normal->isVisible());
    director().queueTouchMoved(1, {200, 100});
    director().queueTouchEnded(1, {200, 100});
    frames(1);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(activations, 1);
}

// Each way of making the item untouchable: the menu takes nothing and the layer gets the touch.
struct BlockedCase {
    const char* name;
    // Run after SetUp, so the change is made to a menu that is already on screen.
    std::function<void(MenuTest&)> block;
};
void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockedMenu : public MenuTest, public testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedMenu, TakesNoTouch) {
    GetParam().block(*this);
    tap({200, 100}, {}, {200, 100});
    EXPECT_EQ(activations, 0);
    // The tap has no moves, so the layer sees only a beginning and an end.
    EXPECT_EQ(layerLog, (std::vector<std::string>{"began", "ended"}));
}

// In the last two cases the item itself is still visible and enabled, so the menu has to take its
// own visibility and that of its ancestors into account.
INSTANTIATE_TEST_SUITE_P(
    Menu, BlockedMenu,
    testing::Values(BlockedCase{"item_disabled", [](MenuTest& t) { t.item->setEnabled(false); }},
                    BlockedCase{"item_hidden", [](MenuTest& t) { t.item->setVisible(false); }},
                    BlockedCase{"menu_hidden", [](MenuTest& t) { t.menu->setVisible(false); }},
                    BlockedCase{"ancestor_hidden",
                                [](MenuTest& t) { t.holder->setVisible(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, AnItemDisabledWhilePressedDoesNotActivate) {
    director().queueTouchBegan(1, {200, 100});
    frames(1);
    // The press was already accepted, so whether the item is enabled has to be looked at again
    // when the touch ends.
    item->setEnabled(false);
    director().queueTouchEnded(1, {200, 100});
    frames(1);
    EXPECT_EQ(activations, 0);
}

TEST_F(MenuTest, AnItemRemovedWhilePressedIsLeftAlone) {
    director().queueTouchBegan(1, {200, 100});
    frames(1);
    // The menu took the touch for this item, so it must not reach for the freed node when the move
    // and the end arrive. The test doesn't use the item pointer after this either.
    item->removeFromParent();
    frames(1); // freed at the end of this frame
    director().queueTouchMoved(1, {300, 100});
    director().queueTouchEnded(1, {200, 100});
    frames(1);
    EXPECT_EQ(activations, 0);
}

TEST_F(MenuTest, ItemsOfAMovedOrScaledMenuAreHitWhereTheyAreDrawn) {
    holder->setPosition(100, 50);
    holder->setScale(2);
    // The item's centre is now at 100 + 2 · 200 = 500, 50 + 2 · 100 = 250; it is 80 × 40.
    tap({539, 269}, {}, {461, 231});
    // The scaled item spans x 460 to 540 and y 230 to 270, so the tap went down and up one unit
    // inside opposite corners.
    EXPECT_EQ(activations, 1);
    tap({200, 100}, {}, {200, 100});
    // The count stays at 1: the item's old place on screen, (200, 100), no longer hits it.
    EXPECT_EQ(activations, 1);
}

} // namespace
} // namespace ck
