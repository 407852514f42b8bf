/*
 * Stores named values on one level of a tinyxml2 tree, as attributes, as text elements or as typed
 * elements that carry a name attribute, depending on the layout. Reads go through FindValue, which
 * finds the stored text, and then parse, decode or copy it. Value writes turn into text and meet
 * in WriteText, which removes what the name held before adding the new entry. Nested objects get a
 * child element and a temporary level of their own around it. Large levels also keep a lookup
 * index, so a change to the tree has to be matched by a change to the index or the count.
 */
#include <Korva/Serialization/CXmlBaseDataObject.h>

#include <Korva/CoreUtilities/TextFunctions.h>
#include <Korva/Serialization/Base64.h>
#include <Korva/Serialization/IDeSerialize.h>
#include <Korva/Serialization/ISerialize.h>
#include <Korva/Serialization/XmlCodec.h>

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace Korva::Serialization {
namespace {

constexpr const char* kNameAttribute = "name";

// Levels with more names than this are looked up through an index.
constexpr int kIndexedLevelSize = 64;

bool IsUsableName(const char* name)
{
  return name != nullptr && name[0] != '\0';
}

std::string FormatInteger(int64_t value)
{
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion cannot run
  // out of room and its error code needs no test.
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

// The shortest "%.<precision>g" form; to_chars never looks at the locale.
std::string FormatFloating(double value, int precision)
{
  // With the 17 digits asked for at most, a sign, a point and an exponent such as e-308 bring the
  // text to 24 characters, well inside the buffer.
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, precision);
  return std::string(digits, result.ptr);
}

// The longest number at the start of text after white space, as a formatted
// extraction in the "C" locale would take it; false when there is none or it
// does not fit the type.
template <class T>
bool ParseNumber(const char* text, T& value)
{
  if (text == nullptr)
    return false;
  // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
  while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
    ++text;
  // from_chars accepts no leading plus, so one is skipped here. A sign after it keeps the plus in
  // place, so that "+-5" is refused instead of being read as -5.
  if (*text == '+' && text[1] != '-' && text[1] != '+')
    ++text;
  const char* end = text + std::strlen(text);
  T parsed{};
  // Parsing stops at the first character that does not belong to the number and ignores the rest:
  // for an int, "12abc" gives 12 and "3.7" gives 3. On an error the caller's value stays as it
  // was.
  const auto result = std::from_chars(text, end, parsed);
  if (result.ec != std::errc())
    return false;
  value = parsed;
  return true;
}

// A bool is stored as a number: 0 is false, any other number true.
bool ParseBool(const char* text, bool& value)
{
  // Going through double lets "0.5" count as true, where an integer parse would stop at 0. Words
  // such as "true" are not numbers and fail.
  double number = 0;
  if (!ParseNumber(text, number))
    return false;
  value = number != 0;
  return true;
}

// The text must not be null; ReadString tests for that first.
std::string StoredText(const char* text)
{
  return XmlCodec::NeedsDecoding(text) ? XmlCodec::DecodeText(text) : std::string(text);
}

// Counts the element itself and its ancestors, so a root has depth 1 and its child depth 2. The
// walk ends at the document node, which is no element.
int DepthOf(const tinyxml2::XMLElement* element)
{
  int depth = 0;
  for (const tinyxml2::XMLNode* node = element; node != nullptr && node->ToElement() != nullptr; node = node->Parent())
    ++depth;
  return depth;
}

// from_chars has no form for bool, so that type is sent to ParseBool at compile time.
template <class T>
bool ReadParsed(const char* text, T& value)
{
  if constexpr (std::is_same_v<T, bool>)
    return ParseBool(text, value);
  else
    return ParseNumber(text, value);
}

} // namespace

// A null element is allowed: reads and writes then return false until one is set. The names are
// counted, and indexed if need be, right here, so opening a large level costs one walk over it.
CXmlBaseDataObject::CXmlBaseDataObject(tinyxml2::XMLElement* element, int layout, const void* context, bool incremental)
    : m_element(element), m_layout(ToLayout(layout)), m_context(context), m_incremental(incremental)
{
  RebuildLookupIndex();
}

CXmlBaseDataObject::~CXmlBaseDataObject() = default;

// Numbers other than 0 and 2 have always meant the text elements.
CXmlBaseDataObject::ELayout CXmlBaseDataObject::ToLayout(int layout)
{
  if (layout == 0)
    return ELayout::kAttributes;
  return layout == 2 ? ELayout::kTypedElements : ELayout::kTextElements;
}

// Keys point into the document's own texts (attribute and element names, the
// "name" attribute of layout 2), which live as long as what they name. The
// first of equal names wins, as a walk would find it; only loaded documents
// can hold equal names, and removing one of those rebuilds the index.
struct CXmlBaseDataObject::SLookupIndex
{
  // Filled in every layout, but values are looked up here in layout 0 only; there the children map
  // serves nested objects.
  std::unordered_map<std::string_view, const tinyxml2::XMLAttribute*> attributes;
  std::unordered_map<std::string_view, tinyxml2::XMLElement*> children;
  // Set when a child's key was already taken. The map then knows only the first of the equal
  // children, and erasing that entry would hide the others.
  bool hasEqualChildNames = false;
};

namespace {

// Null for a typed element without a name attribute. Such a child counts towards the level's size
// but cannot be found by name.
const char* ChildKey(const tinyxml2::XMLElement* child, bool typedElements)
{
  return typedElements ? child->Attribute(kNameAttribute) : child->Name();
}

// The number of attributes and element children, counted up to one past
// kIndexedLevelSize.
int CountNamesUpToIndexedSize(const tinyxml2::XMLElement* element)
{
  int size = 0;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute();
       attribute != nullptr && size <= kIndexedLevelSize; attribute = attribute->Next())
    ++size;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr && size <= kIndexedLevelSize;
       child = child->NextSiblingElement())
    ++size;
  return size;
}

} // namespace

// Null means that the level is small and lookups walk the tree.
const CXmlBaseDataObject::SLookupIndex* CXmlBaseDataObject::GetLookupIndex() const
{
  return m_index.get();
}

// Starts from the tree alone, so it is right after any change to it. The old index goes first
// because its keys may point to texts that have been deleted.
void CXmlBaseDataObject::RebuildLookupIndex()
{
  m_index.reset();
  // Exact up to 64; a result of 65 only says that there are more, which is enough to choose the
  // index.
  m_smallLevelSize = m_element != nullptr ? CountNamesUpToIndexedSize(m_element) : 0;
  if (m_smallLevelSize <= kIndexedLevelSize)
    return;
  auto index = std::make_unique<SLookupIndex>();
  for (const tinyxml2::XMLAttribute* attribute = m_element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
    index->attributes.emplace(attribute->Name(), attribute);
  for (tinyxml2::XMLElement* child = m_element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    // emplace leaves an existing entry alone and reports false, which keeps the first child and
    // records the clash.
    if (const char* key = ChildKey(child, m_layout == ELayout::kTypedElements))
      index->hasEqualChildNames |= !index->children.emplace(key, child).second;
  }
  m_index = std::move(index);
}

// Takes +1 or -1 after the tree has changed. Once an index exists the count is no longer kept, and
// the callers update the maps themselves. An index stays when its level shrinks, until a rebuild
// finds 64 names or fewer.
void CXmlBaseDataObject::CountChange(int names)
{
  if (m_index != nullptr)
    return;
  m_smallLevelSize += names;
  // Grown past the size where walking pays: index it now, in the write,
  // so that reads never change the object.
  if (m_smallLevelSize > kIndexedLevelSize)
    RebuildLookupIndex();
}

bool CXmlBaseDataObject::HasWidestElement() const
{
  // A level too small for an index is far below the limit.
  const SLookupIndex* index = GetLookupIndex();
  return index != nullptr && static_cast<int>(index->attributes.size()) >= kMaxAttributesPerElement;
}

// The child must already be inserted and, in layout 2, have its name attribute, since both the
// rebuild and the key depend on them. If CountChange has just built the index, the child is in it
// and the emplace below changes nothing.
void CXmlBaseDataObject::IndexNewChild(tinyxml2::XMLElement* child)
{
  CountChange(1);
  if (m_index == nullptr)
    return;
  if (const char* key = ChildKey(child, m_layout == ELayout::kTypedElements))
    m_index->children.emplace(key, child);
}

bool CXmlBaseDataObject::IsIncremental() const
{
  return m_incremental;
}
const void* CXmlBaseDataObject::GetContext() const
{
  return m_context;
}

// Takes the name in two forms: storedName is the encoded element name, while layout 2 compares the
// name attribute, which is encoded as text and not as a name.
tinyxml2::XMLElement* CXmlBaseDataObject::FindChild(const std::string& storedName, const char* name) const
{
  if (m_element == nullptr || storedName.empty())
    return nullptr;
  if (const SLookupIndex* index = GetLookupIndex())
  {
    const std::string key = m_layout == ELayout::kTypedElements ? XmlCodec::EncodeText(name) : storedName;
    const auto found = index->children.find(key);
    return found != index->children.end() ? found->second : nullptr;
  }
  if (m_layout != ELayout::kTypedElements)
    return m_element->FirstChildElement(storedName.c_str());
  const std::string storedValue = XmlCodec::EncodeText(name);
  for (tinyxml2::XMLElement* child = m_element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    const char* attribute = child->Attribute(kNameAttribute);
    if (attribute != nullptr && storedValue == attribute)
      return child;
  }
  return nullptr;
}

// The result tells whether the name exists, and text may still be null when it does: for an
// element without text, or in layout 0 for a nested object. Callers must treat the two answers
// separately.
bool CXmlBaseDataObject::FindValue(const char* name, const char*& text) const
{
  text = nullptr;
  if (m_element == nullptr || !IsUsableName(name))
    return false;
  const std::string storedName = XmlCodec::EncodeName(name);
  if (m_layout == ELayout::kAttributes)
  {
    if (const SLookupIndex* index = GetLookupIndex())
    {
      const auto found = index->attributes.find(storedName);
      text = found != index->attributes.end() ? found->second->Value() : nullptr;
    }
    else
    {
      text = m_element->Attribute(storedName.c_str());
    }
    if (text != nullptr)
      return true;
  }
  // In layout 0 this is reached only when no attribute has the name, so an attribute hides a child
  // of the same name.
  const tinyxml2::XMLElement* child = FindChild(storedName, name);
  if (child == nullptr)
    return false;
  if (m_layout != ELayout::kAttributes)
    text = child->GetText();
  return true;
}

// Absent and empty both come out as null here, which suits the number reads: ParseNumber refuses
// null, and they return false with the value untouched.
const char* CXmlBaseDataObject::FindText(const char* name) const
{
  const char* text = nullptr;
  FindValue(name, text);
  return text;
}

// Also true for an empty element and for a nested object.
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

// A value that is present but has no text gives an empty string and true; a missing one gives
// false and leaves value alone.
bool CXmlBaseDataObject::ReadString(const char* name, char*& value) const
{
  const char* text = nullptr;
  if (!FindValue(name, text))
    return false;
  value = CoreUtilities::DuplicateString(text != nullptr ? StoredText(text).c_str() : "");
  return true;
}

// An empty value succeeds with null data and size 0, so a null pointer alone is no sign of
// failure. On false neither output is changed. The buffer is an array of uint8_t.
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
    // The caller never learns of this buffer when the size does not fit an int, so it has to be
    // released here.
    delete[] static_cast<uint8_t*>(decoded);
    return false;
  }
  data = decoded;
  size = static_cast<int>(decodedSize);
  return true;
}

// Fills a buffer the caller owns. A null buffer only asks for the size; otherwise size holds the
// room on entry and the bytes written on success.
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
  // Nothing is written in this case. With 3 bytes needed and a size of 2, the call returns false
  // and sets size to 3, so that the caller can try again with enough room.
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
  if (!IsUsableName(name))
    return false;
  tinyxml2::XMLElement* child = FindChild(XmlCodec::EncodeName(name), name);
  if (child == nullptr)
    return false;
  // This level lives only for the call, so the object must not keep a reference to it. Layout,
  // context and the incremental flag pass down unchanged.
  CXmlBaseDataObject level(child, GetLayout(), m_context, m_incremental);
  return object.DeSerializeFrom(level);
}

bool CXmlBaseDataObject::CanWrite(const char* name) const
{
  return m_element != nullptr && m_element->GetDocument() != nullptr && IsUsableName(name);
}

// Kind is used in layout 2 only, as the element's name: an int 5 called count becomes <INTEGER
// name="count">5</INTEGER>. The tests come before the removal, so a write they refuse leaves the
// old value in place.
bool CXmlBaseDataObject::WriteText(const char* name, const char* kind, const std::string& text)
{
  // Outside layout 0 a value is a child element too, and must not sink
  // below the depth that a document read back may hold.
  if (!CanWrite(name) || (m_layout != ELayout::kAttributes && DepthOf(m_element) >= kMaxElementDepth))
    return false;
  // In layout 0 this takes away an attribute and also a nested object of the same name, so a value
  // can take the place of an object.
  RemoveValue(name);
  const std::string storedName = XmlCodec::EncodeName(name);
  // An attribute keeps white space; an element's text of white space only
  // would be dropped by the parser.
  const std::string storedText = m_layout == ELayout::kAttributes ? XmlCodec::EncodeText(text) : XmlCodec::EncodeElementText(text);
  tinyxml2::XMLDocument* document = m_element->GetDocument();
  if (m_layout == ELayout::kAttributes)
  {
    // Tested after the removal, so replacing an attribute of a full element succeeds: the old one
    // has just made room.
    if (HasWidestElement())
      return false;
    m_element->SetAttribute(storedName.c_str(), storedText.c_str());
    CountChange(1);
    if (m_index != nullptr)
    {
      // The key must be the attribute's own name in the document, since storedName ends with this
      // call. If CountChange has just built the index, the entry is already there and stays.
      const tinyxml2::XMLAttribute* attribute = m_element->FindAttribute(storedName.c_str());
      m_index->attributes.emplace(attribute->Name(), attribute);
    }
    return true;
  }
  tinyxml2::XMLElement* child = nullptr;
  if (m_layout == ELayout::kTypedElements)
  {
    child = document->NewElement(kind);
    child->SetAttribute(kNameAttribute, XmlCodec::EncodeText(name).c_str());
  }
  else
  {
    child = document->NewElement(storedName.c_str());
  }
  child->SetText(storedText.c_str());
  m_element->InsertEndChild(child);
  IndexNewChild(child);
  return true;
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
  return WriteText(name, "BOOL", value ? "1" : "0");
}

bool CXmlBaseDataObject::WriteInt(const char* name, const int& value)
{
  return WriteText(name, "INTEGER", FormatInteger(value));
}

bool CXmlBaseDataObject::WriteInt64(const char* name, const int64_t& value)
{
  return WriteText(name, "INTEGER64", FormatInteger(value));
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value)
{
  // Nine significant digits are enough to get the same float back: 0.1f is stored as 0.100000001.
  return WriteText(name, "FLOAT", FormatFloating(value, 9));
}

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
  // A double needs 17 significant digits to read back as the same value.
  return WriteText(name, "DOUBLE", FormatFloating(value, 17));
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* value)
{
  // Null is stored as an empty string, so it reads back as present and empty.
  return WriteText(name, "STRING", value != nullptr ? value : "");
}

bool CXmlBaseDataObject::WriteData(const char* name, const void* data, uint64_t size)
{
  // Encoding comes first, so that a failure here leaves the earlier value untouched.
  std::unique_ptr<char[]> text(EncodeStandardBase64(data, size));
  if (text == nullptr)
    return false;
  return WriteText(name, "DATA", text.get());
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
  // An object is a child element in every layout, so the depth limit applies without a look at the
  // layout.
  if (!CanWrite(name) || DepthOf(m_element) >= kMaxElementDepth)
    return false;
  RemoveValue(name);
  tinyxml2::XMLDocument* document = m_element->GetDocument();
  tinyxml2::XMLElement* child = nullptr;
  if (m_layout == ELayout::kTypedElements)
  {
    child = document->NewElement("OBJECT");
    child->SetAttribute(kNameAttribute, XmlCodec::EncodeText(name).c_str());
  }
  else
  {
    child = document->NewElement(XmlCodec::EncodeName(name).c_str());
  }
  // The child joins the tree before the object is written, because deeper writes measure their
  // depth by walking up through the parents.
  m_element->InsertEndChild(child);
  IndexNewChild(child);
  CXmlBaseDataObject level(child, GetLayout(), m_context, m_incremental);
  return object.SerializeTo(level);
}

// A name that is not there, or is unusable, still gives true; only a missing element gives false.
bool CXmlBaseDataObject::RemoveValue(const char* name)
{
  if (m_element == nullptr)
    return false;
  if (!IsUsableName(name))
    return true;
  const std::string storedName = XmlCodec::EncodeName(name);
  tinyxml2::XMLElement* child = FindChild(storedName, name);
  SLookupIndex* index = m_index.get();
  bool rebuild = false;
  if (m_layout == ELayout::kAttributes)
  {
    // The map entry goes before the attribute does, because its key points into the attribute's
    // name.
    const bool present = index != nullptr ? index->attributes.erase(storedName) > 0
                                          : m_element->FindAttribute(storedName.c_str()) != nullptr;
    if (present)
    {
      m_element->DeleteAttribute(storedName.c_str());
      CountChange(-1);
    }
  }
  if (child == nullptr)
    return true;
  // With equal names the index cannot be patched: of two children called a, removing the first
  // must make the second the one that is found. Otherwise the entry is erased while the child
  // still holds the text of its key.
  if (index != nullptr && index->hasEqualChildNames)
    rebuild = true;
  else if (index != nullptr)
    index->children.erase(ChildKey(child, m_layout == ELayout::kTypedElements));
  m_element->DeleteChild(child);
  // A rebuild counts the level anew, so CountChange must not run as well.
  if (rebuild)
    RebuildLookupIndex();
  else
    CountChange(-1);
  return true;
}

void CXmlBaseDataObject::Clear()
{
  if (m_element == nullptr)
    return;
  // Attributes are values in layout 0 only. In layout 2 a nested element's name attribute is what
  // its parent finds it by, so it has to stay. The loop asks for the first attribute each time
  // because the deletion ends the one it held.
  if (m_layout == ELayout::kAttributes)
    while (const tinyxml2::XMLAttribute* attribute = m_element->FirstAttribute())
      m_element->DeleteAttribute(attribute->Name());
  m_element->DeleteChildren();
  RebuildLookupIndex();
}

} // namespace Korva::Serialization
