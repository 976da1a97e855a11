#include "engine/platform/LogText.h"

namespace ck {

std::string clipForLog(std::string_view text, size_t maxChars) {
    if (text.size() <= maxChars) return std::string(text);
    size_t cut = maxChars;
    // Back up over continuation bytes, so the clipped text stays valid UTF-8 if it was.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) +
           " bytes in all)";
}

} // namespace ck
