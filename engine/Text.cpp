#include "engine/Text.h"

#include <cstdint>

namespace engine {
namespace {

// Length of the valid UTF-8 sequence at text[i] and its code point, or 0 when the bytes there
// are not one (a stray continuation byte, a short or overlong sequence, a surrogate, past
// U+10FFFF).
std::size_t SequenceAt(std::string_view text, std::size_t i, std::uint32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    std::uint32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendHex(std::string& out, const char* prefix, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// Format characters that change how the text after them is shown without showing themselves:
// the bidirectional marks, embeddings, overrides and isolates reorder a line, and the line and
// paragraph separators break it in some viewers.
bool IsLayoutControl(std::uint32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceAt(text, i, code);
        if (!length) return false;
        i += length;
    }
    return true;
}

std::string ShowSafely(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceAt(text, i, code);
        if (!length) {
            AppendHex(out, "\\x", static_cast<unsigned char>(text[i]), 2);
            ++i;
            continue;
        }
        if (code == '\n' && keepLineFeeds) {
            out += '\n';
        } else if (code < 0x20) {
            switch (code) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case 0:
                    out += "\\0";
                    break;
                default:
                    AppendHex(out, "\\x", code, 2);
            }
        } else if ((code >= 0x7F && code <= 0x9F) || IsLayoutControl(code)) {
            // Written as JSON writes them, so a JSON answer stays JSON once shown.
            AppendHex(out, "\\u", code, 4);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace engine
