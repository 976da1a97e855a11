#pragma once
#include "engine/net/HttpClient.h"

#include <memory>

namespace ck {

/// The browser build's client: each request goes through the page's `fetch`, which runs it
/// off the main thread by itself; the reply comes back as a completion on the main-thread
/// queue, as libcurl's do on the desktop. Only https:// is asked (http:// too on loopback,
/// for development servers and tests); redirects are not followed; replies over 1 MB fail.
std::unique_ptr<HttpClient> makeFetchHttpClient();

} // namespace ck
