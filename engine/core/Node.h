#pragma once
#include "engine/base/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelBox.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace ck {

class Action;
class Scene;
class EventListener;
struct ActionToken;

/// The scene-graph node: position, anchor, content size, scale, rotation (degrees clockwise),
/// visibility, opacity (not cascaded), tint, local and global z-order, tag and name.
///
/// A parent owns its children. A node removed from its parent is kept until the end of the
/// frame, so plain pointers stay valid inside the callback that removed it. Actions, keyed
/// timers and event listeners belong to the node and die with it; they only run while the node
/// is part of the running scene.
class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

    // --- Geometry ---------------------------------------------------------------------------
    void setPosition(Vec2 p) { m_position = p; }
    void setPosition(float x, float y) { m_position = {x, y}; }
    void setPositionX(float x) { m_position.x = x; }
    void setPositionY(float y) { m_position.y = y; }
    Vec2 getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    void setAnchorPoint(Vec2 a) { m_anchor = a; }
    Vec2 getAnchorPoint() const { return m_anchor; }
    virtual void setContentSize(Size s) { m_contentSize = s; }
    Size getContentSize() const { return m_contentSize; }

    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScale(float sx, float sy) {
        m_scaleX = sx;
        m_scaleY = sy;
    }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    /// The x scale (the uniform scale when both are equal).
    float getScale() const { return m_scaleX; }

    /// Degrees, clockwise on screen.
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }

    /// Parent space from this node's content space:
    /// translate(position) · rotate(−rotation) · scale · translate(−anchor · size).
    AffineTransform nodeToParentTransform() const;
    /// World (design) space from content space, through every ancestor.
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    /// The axis-aligned box of the transformed content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- Appearance -------------------------------------------------------------------------
    void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }
    void setOpacity(uint8_t o) { m_opacity = o; }
    uint8_t getOpacity() const { return m_opacity; }
    void setColor(Color3B c) { m_color = c; }
    Color3B getColor() const { return m_color; }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZ; }
    void setGlobalZOrder(float z) { m_globalZ = z; }
    float getGlobalZOrder() const { return m_globalZ; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // --- Tree -------------------------------------------------------------------------------
    /// Takes ownership and returns the plain pointer for the caller to keep.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0, const std::string& name = {}) {
        T* raw = child.get();
        addChildNode(std::unique_ptr<Node>(std::move(child)), z, name);
        return raw;
    }
    /// Detaches this node; it is destroyed at the end of the frame.
    void removeFromParent();
    void removeAllChildren();
    Node* getParent() const { return m_parent; }
    /// Children sorted by local z-order (ties: order of arrival).
    const std::vector<Node*>& getChildren() const;
    Node* getChildByName(const std::string& name) const;
    /// Depth-first search of the whole subtree.
    Node* findByName(const std::string& name);
    /// The scene this node belongs to, or null.
    Scene* getScene() const;

    // --- Actions ----------------------------------------------------------------------------
    /// Starts an action on this node; returns it (owned by the node).
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    /// How many actions this node is running now.
    int runningActionCount() const;

    // --- Keyed one-shot scheduler -----------------------------------------------------------
    /// Calls `fn` once, `delay` seconds from now. Scheduling a key that is still pending
    /// replaces it: the call then runs once, `delay` after the newer request.
    void scheduleOnce(std::function<void()> fn, double delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAll();

    // --- Events -----------------------------------------------------------------------------
    /// Registers a listener with this node's place in the scene graph as its priority.
    template <class T> T* addEventListener(std::unique_ptr<T> listener) {
        T* raw = listener.get();
        addListener(std::unique_ptr<EventListener>(std::move(listener)));
        return raw;
    }
    const std::vector<std::unique_ptr<EventListener>>& listeners() const { return m_listeners; }

    // --- Lifecycle and frame hooks ----------------------------------------------------------
    /// Called when the node joins the running scene (parents before children).
    virtual void onEnter();
    /// Called when it leaves (children before parents).
    virtual void onExit();
    bool isRunning() const { return m_running; }

    /// Appends this node's own drawing (not its children's). `toTarget` maps content space
    /// (y up) into target pixels (y down); `target` is the target's pixels, and what lies wholly
    /// outside them may be left out.
    virtual void draw(DrawList& out, const AffineTransform& toTarget, const PixelBox& target) const;
    /// The image file shown, for snapshots (null for plain nodes).
    virtual const std::string* imageName() const { return nullptr; }
    /// Per-frame work after actions and timers (particles); enabled with `setWantsFrameUpdate`.
    virtual void frameUpdate(double /*dt*/) {}
    void setWantsFrameUpdate(bool on) { m_wantsFrameUpdate = on; }
    bool wantsFrameUpdate() const { return m_wantsFrameUpdate; }

    // --- Used by the director ---------------------------------------------------------------
    void stepActions(double dt);
    void stepTimers(double dt);
    /// Pre-order walk of this subtree in child order.
    void collect(std::vector<Node*>& out);
    /// Arrival index, for stable ordering.
    uint64_t arrivalOrder() const { return m_arrival; }

private:
    void addChildNode(std::unique_ptr<Node> child, int z, const std::string& name);
    void addListener(std::unique_ptr<EventListener> listener);
    void sortChildren() const;

    struct Timer {
        std::string key;
        std::function<void()> fn;
        double remaining;
        uint64_t order;
        uint64_t armedFrame; // counting starts after this frame
    };
    struct RunningAction {
        std::shared_ptr<Action> action;
        std::shared_ptr<ActionToken> token;
        uint64_t startFrame; // first stepped after this frame
    };

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color;
    int m_localZ = 0;
    float m_globalZ = 0;
    int m_tag = -1;
    std::string m_name;

    Node* m_parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_owned;
    mutable std::vector<Node*> m_sorted;
    mutable bool m_sortDirty = false;
    uint64_t m_arrival = 0;

    std::vector<RunningAction> m_actions;
    std::vector<Timer> m_timers;
    std::vector<std::unique_ptr<EventListener>> m_listeners;
    bool m_running = false;
    bool m_wantsFrameUpdate = false;
};

/// Snapshot of a subtree in the trace's format: {name, image, x, y, scaleX, scaleY, rotation,
/// opacity, visible, z, globalZ, tag, actions, children}.
nlohmann::json snapshotNode(const Node& node);

} // namespace ck
