#include <Korva/Serialization/Xml/CXmlBaseDataObject.h>

#include <Korva/CoreUtilities/TextFunctions.h>
#include <Korva/Serialization/Streams/Base64.h>
#include <Korva/Serialization/Serializers/IDeSerialize.h>
#include <Korva/Serialization/Serializers/ISerialize.h>
#include <Korva/Serialization/Xml/XmlCodec.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace Korva::Serialization {
namespace {

bool IsUsableName(const char* name)
{
  return name != nullptr && name[0] != '\0';
}

// Numbers are formatted into the caller's buffer: a document of a thousand
// values formats a thousand of them.
constexpr size_t kNumberCapacity = 64;

std::string_view FormatInteger(int64_t value, char (&digits)[kNumberCapacity])
{
  const auto result = std::to_chars(digits, digits + kNumberCapacity, value);
  return {digits, static_cast<size_t>(result.ptr - digits)};
}

// The shortest "%.<precision>g" form; to_chars never looks at the locale.
std::string_view FormatFloating(double value, int precision, char (&digits)[kNumberCapacity])
{
  const auto result = std::to_chars(digits, digits + kNumberCapacity, value, std::chars_format::general, precision);
  return {digits, static_cast<size_t>(result.ptr - digits)};
}

// The longest number at the start of text after white space, as a formatted
// extraction in the "C" locale would take it; false when there is none or it
// does not fit the type.
template <class T>
bool ParseNumber(const char* text, T& value)
{
  if (text == nullptr)
    return false;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
    ++text;
  if (*text == '+' && text[1] != '-' && text[1] != '+')
    ++text;
  const char* end = text + std::strlen(text);
  T parsed{};
  const auto result = std::from_chars(text, end, parsed);
  if (result.ec != std::errc())
    return false;
  value = parsed;
  return true;
}

// A bool is stored as a number: 0 is false, any other number true.
bool ParseBool(const char* text, bool& value)
{
  double number = 0;
  if (!ParseNumber(text, number))
    return false;
  value = number != 0;
  return true;
}

template <class T>
bool ReadParsed(const char* text, T& value)
{
  if constexpr (std::is_same_v<T, bool>)
    return ParseBool(text, value);
  else
    return ParseNumber(text, value);
}

char* DuplicateStoredText(const char* text)
{
  if (text == nullptr)
    return CoreUtilities::DuplicateString("");
  return XmlCodec::NeedsDecoding(text) ? CoreUtilities::DuplicateString(XmlCodec::DecodeText(text).c_str())
                                       : CoreUtilities::DuplicateString(text);
}

} // namespace

// The key a name is found by in a level: its escaped form as an element or
// attribute name, or (the typed layout) its text form as the value of the
// "name" attribute; the name itself, without a copy, when it needs neither.
class CXmlBaseDataObject::CKey
{
public:
  // A name known to be kept as it is, with its hash.
  CKey(std::string_view name, uint32_t hash) : m_key(name), m_hash(hash) {}
  // The key may point into m_encoded.
  CKey(const CKey&) = delete;
  CKey& operator=(const CKey&) = delete;
  CKey(const char* name, bool typed)
  {
    const std::string_view plain(name);
    const bool asIs = typed ? XmlCodec::IsTextStoredAsIs(plain) : XmlCodec::IsNameStoredAsIs(plain, m_hash);
    if (!asIs)
      m_encoded = typed ? XmlCodec::EncodeText(plain) : XmlCodec::EncodeName(plain);
    m_key = asIs ? plain : std::string_view(m_encoded);
    // A name kept as it is got its hash in the same look at its bytes.
    if (typed || !asIs)
      m_hash = CXmlTree::HashOf(m_key);
  }

  std::string_view Get() const { return m_key; }
  uint32_t GetHash() const { return m_hash; }

private:
  std::string m_encoded;
  std::string_view m_key;
  uint32_t m_hash = 0;
};

CXmlTree::EChildKey CXmlBaseDataObject::ChildKeyOf(int layout)
{
  return ToLayout(layout) == ELayout::kTypedElements ? CXmlTree::EChildKey::kNameAttribute
                                                      : CXmlTree::EChildKey::kElementName;
}

CXmlBaseDataObject::CXmlBaseDataObject(CXmlTree* tree, CXmlTree::NodeId element, int layout, const void* context,
                                       bool incremental)
    : m_tree(tree), m_element(tree != nullptr ? element : CXmlTree::kNoNode), m_layout(ToLayout(layout)),
      m_context(context), m_incremental(incremental)
{}

CXmlBaseDataObject::~CXmlBaseDataObject() = default;

// Numbers other than 0 and 2 have always meant the text elements.
CXmlBaseDataObject::ELayout CXmlBaseDataObject::ToLayout(int layout)
{
  if (layout == 0)
    return ELayout::kAttributes;
  return layout == 2 ? ELayout::kTypedElements : ELayout::kTextElements;
}

bool CXmlBaseDataObject::IsIncremental() const
{
  return m_incremental;
}
const void* CXmlBaseDataObject::GetContext() const
{
  return m_context;
}

bool CXmlBaseDataObject::FindValue(const char* name, const char*& text) const
{
  text = nullptr;
  if (!HasElement() || !IsUsableName(name))
    return false;
  m_tree->Settle();
  const CKey key(name, m_layout == ELayout::kTypedElements);
  if (m_layout == ELayout::kAttributes)
  {
    const CXmlTree::NodeId attribute = m_tree->FindAttribute(m_element, key.Get(), key.GetHash());
    if (attribute != CXmlTree::kNoNode)
    {
      text = m_tree->GetValue(attribute).data();
      return true;
    }
  }
  const CXmlTree::NodeId child = m_tree->FindChild(m_element, key.Get(), key.GetHash());
  if (child == CXmlTree::kNoNode)
    return false;
  if (m_layout != ELayout::kAttributes)
    text = m_tree->GetText(child);
  return true;
}

const char* CXmlBaseDataObject::FindText(const char* name) const
{
  const char* text = nullptr;
  FindValue(name, text);
  return text;
}

bool CXmlBaseDataObject::HasValue(const char* name) const
{
  const char* text = nullptr;
  return FindValue(name, text);
}

bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const
{
  return ReadParsed(FindText(name), value);
}
bool CXmlBaseDataObject::ReadInt(const char* name, int& value) const
{
  return ReadParsed(FindText(name), value);
}
bool CXmlBaseDataObject::ReadInt64(const char* name, int64_t& value) const
{
  return ReadParsed(FindText(name), value);
}
bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const
{
  return ReadParsed(FindText(name), value);
}
bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const
{
  return ReadParsed(FindText(name), value);
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& value) const
{
  const char* text = nullptr;
  if (!FindValue(name, text))
    return false;
  value = DuplicateStoredText(text);
  return true;
}

bool CXmlBaseDataObject::ReadData(const char* name, void*& data, uint64_t& size) const
{
  const char* text = nullptr;
  if (!FindValue(name, text))
    return false;
  if (text == nullptr || text[0] == '\0')
  {
    data = nullptr;
    size = 0;
    return true;
  }
  uint64_t decodedSize = 0;
  uint8_t* decoded = DecodeBase64(text, decodedSize);
  if (decoded == nullptr)
    return false;
  data = decoded;
  size = decodedSize;
  return true;
}

bool CXmlBaseDataObject::ReadData(const char* name, void*& data, int& size) const
{
  void* decoded = nullptr;
  uint64_t decodedSize = 0;
  if (!ReadData(name, decoded, decodedSize))
    return false;
  if (decodedSize > static_cast<uint64_t>(std::numeric_limits<int>::max()))
  {
    delete[] static_cast<uint8_t*>(decoded);
    return false;
  }
  data = decoded;
  size = static_cast<int>(decodedSize);
  return true;
}

bool CXmlBaseDataObject::ReadData(const char* name, void* const& buffer, uint64_t& size) const
{
  const char* text = nullptr;
  if (!FindValue(name, text))
    return false;
  if (text == nullptr)
    return true;
  const uint64_t length = std::strlen(text);
  const uint64_t needed = GetDecodedBase64Size(text, length);
  if (needed == 0 && length != 0)
    return false; // not base64
  if (buffer == nullptr)
  {
    size = needed;
    return true;
  }
  if (size < needed)
  {
    size = needed;
    return false;
  }
  size = needed != 0 ? DecodeBase64Into(buffer, text) : 0;
  return true;
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
  if (!HasElement() || !IsUsableName(name))
    return false;
  m_tree->Settle();
  const CKey key(name, m_layout == ELayout::kTypedElements);
  const CXmlTree::NodeId child = m_tree->FindChild(m_element, key.Get(), key.GetHash());
  if (child == CXmlTree::kNoNode)
    return false;
  CXmlBaseDataObject level(m_tree, child, GetLayout(), m_context, m_incremental);
  return object.DeSerializeFrom(level);
}

void CXmlBaseDataObject::RemoveKey(const CKey& key)
{
  m_tree->Settle();
  const CXmlTree::NodeId child = m_tree->FindChild(m_element, key.Get(), key.GetHash());
  if (m_layout == ELayout::kAttributes)
  {
    const CXmlTree::NodeId attribute = m_tree->FindAttribute(m_element, key.Get(), key.GetHash());
    if (attribute != CXmlTree::kNoNode)
      m_tree->Remove(attribute);
  }
  if (child != CXmlTree::kNoNode)
    m_tree->Remove(child);
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* kind, std::string_view text)
{
  if (!CanWrite(name))
    return false;
  return m_layout == ELayout::kAttributes ? WriteAttribute(name, text) : WriteTextElement(name, kind, text);
}

bool CXmlBaseDataObject::WriteTextElement(const char* name, const char* kind, std::string_view text)
{
  // Outside layout 0 a value is a child element too, and must not sink
  // below the depth that a document read back may hold.
  if (m_tree->GetDepth(m_element) >= kMaxElementDepth)
    return false;
  const CKey key(name, m_layout == ELayout::kTypedElements);
  RemoveKey(key);
  const CXmlTree::NodeId child = m_layout == ELayout::kTypedElements
                                     ? m_tree->AppendKeyedElement(m_element, kind, key.Get())
                                     : m_tree->AppendElement(m_element, key.Get());
  // An element's text of white space only would be dropped by the parser.
  if (XmlCodec::IsElementTextStoredAsIs(text))
    m_tree->AppendText(child, text);
  else
    m_tree->AppendText(child, XmlCodec::EncodeElementText(text));
  return true;
}

bool CXmlBaseDataObject::WriteAttribute(const char* name, std::string_view text)
{
  // The usual value: a name and a text kept and printed as they are, new
  // at the deepest level of a document only written. Each is looked at
  // once, the name hashed in the same pass.
  const std::string_view plainName(name);
  uint32_t hash = 0;
  const bool plain = XmlCodec::IsTextStoredAndPrintedAsIs(text);
  const bool plainKey = plain && XmlCodec::IsNameStoredAsIs(plainName, hash);
  if (plainKey && m_tree->WriteAheadAttribute(m_element, plainName, hash, text, true, kMaxAttributesPerElement))
    return true;
  const CKey key = plainKey ? CKey(plainName, hash) : CKey(name, false);
  // An attribute keeps white space.
  std::string encoded;
  const bool asIs = plain || XmlCodec::IsTextStoredAsIs(text);
  if (!asIs)
    encoded = XmlCodec::EncodeText(text);
  const std::string_view stored = asIs ? text : std::string_view(encoded);
  // A new name appended while the document is only written costs no node.
  if (!plainKey &&
      m_tree->WriteAheadAttribute(m_element, key.Get(), key.GetHash(), stored, plain, kMaxAttributesPerElement))
    return true;
  RemoveKey(key);
  if (m_tree->GetAttributeCount(m_element) >= kMaxAttributesPerElement)
    return false;
  m_tree->AppendAttribute(m_element, key.Get(), key.GetHash(), stored);
  return true;
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
  return WriteText(name, "BOOL", value ? "1" : "0");
}

bool CXmlBaseDataObject::WriteInt(const char* name, const int& value)
{
  char digits[kNumberCapacity];
  return WriteText(name, "INTEGER", FormatInteger(value, digits));
}

bool CXmlBaseDataObject::WriteInt64(const char* name, const int64_t& value)
{
  char digits[kNumberCapacity];
  return WriteText(name, "INTEGER64", FormatInteger(value, digits));
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value)
{
  char digits[kNumberCapacity];
  return WriteText(name, "FLOAT", FormatFloating(value, 9, digits));
}

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
  char digits[kNumberCapacity];
  return WriteText(name, "DOUBLE", FormatFloating(value, 17, digits));
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* value)
{
  return WriteText(name, "STRING", value != nullptr ? value : "");
}

bool CXmlBaseDataObject::WriteData(const char* name, const void* data, uint64_t size)
{
  std::unique_ptr<char[]> text(EncodeStandardBase64(data, size));
  if (text == nullptr)
    return false;
  return WriteText(name, "DATA", text.get());
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
  if (!CanWrite(name) || m_tree->GetDepth(m_element) >= kMaxElementDepth)
    return false;
  const CKey key(name, m_layout == ELayout::kTypedElements);
  if (m_layout == ELayout::kAttributes)
  {
    const CXmlTree::NodeId ahead = m_tree->WriteAheadElement(m_element, key.Get(), key.GetHash());
    if (ahead != CXmlTree::kNoNode)
    {
      CXmlBaseDataObject level(m_tree, ahead, GetLayout(), m_context, m_incremental);
      const bool written = object.SerializeTo(level);
      m_tree->CloseWrittenAhead(ahead);
      return written;
    }
  }
  RemoveKey(key);
  const CXmlTree::NodeId child = m_layout == ELayout::kTypedElements
                                     ? m_tree->AppendKeyedElement(m_element, "OBJECT", key.Get())
                                     : m_tree->AppendElement(m_element, key.Get());
  CXmlBaseDataObject level(m_tree, child, GetLayout(), m_context, m_incremental);
  return object.SerializeTo(level);
}

bool CXmlBaseDataObject::RemoveValue(const char* name)
{
  if (!HasElement())
    return false;
  if (!IsUsableName(name))
    return true;
  RemoveKey(CKey(name, m_layout == ELayout::kTypedElements));
  return true;
}

void CXmlBaseDataObject::Clear()
{
  if (!HasElement())
    return;
  if (m_layout == ELayout::kAttributes)
    m_tree->RemoveAttributes(m_element);
  m_tree->RemoveChildren(m_element);
}

} // namespace Korva::Serialization
