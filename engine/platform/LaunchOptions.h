#pragma once
#include <map>
#include <string>

namespace ck {

/// Options of this run that the game may read (`--ad-config-url`, `--demo-ads`...), filled by
/// the runner from the command line. Flags have the value "1".
class LaunchOptions {
public:
    static LaunchOptions& instance();
    void set(const std::string& key, const std::string& value) { m_values[key] = value; }
    std::string get(const std::string& key) const;
    bool has(const std::string& key) const { return m_values.count(key) != 0; }
    void clear() { m_values.clear(); }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace ck
