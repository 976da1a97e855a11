/*
 * Builds a new scene on each request from one shared map of factories, where adding a name again
 * replaces its factory.
 */
#include "engine/core/SceneRegistry.h"

namespace ck {

SceneRegistry& SceneRegistry::instance() {
    static SceneRegistry registry;
    return registry;
}

std::unique_ptr<Scene> SceneRegistry::create(const std::string& name) const {
    auto it = m_factories.find(name);
    return it == m_factories.end() ? nullptr : it->second();
}

// The names come out sorted, since the map is ordered by key.
std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : m_factories)
        out.push_back(k);
    return out;
}

} // namespace ck
