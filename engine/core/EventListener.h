#pragma once
#include "engine/base/Math.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ck {

class Node;

/// One finger. `getLocation()` is in design (world) coordinates, y up; convert it with the
/// receiving node's `convertToNodeSpace`.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 startLocation;
    Vec2 getLocation() const { return location; }
};

enum class KeyCode { Back, Other };

/// Base of every listener: owned by a node, which gives it its place in dispatch order.
class EventListener {
public:
    virtual ~EventListener() = default;
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    Node* owner() const { return m_owner; }
    /// Unique for the life of the process, so a listener can be told apart from a later one
    /// that happens to get the same address.
    uint64_t serial() const { return m_serial; }

private:
    friend class Node;
    inline static uint64_t s_nextSerial = 0;
    bool m_enabled = true;
    Node* m_owner = nullptr;
    uint64_t m_serial = ++s_nextSerial;
};

/// Receives all touches of an event at once.
class TouchListener : public EventListener {
public:
    using Handler = std::function<void(const std::vector<Touch*>&)>;
    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
};

/// Receives touches one by one; a touch whose began handler returns true is claimed and its
/// later moves and end come here; with swallowing on, it reaches no listener after this one.
class TouchOneByOneListener : public EventListener {
public:
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved, onTouchEnded, onTouchCancelled;
    void setSwallowTouches(bool on) { m_swallow = on; }
    bool swallowsTouches() const { return m_swallow; }

private:
    bool m_swallow = false;
};

/// Receives released keys (the back key is Escape, Backspace or the Android back key). With
/// swallowing on, a key it received reaches no listener after this one (an overlay on top).
class KeyListener : public EventListener {
public:
    std::function<void(KeyCode)> onKeyReleased;
    void setSwallowKeys(bool on) { m_swallow = on; }
    bool swallowsKeys() const { return m_swallow; }

private:
    bool m_swallow = false;
};

} // namespace ck
