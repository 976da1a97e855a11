/*
 * Serves a process-wide map of option strings, where an absent key reads as an empty string.
 */
#include "engine/platform/LaunchOptions.h"

namespace ck {

LaunchOptions& LaunchOptions::instance() {
    static LaunchOptions options;
    return options;
}

std::string LaunchOptions::get(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

} // namespace ck
