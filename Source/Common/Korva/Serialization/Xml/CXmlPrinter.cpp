#include <Korva/Serialization/Xml/CXmlPrinter.h>
#include <Korva/Serialization/Xml/XmlWordChecks.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace Korva::Serialization {
namespace {

constexpr std::string_view kIndent = "    ";

enum : uint8_t
{
  kInText = 1,
  kInAttribute = 2,
};

// The bytes printed as references, in texts and in attribute values.
constexpr std::array<uint8_t, 256> MakeEscapedBytes()
{
  std::array<uint8_t, 256> bytes{};
  for (const unsigned char c : {'&', '<', '>'})
    bytes[c] = kInText | kInAttribute;
  for (const unsigned char c : {'"', '\''})
    bytes[c] = kInAttribute;
  return bytes;
}

constexpr std::array<uint8_t, 256> kEscapedBytes = MakeEscapedBytes();

// Whether any of the eight bytes of word is one of the five a reference
// stands for: a byte equal to c gives a zero in word ^ (c in every byte).
bool MayHoldEscapedByte(uint64_t word)
{
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  uint64_t zeroes = 0;
  for (const unsigned char c : {'"', '&', '\'', '<', '>'})
  {
    const uint64_t matched = word ^ (c * kOnes);
    zeroes |= (matched - kOnes) & ~matched & kHighBits;
  }
  return zeroes != 0;
}

std::string_view ReferenceOf(char c)
{
  switch (c)
  {
  case '"': return "&quot;";
  case '&': return "&amp;";
  case '\'': return "&apos;";
  case '<': return "&lt;";
  default: return "&gt;";
  }
}

// Hands text to append piece by piece, with '&', '<' and '>' (and in
// attributes also '"' and '\'') as references.
template <class Append>
void AppendEscaped(std::string_view text, bool attribute, Append&& append)
{
  const uint8_t escaped = attribute ? kInAttribute : kInText;
  size_t run = 0;
  size_t i = 0;
  // Most values hold none of the five: eight bytes a step up to the first
  // that may.
  for (uint64_t word = 0; i + 8 <= text.size(); i += 8)
  {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (MayHoldEscapedByte(word))
      break;
  }
  for (; i < text.size(); ++i)
  {
    if ((kEscapedBytes[static_cast<unsigned char>(text[i])] & escaped) == 0)
      continue;
    append(text.substr(run, i - run));
    append(ReferenceOf(text[i]));
    run = i + 1;
  }
  append(text.substr(run));
}

bool HoldsEscapedByte(std::string_view text, uint8_t escaped)
{
  size_t i = 0;
  for (uint64_t word = 0; i + 8 <= text.size(); i += 8)
  {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (XmlWordChecks::MayHoldReferencedByte(word))
      break;
  }
  for (; i < text.size(); ++i)
    if ((kEscapedBytes[static_cast<unsigned char>(text[i])] & escaped) != 0)
      return true;
  return false;
}

} // namespace

CXmlPrinter::CXmlPrinter(bool compact, size_t expectedSize) : m_compact(compact)
{
  Grow(expectedSize + 64);
}

void CXmlPrinter::Grow(size_t more)
{
  const size_t capacity = std::max(2 * m_capacity, m_size + more);
  // Left as it comes: every byte up to m_size is written before it is read.
  std::unique_ptr<char[]> buffer(new char[capacity + 1]);
  if (m_size != 0)
    std::memcpy(buffer.get(), m_buffer.get(), m_size);
  m_buffer = std::move(buffer);
  m_capacity = capacity;
}

std::unique_ptr<char[]> CXmlPrinter::Release()
{
  if (!m_buffer)
    Grow(0);
  m_buffer[m_size] = '\0';
  m_size = 0;
  m_capacity = 0;
  return std::move(m_buffer);
}

void CXmlPrinter::PrintIndent(int depth)
{
  for (int i = 0; i < depth; ++i)
    Append(kIndent);
}

void CXmlPrinter::PrintEscaped(std::string_view text, bool attribute)
{
  // Reserved for the text as it is; a reference grows it further.
  Reserve(text.size());
  AppendEscaped(text, attribute, [this](std::string_view piece) { Append(piece); });
}

bool CXmlPrinter::HoldsReferencedByte(std::string_view text, bool attribute)
{
  return HoldsEscapedByte(text, attribute ? kInAttribute : kInText);
}

void CXmlPrinter::PrintAttribute(std::string& out, std::string_view name, std::string_view value)
{
  // Most values need no reference: the whole attribute in one step.
  const size_t start = out.size();
  const bool plain = !HoldsEscapedByte(value, kInAttribute);
  out.resize(start + name.size() + (plain ? value.size() : 0) + 4);
  char* p = out.data() + start;
  *p++ = ' ';
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '=';
  *p++ = '"';
  if (plain)
  {
    std::memcpy(p, value.data(), value.size());
    p[value.size()] = '"';
    return;
  }
  out.pop_back();
  AppendEscaped(value, true, [&out](std::string_view piece) { out += piece; });
  out += '"';
}

void CXmlPrinter::PushPrintedAttributes(std::string_view printed)
{
  Append(printed);
}

void CXmlPrinter::PushPrintedContent(std::string_view printed)
{
  if (printed.empty())
    return;
  SealElementIfJustOpened();
  Append(printed);
}

void CXmlPrinter::SealElementIfJustOpened()
{
  if (!m_elementJustOpened)
    return;
  m_elementJustOpened = false;
  Append('>');
}

// Indented printing starts every node but the first on a line of its own,
// except inside an element that holds text.
void CXmlPrinter::PrepareForNewNode()
{
  SealElementIfJustOpened();
  if (m_compact)
    return;
  if (m_firstElement)
    PrintIndent(m_depth);
  else if (m_textDepth < 0)
  {
    Append('\n');
    PrintIndent(m_depth);
  }
  m_firstElement = false;
}

void CXmlPrinter::PushByteOrderMark()
{
  Append("\xEF\xBB\xBF");
}

void CXmlPrinter::OpenElement(std::string_view name)
{
  PrepareForNewNode();
  m_open.push_back(name);
  Reserve(name.size() + 1);
  Append('<');
  Append(name);
  m_elementJustOpened = true;
  ++m_depth;
}

void CXmlPrinter::PushAttribute(std::string_view name, std::string_view value)
{
  Reserve(name.size() + value.size() + 4);
  Append(' ');
  Append(name);
  Append("=\"");
  PrintEscaped(value, true);
  Append('"');
}

void CXmlPrinter::CloseElement()
{
  --m_depth;
  const std::string_view name = m_open.back();
  m_open.pop_back();
  if (m_elementJustOpened)
    Append("/>");
  else
  {
    if (m_textDepth < 0 && !m_compact)
    {
      Append('\n');
      PrintIndent(m_depth);
    }
    Reserve(name.size() + 3);
    Append("</");
    Append(name);
    Append('>');
  }
  if (m_textDepth == m_depth)
    m_textDepth = -1;
  if (m_depth == 0 && !m_compact)
    Append('\n');
  m_elementJustOpened = false;
}

void CXmlPrinter::PushText(std::string_view text, bool cdata)
{
  m_textDepth = m_depth - 1;
  SealElementIfJustOpened();
  if (cdata)
  {
    Append("<![CDATA[");
    Append(text);
    Append("]]>");
  }
  else
    PrintEscaped(text, false);
}

void CXmlPrinter::PushComment(std::string_view comment)
{
  PrepareForNewNode();
  Append("<!--");
  Append(comment);
  Append("-->");
}

void CXmlPrinter::PushDeclaration(std::string_view declaration)
{
  PrepareForNewNode();
  Append("<?");
  Append(declaration);
  Append("?>");
}

void CXmlPrinter::PushUnknown(std::string_view markup)
{
  PrepareForNewNode();
  Append("<!");
  Append(markup);
  Append('>');
}

} // namespace Korva::Serialization
