#pragma once
#include "engine/net/HttpClient.h"

namespace ck {

/// An HTTP client with no network: every request fails at once, its completion delivered on
/// the main thread like a real one. Headless runs use it unless they are pointed at a server,
/// so tests never reach outside the machine.
class OfflineHttpClient : public HttpClient {
public:
    void send(const HttpRequest& request, Completion completion) override;
};

} // namespace ck
