#pragma once
#include "engine/base/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelBox.h"

#include <vector>

namespace ck {

class Node;

// Draw order is global z-order, then tree order: a node's children with a negative local
// z-order come before it, the rest after it. Drawing and touch dispatch share it, so what is
// drawn on top is what a finger reaches first.

/// Builds the draw list of `root` and its visible descendants in draw order, using
/// `worldToTarget` to map design space into the pixels of `target`. The root's own ancestors'
/// transforms apply, as when the root is drawn in its scene.
void buildDrawList(const Node& root, const AffineTransform& worldToTarget, const PixelBox& target,
                   DrawList& out);

/// The nodes of a subtree in draw order, hidden ones too.
std::vector<Node*> nodesInDrawOrder(Node& root);

} // namespace ck
