#pragma once
#include "engine/core/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ck {

/// Scene factories by the class name of their layer, so the runner can enter a scene by name
/// (`--start-scene level_3`). The game registers its scenes at start-up.
class SceneRegistry {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;
    static SceneRegistry& instance();
    void add(const std::string& name, Factory factory) { m_factories[name] = std::move(factory); }
    /// Null when the name is unknown.
    std::unique_ptr<Scene> create(const std::string& name) const;
    bool has(const std::string& name) const { return m_factories.count(name) != 0; }
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> m_factories;
};

} // namespace ck
