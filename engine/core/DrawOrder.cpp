/*
 * Flattens a node subtree into a list by a recursive walk, then sorts that list by global z. One
 * entry point feeds the result to each node's draw with its full transform, the other returns the
 * nodes themselves. Both use the same walk and sort, which keeps their orders in agreement.
 */
#include "engine/core/DrawOrder.h"

#include "engine/core/Node.h"

#include <algorithm>

namespace ck {
namespace {

struct OrderedNode {
    const Node* node;
    float globalZ;
    size_t seq;
};

// Tree order: children below zero before their parent, then the parent, then the rest.
void walk(const Node& n, bool visibleOnly, std::vector<OrderedNode>& out) {
    // A hidden node cuts off its whole subtree here, whatever its children's own flags say.
    if (visibleOnly && !n.isVisible()) return;
    const auto& kids = n.getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        walk(*kids[i], visibleOnly, out);
    out.push_back({&n, n.getGlobalZOrder(), out.size()});
    for (; i < kids.size(); ++i)
        walk(*kids[i], visibleOnly, out);
}

void sortByGlobalZ(std::vector<OrderedNode>& v) {
    // Stability keeps the walk's order among equals: A, B, C with global z 0, 1, 0 become A, C, B.
    std::stable_sort(v.begin(), v.end(), [](const OrderedNode& a, const OrderedNode& b) {
        return a.globalZ < b.globalZ;
    });
}

} // namespace

void buildDrawList(const Node& root, const AffineTransform& worldToTarget, const PixelBox& target,
                   DrawList& out) {
    std::vector<OrderedNode> order;
    walk(root, true, order);
    sortByGlobalZ(order);
    AffineTransform base = worldToTarget;
    if (const Node* p = root.getParent()) base = base * p->nodeToWorldTransform();
    for (const OrderedNode& o : order) {
        // Each node's transform up to the root is recomputed; trees here are small.
        AffineTransform t = o.node->nodeToParentTransform();
        // Multiplies in parents up to and including the root; what lies above it is already in
        // base.
        for (const Node* p = o.node->getParent(); p && o.node != &root; p = p->getParent()) {
            t = p->nodeToParentTransform() * t;
            if (p == &root) break;
        }
        o.node->draw(out, base * t, target);
    }
}

std::vector<Node*> nodesInDrawOrder(Node& root) {
    std::vector<OrderedNode> order;
    walk(root, false, order);
    sortByGlobalZ(order);
    std::vector<Node*> nodes;
    nodes.reserve(order.size());
    for (auto& o : order)
        nodes.push_back(const_cast<Node*>(o.node));
    return nodes;
}

} // namespace ck
