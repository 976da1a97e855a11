/*
 * Routes one finger phase or key release through a scene's listeners, topmost node first. A begin
 * creates the finger's state and offers it to one-by-one listeners, whose claims are stored; later
 * phases reach such listeners only through those claims, and an end or cancel erases the state.
 * The swallowed flag set at the begin lasts for the whole touch, so it also keeps moves and the
 * end from all-at-once listeners.
 */
#include "engine/core/InputDispatcher.h"

#include "engine/core/DrawOrder.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace ck {
namespace {

bool live(const EventListener* l) {
    return l->isEnabled() && l->owner() && l->owner()->isRunning();
}

std::vector<Node*> topmostFirst(Node& root) {
    std::vector<Node*> order = nodesInDrawOrder(root);
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

void InputDispatcher::touch(Node& root, TouchPhase phase, int id, Vec2 point) {
    if (phase == TouchPhase::Began) {
        TouchState& st = m_touches[id];
        // A begin for an id that is still down starts from scratch, dropping the earlier claims
        // and swallowed flag.
        st = TouchState{};
        st.touch.id = id;
        st.touch.location = st.touch.startLocation = point;
    }
    auto it = m_touches.find(id);
    if (it == m_touches.end()) return; // a move or end without its begin
    // This reference and the Touch pointer survive other ids coming and going, since std::map
    // doesn't move its elements.
    TouchState& st = it->second;
    st.touch.location = point;
    Touch* touch = &st.touch;

    // The order is fixed before any handler runs. A node removed by a handler stays in this list
    // but is no longer running, so the live test passes over its listeners.
    std::vector<Node*> order = topmostFirst(root);

    if (phase == TouchPhase::Began) {
        for (Node* n : order) {
            // By index over those there now: a handler may add listeners to this node.
            for (size_t i = 0, count = n->listeners().size(); i < count; ++i) {
                auto* one = dynamic_cast<TouchOneByOneListener*>(n->listeners()[i].get());
                if (!one || !live(one) || !one->onTouchBegan) continue;
                if (one->onTouchBegan(touch)) {
                    // A claim without swallowing doesn't end the walk, so several listeners can
                    // hold the same touch.
                    st.claimedBy.push_back({one, one->serial()});
                    if (one->swallowsTouches()) {
                        st.swallowed = true;
                        break;
                    }
                }
            }
            if (st.swallowed) break;
        }
    } else {
        // A listener that took the touch may have been freed with its node since; only those
        // still in the running scene are reached.
        auto present = [&](const Claim& c) {
            // Addresses are compared before anything is read through the claim, whose pointer may
            // be stale; the serial is read from the listener found in the tree.
            for (Node* n : order)
                for (auto& l : n->listeners())
                    if (l.get() == c.listener) return l->serial() == c.serial;
            return false;
        };
        for (const Claim& c : st.claimedBy) {
            if (!present(c)) continue;
            auto* one = static_cast<TouchOneByOneListener*>(c.listener);
            if (!live(one)) continue;
            if (phase == TouchPhase::Moved && one->onTouchMoved) one->onTouchMoved(touch);
            if (phase == TouchPhase::Ended && one->onTouchEnded) one->onTouchEnded(touch);
            if (phase == TouchPhase::Cancelled && one->onTouchCancelled)
                one->onTouchCancelled(touch);
        }
    }
    if (!st.swallowed) {
        std::vector<Touch*> list{touch};
        for (Node* n : order) {
            for (size_t i = 0, count = n->listeners().size(); i < count; ++i) {
                auto* all = dynamic_cast<TouchListener*>(n->listeners()[i].get());
                if (!all || !live(all)) continue;
                const TouchListener::Handler* handler = nullptr;
                switch (phase) {
                case TouchPhase::Began:
                    handler = &all->onTouchesBegan;
                    break;
                case TouchPhase::Moved:
                    handler = &all->onTouchesMoved;
                    break;
                case TouchPhase::Ended:
                    handler = &all->onTouchesEnded;
                    break;
                case TouchPhase::Cancelled:
                    handler = &all->onTouchesCancelled;
                    break;
                }
                if (*handler) (*handler)(list);
            }
        }
    }
    // This comes last because st and touch refer into the erased entry. A handler must not keep
    // the Touch pointer beyond it.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) m_touches.erase(id);
}

void InputDispatcher::keyReleased(Node& root, KeyCode key) {
    for (Node* n : topmostFirst(root)) {
        for (size_t i = 0, count = n->listeners().size(); i < count; ++i) {
            auto* k = dynamic_cast<KeyListener*>(n->listeners()[i].get());
            // A listener passed over here can't swallow the key, even with swallowing on, so the
            // search goes on below it.
            if (!k || !k->isEnabled() || !n->isRunning() || !k->onKeyReleased) continue;
            k->onKeyReleased(key);
            if (k->swallowsKeys()) return;
        }
    }
}

} // namespace ck
