#include "bridge/Utf16.h"

#include <cstdint>

namespace ck {

std::u16string utf8ToUtf16(std::string_view text, int* replaced) {
    std::u16string out;
    out.reserve(text.size());
    int bad = 0;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            ++i;
            continue;
        }
        // The lead byte fixes the length and the range of the first continuation byte, which
        // rules out overlong forms, surrogates and values above U+10FFFF.
        int more;
        uint32_t cp;
        uint8_t firstLow = 0x80, firstHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            cp = lead & 0x0Fu;
            if (lead == 0xE0) firstLow = 0xA0;
            if (lead == 0xED) firstHigh = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            cp = lead & 0x07u;
            if (lead == 0xF0) firstLow = 0x90;
            if (lead == 0xF4) firstHigh = 0x8F;
        } else {
            out.push_back(u'\uFFFD');
            ++bad;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < more; ++k, ++j) {
            if (j >= n) {
                ok = false;
                break;
            }
            const auto c = static_cast<uint8_t>(text[j]);
            if (c < (k == 0 ? firstLow : 0x80) || c > (k == 0 ? firstHigh : 0xBF)) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (!ok) {
            // The bytes read so far are one replacement; the byte that broke off starts anew.
            out.push_back(u'\uFFFD');
            ++bad;
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i = j;
    }
    if (replaced) *replaced = bad;
    return out;
}

} // namespace ck
