#pragma once
#include "engine/base/Math.h"

#include <string>

namespace ck {
class Node;
}

/// Looking at the running scene the way a child does: by what shows where.
namespace ck::autoplay::screen {

/// The running scene's layer (its first child), or null.
Node* layer();
/// The first node named `name` under the running scene, or null.
Node* node(const std::string& name);
Vec2 worldPos(const Node* n);
bool worldPos(const std::string& name, Vec2& out);
Rect worldBox(const Node* n);
/// Visible with every ancestor.
bool shown(const Node* n);
bool onScreen(Vec2 p);
/// Named `name`, shown and on screen.
bool visible(const std::string& name);
/// Where the hand's fingertip is when its middle is at `handCentre`.
Vec2 fingertip(Vec2 handCentre);
/// Where a finger goes for the hand at `handCentre`: on its fingertip, or on its middle
/// when that is the one over the smaller thing (a child touches what the hand points at).
Vec2 touchPointFor(Vec2 handCentre, bool preferTip);
/// The smallest object on screen under `p` (area; 0 when none) and its name.
float objectUnder(Vec2 p, std::string* name = nullptr);

} // namespace ck::autoplay::screen
