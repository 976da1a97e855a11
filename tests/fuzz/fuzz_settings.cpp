// The settings file is read back at every launch, so whatever a crash, a full disk or a curious
// user left in it must never crash the game; and what the store writes must read back exactly.
#include "engine/platform/SettingsStore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

using Values = std::map<std::string, ck::SettingsStore::Value>;

bool sameFloat(float a, float b) {
    // NaN never equals itself, and 0.0 equals -0.0: compare what is stored, bit for bit.
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
        if (auto* f = std::get_if<float>(&ia->second)) {
            if (!sameFloat(*f, std::get<float>(ib->second))) return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    Values first{{"untouched", 1}};
    std::string why;
    if (!ck::SettingsStore::parse(text, first, &why)) {
        // A refused file leaves the caller's map alone and says why.
        if (first.size() != 1 || first.count("untouched") != 1 || why.empty()) __builtin_trap();
        return 0;
    }

    const std::string written = ck::SettingsStore::serialize(first);
    Values second;
    if (!ck::SettingsStore::parse(written, second, &why)) __builtin_trap();
    if (!sameValues(first, second)) __builtin_trap();
    // Writing what was read gives the same bytes: a flush of an unchanged store is a no-op.
    if (ck::SettingsStore::serialize(second) != written) __builtin_trap();
    return 0;
}
