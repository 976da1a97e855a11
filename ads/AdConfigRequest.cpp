// The ad layer's configuration request: where it goes, and what its reply does. The reply is
// read whole (ads/AdConfigReply) and applied whole (ads/AdConfigStore) or not at all; stdout
// gets "Succeeded" or "Failed", which the host's scripts read.
#include "ads/AdConfigReply.h"
#include "ads/AdConfigStore.h"
#include "ads/AdConfigUrl.h"
#include "ads/AdLog.h"
#include "ads/AdNetwork.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"

#include <cstdio>
#include <optional>

using namespace ck;
using adlog::kTag;
using adlog::printable;

std::string AdNetwork::adConfigUrl() {
    return adConfigRequestUrl();
}

void AdNetwork::getAdValues() {
    logMessage(LogLevel::Debug, kTag, "Get Ad Values Call");
    m_requestUrl = adConfigUrl();
    if (m_requestUrl.empty()) {
        // Nothing can be asked: the same as a request that got no reply.
        onHttpRequestCompleted(nullptr, HttpResponse{});
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = m_requestUrl;
    request.body = std::string("platform=") + "android" + "&package_name=" + build::kPackageId;
    request.caFile = LaunchOptions::instance().get("ad-config-ca-file");
    const uint64_t sentFor = generation();
    HttpClient::instance().send(request, [sentFor](const HttpResponse& response) {
        if (sentFor != generation() || !existing()) {
            logMessage(LogLevel::Info, kTag,
                       "an ad configuration reply arrived after the ad layer ended: dropped");
            return;
        }
        existing()->onHttpRequestCompleted(&HttpClient::instance(), response);
    });
}

void AdNetwork::failedRequest() {
    std::fputs("Failed\n", stdout);
    std::fflush(stdout);
    logAdConfig(false);
}

void AdNetwork::onHttpRequestCompleted(HttpClient*, const HttpResponse& response) {
    // Only the status decides; the client's own success flag is not consulted.
    if (response.status != 200) {
        if (m_requestUrl.empty())
            logMessage(LogLevel::Info, kTag,
                       "no ad-configuration host named: ad configuration not refreshed, "
                       "keeping what is stored");
        else
            logf(LogLevel::Info, kTag,
                 "[%s] ad configuration not refreshed (status %ld): keeping what is stored",
                 adUrlForLog(m_requestUrl).c_str(), response.status);
        failedRequest();
        return;
    }
    if (!response.body.empty()) {
        // The reply is text: a zero byte ends it. The whole of it is checked before any of it
        // is used, and applied as one change, so a bad one changes nothing.
        const std::string text(response.body.c_str());
        std::string why;
        std::optional<AdConfigReply> reply = parseAdConfigReply(text, why);
        if (!reply || !applyAdConfig(*reply, why)) {
            logf(LogLevel::Warning, kTag, "[%s] ad configuration reply ignored: %s",
                 adUrlForLog(m_requestUrl).c_str(), clipForLog(printable(why)).c_str());
            failedRequest();
            return;
        }
    }
    std::fputs("Succeeded\n", stdout);
    std::fflush(stdout);
    logAdConfig(true);
}
