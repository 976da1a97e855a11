// Images come from the asset folder and from the data folder (the photo), where anyone may
// have put anything. The header is read before any pixel: whatever the bytes, no crash, and
// nothing larger than the bound is ever decoded.
#include "engine/render/ImageHeader.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto header = ck::peekImageHeader(bytes, why);
    if (!header && why.empty()) __builtin_trap(); // a refusal always says why
    if (header && (header->width <= 0 || header->height <= 0)) __builtin_trap();

    auto texture = ck::Texture::decodeBytes(bytes, "fuzz-input", false);
    // SDL keeps the text of its last error per thread; freed here so no input looks leaky.
    SDL_TLSCleanup();
    if (!texture) return 0;
    // Decoded means: a header we read, within the bound, and the pixels it promised.
    if (!header || !ck::imageSizeRefusal(header->width, header->height).empty()) __builtin_trap();
    if (texture->width() != header->width || texture->height() != header->height) __builtin_trap();
    return 0;
}
