/*
 * Turns text and names into forms an XML document can carry, and turns text back. EncodeText and
 * DecodeText are a pair built on three-byte markers: IsMarkerAt is the one test for a marker, so
 * writing, reading and NeedsDecoding agree on what counts. EncodeName works by code point instead
 * and spells what a name may not hold as escapes in plain ASCII. No state is kept between calls.
 */
#include <Korva/Serialization/XmlCodec.h>

#include <utf8.h>

#include <cstdint>

namespace Korva::Serialization::XmlCodec {
namespace {

// U+E000 in UTF-8 is EE 80 80; U+E000 + c for c < 0x20 is EE 80 (80 + c).
constexpr unsigned char kLead0 = 0xEE;
constexpr unsigned char kLead1 = 0x80;
constexpr unsigned char kMarkerBase = 0x80;
// 0x80 + 0x1F, so U+E020 (EE 80 A0) and above are ordinary text.
constexpr unsigned char kMarkerLast = 0x9F;

// An index at or past the end gives false, which lets DecodeText probe at i + 3 unchecked.
bool IsMarkerAt(std::string_view text, size_t index)
{
    return index + 2 < text.size() && static_cast<unsigned char>(text[index]) == kLead0 &&
           static_cast<unsigned char>(text[index + 1]) == kLead1 &&
           static_cast<unsigned char>(text[index + 2]) >= kMarkerBase &&
           static_cast<unsigned char>(text[index + 2]) <= kMarkerLast;
}

// offset must be below 0x20, or IsMarkerAt will not recognise what is written.
void AppendMarker(std::string& out, unsigned char offset)
{
    out += static_cast<char>(kLead0);
    out += static_cast<char>(kLead1);
    out += static_cast<char>(kMarkerBase + offset);
}

// The colon is left out, so "a:b" is stored as "a_x3A_b".
bool IsNameStartCodePoint(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCodePoint(uint32_t c)
{
    return IsNameStartCodePoint(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Small letters count too, although AppendEscapedByte writes capitals: a name's own "_x4a_" is
// also guarded.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "_xHH_" at index: the form of an escaped byte.
bool IsEscapeAt(std::string_view name, size_t index)
{
    return index + 4 < name.size() && name[index] == '_' && name[index + 1] == 'x' && IsHexDigit(name[index + 2]) &&
           IsHexDigit(name[index + 3]) && name[index + 4] == '_';
}

void AppendEscapedByte(std::string& out, unsigned char byte)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "_x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
    out += '_';
}

} // namespace

// U+0000 is refused because its marker would be U+E000, which DecodeText takes for the prefix. The
// validity check must come first, as the unchecked iteration relies on it.
bool IsStorableText(std::string_view text)
{
    if (!utf8::is_valid(text.begin(), text.end()))
        return false;
    for (auto position = text.begin(); position != text.end();)
    {
        const uint32_t codePoint = utf8::unchecked::next(position);
        if (codePoint == 0 || codePoint == 0xFFFE || codePoint == 0xFFFF)
            return false;
    }
    return true;
}

std::string EncodeText(std::string_view text, std::string_view keep)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Unsigned, since a lead byte such as 0xEE in a signed char would compare as below 0x20.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && keep.find(static_cast<char>(byte)) == std::string_view::npos)
        {
            AppendMarker(out, byte);
            continue;
        }
        // Only the prefix is added here; the marker's own three bytes follow through the plain
        // copy, as none of them is below 0x20 or starts another marker.
        if (IsMarkerAt(text, i))
            AppendMarker(out, 0);
        out += text[i];
    }
    return out;
}

// False means DecodeText returns the same bytes; true may also come from a lone U+E000, which it
// keeps.
bool NeedsDecoding(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (IsMarkerAt(text, i))
            return true;
    return false;
}

std::string DecodeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        if (!IsMarkerAt(text, i))
        {
            out += text[i++];
            continue;
        }
        // EE 80 8D gives 0x8D - 0x80 = 0x0D, a carriage return.
        const auto offset = static_cast<unsigned char>(text[i + 2] - kMarkerBase);
        if (offset != 0)
        {
            out += static_cast<char>(offset);
            i += 3;
        }
        else if (IsMarkerAt(text, i + 3))
        {
            // The marker after a prefix is copied undecoded and both are skipped: U+E000 U+E009
            // yields U+E009, not a tab.
            out.append(text.substr(i + 3, 3));
            i += 6;
        }
        else
        {
            out.append(text.substr(i, 3)); // a lone prefix: kept as it is
            i += 3;
        }
    }
    return out;
}

std::string EncodeName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    // A name that is not UTF-8 has each of its non-ASCII bytes escaped.
    const bool validUtf8 = utf8::is_valid(name.begin(), name.end());
    bool first = true;
    for (auto position = name.begin(); position != name.end(); first = false)
    {
        const size_t index = static_cast<size_t>(position - name.begin());
        auto next = position;
        uint32_t codePoint = static_cast<unsigned char>(*position);
        if (validUtf8)
            codePoint = utf8::unchecked::next(next);
        else
            ++next;
        // In invalid UTF-8 codePoint is a bare byte, and 0xC3 would pass for the letter U+00C3
        // without the first condition.
        const bool allowed = (codePoint < 0x80 || validUtf8) &&
                             (first ? IsNameStartCodePoint(codePoint) : IsNameCodePoint(codePoint));
        // "1a" becomes "_x31_a", and "a_x41_" becomes "a_x5F_x41_". A refused code point is
        // escaped byte by byte: U+00D7 gives "_xC3__x97_".
        if (!allowed || IsEscapeAt(name, index))
            for (auto byte = position; byte != next; ++byte)
                AppendEscapedByte(out, static_cast<unsigned char>(*byte));
        else
            out.append(position, next);
        position = next;
    }
    return out;
}

} // namespace Korva::Serialization::XmlCodec
