#pragma once
#include "engine/base/Math.h"
#include "engine/core/EventListener.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ck {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Delivers touches and released keys to the listeners of a scene, following draw order:
/// nodes drawn on top first, one-by-one listeners before all-at-once ones, and a swallowed
/// touch reaches no all-at-once listener. Only listeners that are enabled and whose node is
/// running get anything. A touch's later phases go to the one-by-one listeners that claimed it
/// when it began, as long as they are still in the scene.
class InputDispatcher {
public:
    /// One phase of finger `id` at `designPoint` (design space, y up) in the scene `root`.
    /// A move or end without its begin is dropped.
    void touch(Node& root, TouchPhase phase, int id, Vec2 designPoint);
    void keyReleased(Node& root, KeyCode key);
    /// Forgets every finger down (a new scene starts with none).
    void clear() { m_touches.clear(); }

private:
    struct Claim {
        EventListener* listener;
        uint64_t serial;
    };
    struct TouchState {
        Touch touch;
        std::vector<Claim> claimedBy;
        bool swallowed = false;
    };
    std::map<int, TouchState> m_touches;
};

} // namespace ck
