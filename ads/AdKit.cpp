#include "ads/AdKit.h"

namespace ck {
namespace {
// Never destroyed: the ad layer may still ask for the kit while statics are torn down.
std::unique_ptr<AdKit>& kitSlot() {
    static auto* slot = new std::unique_ptr<AdKit>;
    return *slot;
}
AdKit& servesNothing() {
    static auto* kit = new AdKit;
    return *kit;
}
} // namespace

AdKit& AdKit::instance() {
    auto& slot = kitSlot();
    return slot ? *slot : servesNothing();
}

void AdKit::setInstance(std::unique_ptr<AdKit> kit) {
    kitSlot() = std::move(kit);
}

bool AdKit::installed() {
    return kitSlot() != nullptr;
}

} // namespace ck
