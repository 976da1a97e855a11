#pragma once
#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpClient.h"

#include <memory>
#include <string>

namespace ck {

/// The libcurl client: one worker thread owned by the client drives every transfer through a
/// curl multi handle, so requests run side by side, and is joined when the client goes. The
/// worker loads `libraryFile` when the first request is sent; when it cannot, that is logged
/// once and every request fails as one that got no reply.
std::unique_ptr<HttpClient> makeCurlHttpClient(std::string libraryFile = kCurlLibraryFile);

} // namespace ck
