#pragma once
#include "engine/core/Node.h"

namespace ck {

/// A full-screen container node: content size is the design size, anchored at its lower-left
/// corner. The game's scenes and panels derive from it.
class Layer : public Node {
public:
    Layer();
    /// The layer's own set-up; derived classes build their nodes here and return success.
    virtual bool init() { return true; }
};

} // namespace ck
