#pragma once
#include "engine/core/Node.h"

#include <memory>
#include <string>

namespace ck {

/// The root of a scene graph. Its content size is the design size and it scales about its
/// centre (the banner squeeze sets its y scale). Its name is the class name of its layer,
/// which the trace reports when it is entered.
class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
};

} // namespace ck
