/*
 * Implements the scene-graph node: transforms, child ownership, actions, keyed timers and
 * snapshots. Ownership sits in one child list, while a parallel list of plain pointers is sorted
 * lazily when children are read. Entering and leaving a running tree flips a running flag down the
 * subtree, and actions and timers advance only while it is set. Callbacks may change the node that
 * is calling them, so the stepping code works on copies or looks entries up again. Removed nodes
 * pass to the director instead of being destroyed on the spot.
 */
#include "engine/core/Node.h"

#include "engine/core/Action.h"
#include "engine/core/Check.h"
#include "engine/core/Director.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numbers>

namespace ck {
namespace {
uint64_t g_arrivalCounter = 0;
uint64_t g_timerCounter = 0;
// Timers and actions compare accumulated float time with their delay; this keeps a 0.7 s
// delay at 1/60 s steps from slipping a frame through rounding.
constexpr double kTimeEpsilon = 1e-9;

// Work armed during input or the main-thread queue counts the current frame's time; work armed
// while actions and timers are being stepped starts counting with the next frame.
uint64_t armingFrame() {
    // Steppers skip work whose stamp is not below the current frame. In frame 7, work armed from
    // input is stamped 6 and steps at once; work armed during the update is stamped 7 and waits
    // for frame 8.
    Director& d = Director::instance();
    return d.inUpdatePhase() ? d.frameIndex() : d.frameIndex() - 1;
}
} // namespace

Node::Node() : m_arrival(++g_arrivalCounter) {}

Node::~Node() {
    for (auto& ra : m_actions)
        ra.token->stopped = true;
    m_actions.clear();
}

AffineTransform Node::nodeToParentTransform() const {
    AffineTransform t = AffineTransform::translation(m_position.x, m_position.y);
    // Double pi: with the float one a quarter turn leaves a sine residue that moves box edges
    // off exact values, so points on an edge could miss.
    if (m_rotation != 0)
        t = t * AffineTransform::rotation(-double(m_rotation) * std::numbers::pi / 180.0);
    t = t * AffineTransform::scaling(m_scaleX, m_scaleY);
    // The rightmost factor applies first. With size 100 × 50, anchor (0.5, 0.5), scale 2, no
    // rotation and position (200, 100), content point (0, 0) goes to (-50, -25), then (-100, -50),
    // then (100, 50).
    return t * AffineTransform::translation(-double(m_anchor.x) * m_contentSize.width,
                                            -double(m_anchor.y) * m_contentSize.height);
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect(
        Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

void Node::setLocalZOrder(int z) {
    m_localZ = z;
    // Only marks the order stale; the parent sorts again at its next getChildren call.
    if (m_parent) m_parent->m_sortDirty = true;
}

void Node::addChildNode(std::unique_ptr<Node> child, int z, const std::string& name) {
    if (!child) return;
    if (!CK_CHECK(!child->m_parent, "NODE", "a node added to a second parent was not added")) {
        // Its first parent still owns it: letting go of this second owner is the safe choice.
        (void)child.release();
        return;
    }
    Node* raw = child.get();
    raw->m_parent = this;
    raw->m_localZ = z;
    // A fresh number on every add puts a re-added child after its siblings of equal z.
    raw->m_arrival = ++g_arrivalCounter;
    if (!name.empty()) raw->m_name = name;
    m_owned.push_back(std::move(child));
    m_sorted.push_back(raw);
    m_sortDirty = true;
    // Comes last so that an onEnter override already finds the parent link and its place among the
    // siblings.
    if (m_running) raw->onEnter();
}

void Node::removeFromParent() {
    Node* parent = m_parent;
    if (!parent) return;
    auto it = std::find_if(parent->m_owned.begin(), parent->m_owned.end(),
                           [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
    if (it == parent->m_owned.end()) return;
    // Ownership must leave the slot before the erase, or erasing it would destroy this node in the
    // middle of its own method.
    std::unique_ptr<Node> self = std::move(*it);
    parent->m_owned.erase(it);
    parent->m_sorted.erase(std::remove(parent->m_sorted.begin(), parent->m_sorted.end(), this),
                           parent->m_sorted.end());
    m_parent = nullptr;
    // The parent link is already cleared, so an onExit override sees a detached node.
    if (m_running) onExit();
    Director::instance().releaseLater(std::move(self));
}

void Node::removeAllChildren() {
    // Testing for empty on each pass, not counting, copes with an onExit that removes further
    // siblings.
    while (!m_owned.empty())
        m_owned.back()->removeFromParent();
}

void Node::sortChildren() const {
    if (!m_sortDirty) return;
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const Node* a, const Node* b) {
        if (a->m_localZ != b->m_localZ) return a->m_localZ < b->m_localZ;
        return a->m_arrival < b->m_arrival;
    });
    m_sortDirty = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return m_sorted;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->m_name == name) return c;
    return nullptr;
}

Node* Node::findByName(const std::string& name) {
    if (m_name == name) return this;
    for (Node* c : getChildren())
        if (Node* f = c->findByName(name)) return f;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->m_parent)
        n = n->m_parent;
    // The climb ends at the topmost node; a detached subtree whose top is not a Scene gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) return nullptr;
    RunningAction ra{std::shared_ptr<Action>(std::move(action)), std::make_shared<ActionToken>(),
                     armingFrame()};
    // The token has its own heap allocation, so this plain pointer survives m_actions reallocating
    // or its entries being copied.
    ra.action->start(this, ra.token.get());
    m_actions.push_back(ra);
    return ra.action.get();
}

void Node::stopAllActions() {
    // Emptying the member first lets a stop call start or stop actions here without disturbing the
    // loop.
    auto actions = std::move(m_actions);
    m_actions.clear();
    for (auto& ra : actions) {
        ra.token->stopped = true;
        ra.action->stop();
    }
}

void Node::stopAction(Action* action) {
    auto it = std::find_if(m_actions.begin(), m_actions.end(),
                           [action](const RunningAction& ra) { return ra.action.get() == action; });
    if (it == m_actions.end()) return;
    // This copy shares ownership and keeps the action alive through stop after its entry is
    // erased.
    RunningAction ra = *it;
    m_actions.erase(it);
    ra.token->stopped = true;
    ra.action->stop();
}

int Node::runningActionCount() const {
    return int(m_actions.size());
}

void Node::stepActions(double dt) {
    if (!m_running || m_actions.empty()) return;
    // Work on a copy: a call inside an action may start or stop actions on this node.
    auto current = m_actions;
    uint64_t frame = Director::instance().frameIndex();
    for (auto& ra : current) {
        // The copied entries share their tokens with the originals, so an action stopped by an
        // earlier one in this loop is skipped.
        if (ra.token->stopped || ra.startFrame >= frame) continue;
        double left = ra.action->step(dt);
        if (ra.token->stopped) continue;
        // A result of zero or more means the action has finished; a negative one keeps it running.
        // The entry is searched for again because the step may have changed m_actions. Finishing
        // this way marks the token but does not call stop.
        if (left >= 0) {
            auto it = std::find_if(m_actions.begin(), m_actions.end(),
                                   [&](const RunningAction& x) { return x.action == ra.action; });
            if (it != m_actions.end()) m_actions.erase(it);
            ra.token->stopped = true;
        }
    }
}

void Node::scheduleOnce(std::function<void()> fn, double delay, const std::string& key) {
    for (auto& t : m_timers) {
        if (t.key == key) {
            t.fn = std::move(fn);
            t.remaining = delay;
            // The new number also invalidates a due record that stepTimers may already hold for
            // the old request.
            t.order = ++g_timerCounter;
            t.armedFrame = armingFrame();
            return;
        }
    }
    m_timers.push_back({key, std::move(fn), delay, ++g_timerCounter, armingFrame()});
}

void Node::unschedule(const std::string& key) {
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [&](const Timer& t) { return t.key == key; }),
                   m_timers.end());
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.key == key; });
}

void Node::unscheduleAll() {
    m_timers.clear();
}

void Node::stepTimers(double dt) {
    if (!m_running || m_timers.empty()) return;
    // Holds the key and order, not a pointer or iterator, because callbacks can reallocate or
    // shrink m_timers.
    struct Due {
        double overshoot;
        uint64_t order;
        std::string key;
    };
    std::vector<Due> due;
    uint64_t frame = Director::instance().frameIndex();
    for (auto& t : m_timers) {
        if (t.armedFrame >= frame) continue;
        t.remaining -= dt;
        if (t.remaining <= kTimeEpsilon) due.push_back({t.remaining, t.order, t.key});
    }
    if (due.empty()) return;
    // Earlier due time first (the most negative remainder), then scheduling order.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        // With a step of 0.1, timers with 0.02 and 0.05 left end at -0.08 and -0.05, so the first
        // fires first. Remainders within the epsilon count as simultaneous.
        if (std::abs(a.overshoot - b.overshoot) > kTimeEpsilon) return a.overshoot < b.overshoot;
        return a.order < b.order;
    });
    for (auto& d : due) {
        // The timer may have been cancelled or re-armed by an earlier call this frame.
        auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
            return t.key == d.key && t.order == d.order;
        });
        if (it == m_timers.end()) continue;
        // The function is moved out and its entry erased before the call, so it can schedule the
        // same key again as a new timer and keeps running if m_timers reallocates.
        auto fn = std::move(it->fn);
        m_timers.erase(it);
        if (fn) fn();
        // A callback may have taken this node out of the running tree. Due timers not yet fired
        // stay in the list and come due again if the node is stepped later.
        if (!m_running) return;
    }
}

void Node::addListener(std::unique_ptr<EventListener> listener) {
    if (!listener) return;
    listener->m_owner = this;
    m_listeners.push_back(std::move(listener));
}

void Node::onEnter() {
    m_running = true;
    for (Node* c : getChildren())
        c->onEnter();
}

void Node::onExit() {
    for (Node* c : getChildren())
        c->onExit();
    // Cleared after the children have left, so they still see a running parent in their own
    // onExit.
    m_running = false;
}

void Node::draw(DrawList&, const AffineTransform&, const PixelBox&) const {}

void Node::collect(std::vector<Node*>& out) {
    // The parent comes first even when a child has negative z, unlike the draw order walk.
    out.push_back(this);
    for (Node* c : getChildren())
        c->collect(out);
}

// Recurses through the children in local z order, hidden ones included. The image key is present
// even without an image, as null.
nlohmann::json snapshotNode(const Node& node) {
    nlohmann::json j;
    j["name"] = node.getName();
    if (const std::string* img = node.imageName())
        j["image"] = *img;
    else
        j["image"] = nullptr;
    j["x"] = node.getPositionX();
    j["y"] = node.getPositionY();
    j["scaleX"] = node.getScaleX();
    j["scaleY"] = node.getScaleY();
    j["rotation"] = node.getRotation();
    j["opacity"] = node.getOpacity();
    j["visible"] = node.isVisible();
    j["z"] = node.getLocalZOrder();
    j["globalZ"] = node.getGlobalZOrder();
    j["tag"] = node.getTag();
    j["actions"] = node.runningActionCount();
    nlohmann::json children = nlohmann::json::array();
    for (const Node* c : node.getChildren())
        children.push_back(snapshotNode(*c));
    j["children"] = std::move(children);
    return j;
}

} // namespace ck
