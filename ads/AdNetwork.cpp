#include "ads/AdNetwork.h"

#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

using namespace ck;

namespace {
void adCall(const char* call) {
    logf(LogLevel::Debug, "ADS", "%s", call);
    Trace::instance().event("ad", {{"call", call}, {"network", ""}, {"placement", ""}});
}
} // namespace

AdNetwork* AdNetwork::getInstance() {
    static AdNetwork* instance = new AdNetwork();
    return instance;
}

void AdNetwork::initAdKit() { adCall("initAdKit"); }
void AdNetwork::loadAdKit() { adCall("loadAdKit"); }
void AdNetwork::showFullAd() { adCall("showFullAd"); }
