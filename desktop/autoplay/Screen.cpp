/*
 * Looks through the running scene's node tree to tell where things show in world coordinates and
 * what a finger at a point would touch. Nothing is cached: each lookup by name or point starts
 * again from the Director's running scene, so a change of scene is seen at the next call.
 * touchPointFor joins the pieces: fingertip gives one candidate, the hand's middle is the other,
 * and objectUnder measures what lies under each.
 */
#include "desktop/autoplay/Screen.h"

#include "app/Layout.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "levels/LevelBase.h"
#include "levels/level_2.h"
#include "levels/level_3.h"

#include <cstring>
#include <vector>

namespace ck::autoplay::screen {
namespace {

// Where the fingertip of "hand_indigation.png" (150 × 170) lies from its middle, in image
// pixels (y up), a little inside the finger.
constexpr float kTipX = -43, kTipY = 60;

bool startsWith(const std::string& s, const char* prefix) {
    // compare stops at the end of the name, so a name shorter than the prefix gives false instead
    // of reading too far.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The chrome and the scenery a child does not pick up.
bool isScenery(const std::string& name) {
    return name.empty() || name == level_names::background || name == level_names::hintHand ||
           name == level_names::hintCircle || name == kBannerBandMarkerName ||
           name == level_3_names::shelf || startsWith(name, level_names::itemPanel) ||
           name == level_2_names::mixProbe || name == level_3_names::mixProbe;
}

} // namespace

Node* layer() {
    Scene* s = Director::instance().getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return s->getChildren().front();
}

Node* node(const std::string& name) {
    Scene* s = Director::instance().getRunningScene();
    if (!s) return nullptr;
    for (Node* child : s->getChildren())
        if (Node* hit = child->findByName(name)) return hit;
    return nullptr;
}

Vec2 worldPos(const Node* n) {
    // A node's position is in its parent's space; without a parent there is nothing to convert.
    if (!n->getParent()) return n->getPosition();
    return n->getParent()->convertToWorldSpace(n->getPosition());
}

bool worldPos(const std::string& name, Vec2& out) {
    Node* n = node(name);
    if (!n) return false;
    out = worldPos(n);
    return true;
}

Rect worldBox(const Node* n) {
    Size s = n->getContentSize();
    return n->nodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

bool shown(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool onScreen(Vec2 p) {
    return p.x > -60 && p.x < 1196 && p.y > -60 && p.y < 700;
}

bool visible(const std::string& name) {
    Node* n = node(name);
    // The test is on the node's position, not its box: a wide picture positioned off screen counts
    // as not visible even if an edge shows.
    return n && shown(n) && onScreen(worldPos(n));
}

Vec2 fingertip(Vec2 handCentre) {
    Node* hand = node(level_names::hintHand);
    // Without a hand node a scale of 0.7 is assumed, which puts the tip at (-30.1, 42) from the
    // middle.
    float sx = hand ? hand->getScaleX() : 0.7f, sy = hand ? hand->getScaleY() : 0.7f;
    return handCentre + Vec2(kTipX * sx, kTipY * sy);
}

float objectUnder(Vec2 p, std::string* name) {
    Node* root = layer();
    if (!root) return 0;
    float best = 0;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // Skipping here, before the children are pushed, drops the whole hidden subtree; the
        // scenery and clear nodes below are passed over alone and their children still count.
        if (!n->isVisible()) continue;
        for (Node* c : n->getChildren())
            stack.push_back(c);
        if (n == root || isScenery(n->getName()) || n->getOpacity() == level_marks::kClear)
            continue;
        const std::string* image = n->imageName();
        if (!image || image->empty()) continue;
        Rect box = worldBox(n);
        float area = box.size.width * box.size.height;
        if (area <= 0 || !box.containsPoint(p)) continue;
        // Areas of 0 or less were skipped above, so a best of 0 can only mean nothing was found
        // yet.
        if (best == 0 || area < best) {
            best = area;
            if (name) *name = n->getName();
        }
    }
    return best;
}

Vec2 touchPointFor(Vec2 handCentre, bool preferTip) {
    Vec2 tip = fingertip(handCentre);
    float tipArea = objectUnder(tip), centreArea = objectUnder(handCentre);
    // The point over the smaller object is the one the hand points at.
    bool tipWins = tipArea > 0 && (centreArea == 0 || tipArea <= centreArea);
    if (tipArea == 0 && centreArea == 0) tipWins = true;
    // Without preferTip the other point is given, so a second try can differ: tip over 900 and
    // middle over 2500 gives the tip, or the middle when flipped.
    if (!preferTip) tipWins = !tipWins;
    return tipWins ? tip : handCentre;
}

} // namespace ck::autoplay::screen
