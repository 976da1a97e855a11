#pragma once
#include "engine/core/Node.h"

#include <cstdint>

/// The levels keep the state of their moving parts in the pictures themselves: an opacity
/// mark (every mark from 250 to 255 looks fully opaque) or a node's tag. The recipe's timing
/// lives in the fade actions that set the marks, so the marks stay; this block names them, and
/// no level, test or autoplayer reads a mark as a bare number.
namespace level_marks {

// --- Opacity -------------------------------------------------------------------------------
/// Full opacity: an item can be picked only at exactly this mark, and a mixing layer that
/// has reached it is done.
inline constexpr uint8_t kOpaque = 255;
/// Nothing of the node shows (a mixing layer not begun, a topping stirred away).
inline constexpr uint8_t kClear = 0;
/// A mixing move changes a layer's opacity by this much: 85 moves from clear to opaque.
inline constexpr int kMixStep = 3;

/// Levels 1 and 2: an item on the table, waiting for its turn or ready to be taken.
enum class ItemState : uint8_t {
    Available = kOpaque,
    Unavailable = 254,
};

/// Level 1's spoon: taken to the bowl, then taken again to stir.
enum class SpoonState : uint8_t {
    Available = kOpaque,
    ReadyToStir = 254,
    InBowl = 253,
};

/// Level 3's bowls and mixer: pickable in their turn, dead before and after it.
enum class BowlState : uint8_t {
    Pickable = kOpaque,
    Dead = 254,
};

/// Level 3's oven door.
enum class DoorState : uint8_t {
    ShutDead = 252,
    ShutReady = kOpaque,
    Open = 253,
    OpenWithTray = 254,
};

/// Level 3's oven switch.
enum class SwitchState : uint8_t {
    Dead = 253,
    Ready = kOpaque,
    Baking = 254,
    Done = 250,
};

/// Level 3's cupcake tray.
enum class TrayState : uint8_t {
    Dead = 254,
    Pickable = kOpaque,
    InOven = 253,
    /// Out of the oven, the cupcakes on it.
    Out = 250,
};

// --- Tags ----------------------------------------------------------------------------------
/// A node's tag before anything set it.
inline constexpr int kNoTag = -1;

/// Level 3: where the tray is, as its tag says.
enum class TrayPlace : int {
    NeverIn = kNoTag,
    Outside = 0,
    Inside = 10,
};

/// Level 4: whether the swipe of the current cut has crossed its start gate.
enum class StartGate : int {
    Untouched = kNoTag,
    Waiting = 0,
    Crossed = 10,
};

// --- Reading and writing -------------------------------------------------------------------
template <class Mark> Mark markOf(const ck::Node* n) {
    return Mark(n->getOpacity());
}
template <class Mark> void setMark(ck::Node* n, Mark m) {
    n->setOpacity(uint8_t(m));
}
/// A mark as the opacity a fade ends at.
template <class Mark> constexpr uint8_t opacityOf(Mark m) {
    return uint8_t(m);
}
template <class Place> Place tagOf(const ck::Node* n) {
    return Place(n->getTag());
}
template <class Place> void setTagMark(ck::Node* n, Place p) {
    n->setTag(int(p));
}
inline bool isPickable(const ck::Node* n) {
    return n->getOpacity() == kOpaque;
}
/// A mixing layer that has reached full opacity.
inline bool isFull(const ck::Node* layer) {
    return layer->getOpacity() == kOpaque;
}

} // namespace level_marks
