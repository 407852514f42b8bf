#include <Korva/Serialization/Xml/CXmlParser.h>

#include <Korva/Serialization/Xml/XmlCodec.h>

#include <utf8.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace Korva::Serialization {
namespace {

using EKind = CXmlTree::EKind;

enum : uint8_t
{
  kSpace = 1,
  kNameStart = 2,
  kNameLater = 4,
  // Bytes a value may need resolved: a reference or a carriage return.
  kResolved = 8,
};

// tinyxml2's classes of bytes: white space as isspace() in the "C" locale,
// and names of ASCII letters, ':' and '_' (then also digits, '.' and '-')
// with every byte from 0x80 up allowed.
constexpr std::array<uint8_t, 256> MakeByteClasses()
{
  std::array<uint8_t, 256> classes{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    classes[c] |= kSpace;
  for (int c = 'A'; c <= 'Z'; ++c)
    classes[c] |= kNameStart | kNameLater;
  for (int c = 'a'; c <= 'z'; ++c)
    classes[c] |= kNameStart | kNameLater;
  for (int c = 0x80; c <= 0xFF; ++c)
    classes[c] |= kNameStart | kNameLater;
  for (const unsigned char c : {':', '_'})
    classes[c] |= kNameStart | kNameLater;
  for (int c = '0'; c <= '9'; ++c)
    classes[c] |= kNameLater;
  for (const unsigned char c : {'.', '-'})
    classes[c] |= kNameLater;
  for (const unsigned char c : {'&', '\r'})
    classes[c] |= kResolved;
  return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

bool Is(char c, uint8_t byteClass)
{
  return (kByteClasses[static_cast<unsigned char>(c)] & byteClass) != 0;
}

const char* SkipSpace(const char* p, const char* end)
{
  while (p != end && Is(*p, kSpace))
    ++p;
  return p;
}

bool StartsWith(const char* p, const char* end, std::string_view prefix)
{
  return static_cast<size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// The first byte of what at or after p, or null.
const char* Find(const char* p, const char* end, std::string_view what)
{
  if (what.size() == 1)
    return static_cast<const char*>(std::memchr(p, what[0], static_cast<size_t>(end - p)));
  const std::string_view rest(p, static_cast<size_t>(end - p));
  const size_t found = rest.find(what);
  return found == std::string_view::npos ? nullptr : p + found;
}

const char* SkipName(const char* p, const char* end)
{
  ++p;
  while (p != end && Is(*p, kNameLater))
    ++p;
  return p;
}

bool IsXmlCharacter(uint32_t c)
{
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

int DigitValue(char c, bool hexadecimal)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (!hexadecimal)
    return -1;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The character reference at raw[i] ("&#" then decimal digits, or "&#x" and
// hexadecimal ones, then ";") appended to out as UTF-8; false when it is
// not one or stands for no character XML allows.
bool ResolveCharacterReference(std::string_view raw, size_t& i, std::string& out)
{
  const bool hexadecimal = i + 2 < raw.size() && raw[i + 2] == 'x';
  const size_t first = i + (hexadecimal ? 3 : 2);
  const size_t semicolon = raw.find(';', first);
  if (semicolon == std::string_view::npos || semicolon == first)
    return false;
  uint32_t codePoint = 0;
  for (size_t d = first; d < semicolon; ++d)
  {
    const int digit = DigitValue(raw[d], hexadecimal);
    if (digit < 0)
      return false;
    // Saturates past the largest code point, which no character is.
    codePoint = codePoint > 0x10FFFF ? codePoint : codePoint * (hexadecimal ? 16u : 10u) + static_cast<uint32_t>(digit);
  }
  if (!IsXmlCharacter(codePoint))
    return false;
  utf8::append(static_cast<char32_t>(codePoint), std::back_inserter(out));
  i = semicolon + 1;
  return true;
}

// One of the five predefined entities at raw[i], in tinyxml2's order.
bool ResolveEntity(std::string_view raw, size_t& i, std::string& out)
{
  struct SEntity
  {
    std::string_view pattern;
    char value;
  };
  static constexpr std::array<SEntity, 5> kEntities = {
      {{"quot;", '"'}, {"amp;", '&'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}}};
  const std::string_view rest = raw.substr(i + 1);
  for (const SEntity& entity : kEntities)
  {
    if (rest.starts_with(entity.pattern))
    {
      out += entity.value;
      i += entity.pattern.size() + 1;
      return true;
    }
  }
  return false;
}

bool HoldsCarriageReturn(std::string_view value)
{
  return value.find('\r') != std::string_view::npos;
}

bool IsWhiteSpaceOnly(std::string_view value)
{
  return !value.empty() && value.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

} // namespace

CXmlParser::CXmlParser(std::string_view text, CXmlTree& tree)
    : m_text(text), m_end(text.data() + text.size()), m_tree(tree)
{}

CXmlParser::SResult CXmlParser::Parse(std::string_view text, CXmlTree& tree)
{
  tree.Clear();
  CXmlParser parser(text, tree);
  if (parser.ParseDocument() && parser.FinishDocument())
    parser.m_result = SResult{true, 0, {}};
  else
    tree.Clear();
  return parser.m_result;
}

bool CXmlParser::Fail(const char* at, std::string_view reason)
{
  m_result = SResult{false, static_cast<size_t>(at - m_text.data()), reason};
  return false;
}

bool CXmlParser::ParseDocument()
{
  const char* p = SkipSpace(m_text.data(), m_end);
  if (StartsWith(p, m_end, "\xEF\xBB\xBF"))
  {
    m_tree.SetByteOrderMark(true);
    p += 3;
  }
  if (p == m_end)
    return Fail(p, "the document is empty");
  while (true)
  {
    const char* start = p;
    p = SkipSpace(p, m_end);
    if (p == m_end)
      return m_open.empty() || Fail(m_open.back().name.data(), "an element has no end tag");
    if (*p != '<')
    {
      if (!ParseText(start, p))
        return false;
      continue;
    }
    if (!StartsWith(p, m_end, "<?") && !StartsWith(p, m_end, "<!"))
    {
      if (!ParseTag(p))
        return false;
      // tinyxml2 stops reading at an end tag outside every element.
      if (m_ended)
        return true;
      continue;
    }
    if (!ParseMarkup(p))
      return false;
  }
}

bool CXmlParser::ParseMarkup(const char*& p)
{
  if (StartsWith(p, m_end, "<?"))
  {
    // Declarations come before anything else of the document.
    if (!m_open.empty() || !m_onlyDeclarations)
      return Fail(p, "a declaration after other content");
    return ParseDelimited(p, "<?", "?>", EKind::kDeclaration);
  }
  if (StartsWith(p, m_end, "<!--"))
    return ParseDelimited(p, "<!--", "-->", EKind::kComment);
  if (StartsWith(p, m_end, "<![CDATA["))
    return ParseDelimited(p, "<![CDATA[", "]]>", EKind::kCData);
  return ParseDelimited(p, "<!", ">", EKind::kUnknown);
}

bool CXmlParser::ParseDelimited(const char*& p, std::string_view open, std::string_view close, EKind kind)
{
  const char* start = p + open.size();
  const char* found = Find(start, m_end, close);
  if (found == nullptr)
    return Fail(p, kind == EKind::kComment ? "a comment has no end"
                   : kind == EKind::kCData ? "a CDATA section has no end"
                                           : "markup has no end");
  std::string_view value;
  bool hasCharacterReference = false;
  (void)Resolve({start, static_cast<size_t>(found - start)}, false, value, hasCharacterReference);
  const char* at = p;
  p = found + close.size();
  if (m_open.empty())
  {
    if (kind != EKind::kDeclaration)
      m_onlyDeclarations = false;
    if (kind == EKind::kCData)
      return Fail(at, "a CDATA section outside the root element");
  }
  m_tree.AppendContent(Parent(), kind, value);
  return true;
}

bool CXmlParser::ParseText(const char* start, const char*& p)
{
  const char* end = Find(p, m_end, "<");
  if (end == nullptr)
    return Fail(p, "a text runs to the end of the document");
  std::string_view value;
  bool hasCharacterReference = false;
  if (!Resolve({start, static_cast<size_t>(end - start)}, true, value, hasCharacterReference))
    return Fail(p, "a reference that stands for no character");
  p = end;
  if (m_open.empty())
  {
    // White space beside the root holds no value (only references make
    // it a text) and is dropped.
    m_onlyDeclarations = false;
    return IsWhiteSpaceOnly(value) || Fail(start, "a text outside the root element");
  }
  if (hasCharacterReference && !MakeReloadable(value, true))
    return Fail(start, "a reference that makes a text that is not UTF-8");
  m_tree.AppendContent(Parent(), EKind::kText, value);
  return true;
}

// "<", white space, an optional "/" (an end tag), a name, then attributes
// and ">" or "/>". tinyxml2 reads attributes in an end tag too, and takes an
// end tag closed by "/>" for an empty element.
bool CXmlParser::ParseTag(const char*& p)
{
  const char* at = p;
  const char* q = SkipSpace(p + 1, m_end);
  const bool endTag = q != m_end && *q == '/';
  if (endTag)
    ++q;
  if (q == m_end || !Is(*q, kNameStart))
    return Fail(at, "a tag without a name");
  const char* nameStart = q;
  q = SkipName(q, m_end);
  const std::string_view name(nameStart, static_cast<size_t>(q - nameStart));
  bool emptyElement = false;
  if (!ParseAttributes(q, emptyElement))
    return false;
  p = q;
  if (endTag && !emptyElement)
  {
    if (HasRepeatedAttribute())
      return Fail(at, "an attribute name given twice");
    if (m_open.empty())
    {
      m_ended = true;
      return true;
    }
    if (m_open.back().name != name)
      return Fail(at, "an end tag that does not match its element");
    m_open.pop_back();
    return true;
  }
  if (m_open.empty() && m_hasRoot)
    return Fail(at, "a second element outside the root element");
  // tinyxml2 reads the content of an element at depth d (the root at 1) at
  // parsing depth d + 1, and refuses depth 100.
  if (!emptyElement && m_open.size() + 2 >= 100)
    return Fail(at, "elements nested too deeply");
  return StoreElement(name, emptyElement) || Fail(at, m_result.reason);
}

bool CXmlParser::ParseAttributes(const char*& p, bool& emptyElement)
{
  m_attributes.clear();
  const char* q = p;
  while (true)
  {
    q = SkipSpace(q, m_end);
    if (q == m_end)
      return Fail(p, "a tag has no end");
    if (Is(*q, kNameStart))
    {
      const char* nameStart = q;
      q = SkipName(q, m_end);
      const std::string_view name(nameStart, static_cast<size_t>(q - nameStart));
      if (q == m_end)
        return Fail(nameStart, "a tag has no end");
      q = SkipSpace(q, m_end);
      if (q == m_end || *q != '=')
        return Fail(nameStart, "an attribute without \"=\"");
      q = SkipSpace(q + 1, m_end);
      if (q == m_end || (*q != '"' && *q != '\''))
        return Fail(nameStart, "an attribute value without quotes");
      const char* valueStart = q + 1;
      const char* valueEnd = static_cast<const char*>(std::memchr(valueStart, *q, static_cast<size_t>(m_end - valueStart)));
      if (valueEnd == nullptr)
        return Fail(nameStart, "an attribute value has no end");
      m_attributes.push_back({name, {valueStart, static_cast<size_t>(valueEnd - valueStart)}});
      q = valueEnd + 1;
    }
    else if (*q == '>')
    {
      p = q + 1;
      return true;
    }
    else if (*q == '/' && q + 1 != m_end && q[1] == '>')
    {
      emptyElement = true;
      p = q + 2;
      return true;
    }
    else
      return Fail(q, "a tag holds something that is no attribute");
  }
}

bool CXmlParser::StoreElement(std::string_view name, bool emptyElement)
{
  const NodeId element = m_tree.BeginElement(Parent(), name);
  for (const SAttribute& attribute : m_attributes)
  {
    const uint32_t hash = CXmlTree::HashOf(attribute.name);
    if (m_tree.FindAttribute(element, attribute.name, hash) != CXmlTree::kNoNode)
    {
      m_result.reason = "an attribute name given twice";
      return false;
    }
    std::string_view value;
    bool hasCharacterReference = false;
    if (!Resolve(attribute.value, true, value, hasCharacterReference))
    {
      m_result.reason = "a reference that stands for no character";
      return false;
    }
    if (hasCharacterReference && !MakeReloadable(value, false))
    {
      m_result.reason = "a reference that makes a value that is not UTF-8";
      return false;
    }
    m_tree.AppendAttribute(element, attribute.name, hash, value);
  }
  m_tree.FinishStartTag(element);
  if (m_open.empty())
  {
    m_hasRoot = true;
    m_onlyDeclarations = false;
  }
  if (!emptyElement)
    m_open.push_back({element, name});
  return true;
}

// Only the attributes of end tags, which are not stored, are compared here;
// those of a stored element are looked up in its index.
bool CXmlParser::HasRepeatedAttribute() const
{
  constexpr size_t kCompared = 16;
  if (m_attributes.size() <= kCompared)
  {
    for (size_t i = 0; i < m_attributes.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (m_attributes[i].name == m_attributes[j].name)
          return true;
    return false;
  }
  std::unordered_set<std::string_view> names;
  for (const SAttribute& attribute : m_attributes)
    if (!names.insert(attribute.name).second)
      return true;
  return false;
}

bool CXmlParser::FinishDocument()
{
  return m_hasRoot || Fail(m_end, "the document has no element");
}

bool CXmlParser::Resolve(std::string_view raw, bool entities, std::string_view& value, bool& hasCharacterReference)
{
  hasCharacterReference = false;
  size_t i = 0;
  // Most values hold neither a reference nor a carriage return (a line
  // feed alone stays as it is).
  while (i < raw.size() && !(Is(raw[i], kResolved) && (entities || raw[i] == '\r')))
    ++i;
  if (i == raw.size())
  {
    value = raw;
    return true;
  }
  // A line feed before the carriage return makes one line break with it.
  if (i > 0 && raw[i] == '\r' && raw[i - 1] == '\n')
    --i;
  m_scratch.assign(raw.data(), i);
  while (i < raw.size())
  {
    const char c = raw[i];
    const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
    if (c == '\r' || c == '\n')
    {
      // "\r\n", "\n\r" and a lone "\r" are one line feed, as tinyxml2 reads
      // them.
      m_scratch += '\n';
      i += (c == '\r' ? next == '\n' : next == '\r') ? 2 : 1;
    }
    else if (c == '&' && entities)
    {
      const bool resolved = next == '#' ? ResolveCharacterReference(raw, i, m_scratch) : ResolveEntity(raw, i, m_scratch);
      if (!resolved)
        return false;
      hasCharacterReference = hasCharacterReference || next == '#';
    }
    else
    {
      m_scratch += c;
      ++i;
    }
  }
  value = m_scratch;
  return true;
}

// A carriage return saved as it is reads back as a line feed, and an
// element's text of white space only is dropped: such values take the form
// the writer gives them, which reads the same and reloads the same.
bool CXmlParser::MakeReloadable(std::string_view& value, bool elementText)
{
  if (!utf8::is_valid(value.begin(), value.end()))
    return false;
  if (elementText && (HoldsCarriageReturn(value) || IsWhiteSpaceOnly(value)))
    m_reloadable = XmlCodec::EncodeElementText(XmlCodec::DecodeText(value));
  else if (!elementText && HoldsCarriageReturn(value))
    m_reloadable = XmlCodec::EncodeText(XmlCodec::DecodeText(value));
  else
    return true;
  value = m_reloadable;
  return true;
}

} // namespace Korva::Serialization
