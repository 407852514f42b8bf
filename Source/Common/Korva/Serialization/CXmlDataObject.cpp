#include <Korva/Serialization/CXmlDataObject.h>

#include <Korva/Serialization/XmlCharacterRules.h>
#include <Korva/Serialization/XmlCodec.h>

#include <tinyxml2.h>
#include <utf8.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace Korva::Serialization {
namespace {

std::unique_ptr<tinyxml2::XMLDocument> MakeDocument()
{
  return std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
}

size_t SkipPast(std::string_view text, size_t position, std::string_view terminator)
{
  const size_t found = text.find(terminator, position);
  return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// tinyxml2 checks each attribute it parses against the ones before it in its
// element, so an element of n attributes costs about n * n / 2 name
// comparisons. A document may spend the square of the widest element once,
// and beyond that a few comparisons per byte: so a hostile document parses
// in at most a few times the time of a plain one of the same size.
uint64_t AttributeComparisonBudget(size_t length)
{
  constexpr uint64_t kWidest = CXmlBaseDataObject::kMaxAttributesPerElement;
  return kWidest * kWidest + 8 * static_cast<uint64_t>(length);
}

// Whether every start tag holds at most the attributes an element may hold
// and the whole document stays within the comparison budget (attributes
// counted as '=' outside quoted values), past comments, character data,
// declarations and end tags. Text that is not well formed may be counted
// roughly; the parser refuses it anyway.
bool IsWithinAttributeLimits(std::string_view text)
{
  const uint64_t budget = AttributeComparisonBudget(text.size());
  uint64_t spent = 0;
  size_t position = 0;
  while ((position = text.find('<', position)) != std::string_view::npos)
  {
    const std::string_view rest = text.substr(position);
    if (rest.starts_with("<!--"))
      position = SkipPast(text, position, "-->");
    else if (rest.starts_with("<![CDATA["))
      position = SkipPast(text, position, "]]>");
    else if (rest.starts_with("<?") || rest.starts_with("<!") || rest.starts_with("</"))
      position = SkipPast(text, position, ">");
    else
    {
      uint64_t attributes = 0;
      char quote = 0;
      for (++position; position < text.size(); ++position)
      {
        const char c = text[position];
        if (quote != 0)
        {
          if (c == quote)
            quote = 0;
        }
        else if (c == '"' || c == '\'')
          quote = c;
        else if (c == '=' && ++attributes > CXmlBaseDataObject::kMaxAttributesPerElement)
          return false;
        else if (c == '>')
          break;
      }
      spent += attributes * attributes;
      if (spent > budget)
        return false;
    }
  }
  return true;
}

bool IsUtf8(const char* text)
{
  return text == nullptr || utf8::is_valid(text, text + std::strlen(text));
}

// Names, attribute values and texts after the parser has replaced character
// references: a reference to a surrogate gives bytes that are not UTF-8,
// which a saved copy could not load again.
bool HoldsOnlyUtf8(const tinyxml2::XMLNode& node)
{
  if (!IsUtf8(node.Value()))
    return false;
  if (const tinyxml2::XMLElement* element = node.ToElement())
  {
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
      if (!IsUtf8(attribute->Name()) || !IsUtf8(attribute->Value()))
        return false;
    }
  }
  for (const tinyxml2::XMLNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling())
  {
    if (!HoldsOnlyUtf8(*child))
      return false;
  }
  return true;
}

// One element and nothing else but the declaration, comments, processing
// instructions, a document type and white space, all of it UTF-8: what is
// accepted must also load again once saved.
bool IsOneElement(const tinyxml2::XMLDocument& document)
{
  int elements = 0;
  for (const tinyxml2::XMLNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling())
  {
    if (node->ToElement() != nullptr)
      ++elements;
    else if (const tinyxml2::XMLText* text = node->ToText())
    {
      const char* value = text->Value();
      if (text->CData() || value[std::strspn(value, " \t\r\n")] != '\0')
        return false;
    }
  }
  return elements == 1 && HoldsOnlyUtf8(document);
}

// What character references can put into a value but a saved copy would not
// read back: a carriage return (saved raw, it reads as a line feed) and an
// element's text of white space only (dropped by the parser).
bool HoldsCarriageReturn(const char* value) { return std::strchr(value, '\r') != nullptr; }
bool IsWhiteSpaceOnly(const char* value) { return value[0] != '\0' && value[std::strspn(value, " \t\n\r")] == '\0'; }

// Gives such values under node the form the writer gives them, which reads
// the same and reloads the same.
void KeepValuesAsRead(tinyxml2::XMLNode& node)
{
  if (tinyxml2::XMLElement* element = node.ToElement())
  {
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
      if (HoldsCarriageReturn(attribute->Value()))
        element->SetAttribute(attribute->Name(),
                              XmlCodec::EncodeText(XmlCodec::DecodeText(attribute->Value())).c_str());
    }
  }
  else if (tinyxml2::XMLText* text = node.ToText(); text != nullptr && !text->CData())
  {
    if (HoldsCarriageReturn(text->Value()) || IsWhiteSpaceOnly(text->Value()))
      text->SetValue(XmlCodec::EncodeElementText(XmlCodec::DecodeText(text->Value())).c_str());
  }
  for (tinyxml2::XMLNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling())
    KeepValuesAsRead(*child);
}

// White space beside the root holds no value. The parser keeps it only when
// a reference made it ("&#xD;"), and a carriage return there would come back
// as a line feed: it is dropped, so that a saved document saves the same
// once reloaded.
void DropWhiteSpaceBesideTheRoot(tinyxml2::XMLDocument& document)
{
  tinyxml2::XMLNode* node = document.FirstChild();
  while (node != nullptr)
  {
    tinyxml2::XMLNode* next = node->NextSibling();
    if (node->ToText() != nullptr)
      document.DeleteChild(node);
    node = next;
  }
}

std::string PrintCompact(const tinyxml2::XMLDocument& document)
{
  tinyxml2::XMLPrinter printer(nullptr, true);
  document.Print(&printer);
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

} // namespace

CXmlDocHolder::CXmlDocHolder() : m_document(MakeDocument()) {}
CXmlDocHolder::~CXmlDocHolder() = default;

CXmlDataObject::CXmlDataObject(const char* rootName, int layout) : CXmlBaseDataObject(nullptr, layout, nullptr, false)
{
  m_document->InsertEndChild(m_document->NewDeclaration());
  const std::string storedName = XmlCodec::EncodeName(rootName != nullptr && rootName[0] != '\0' ? rootName : "Root");
  tinyxml2::XMLElement* root = m_document->NewElement(storedName.c_str());
  m_document->InsertEndChild(root);
  SetElement(root);
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : CXmlDocHolder(), CXmlBaseDataObject(nullptr, other.GetLayout(), other.GetContext(), other.IsIncremental())
{
  const std::string text = PrintCompact(*other.m_document);
  if (m_document->Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS)
    SetElement(m_document->FirstChildElement());
}

CXmlDataObject::~CXmlDataObject() = default;

bool CXmlDataObject::SaveToString(char*& text) const
{
  const std::string printed = PrintCompact(*m_document);
  text = new char[printed.size() + 1];
  std::memcpy(text, printed.c_str(), printed.size() + 1);
  return true;
}

bool CXmlDataObject::LoadFromString(const char* text, uint64_t length)
{
  m_document->Clear();
  SetElement(nullptr);
  // A NUL is no XML character anywhere; the parser would stop at it and
  // take what comes before for the whole document.
  if (text == nullptr || std::memchr(text, 0, static_cast<size_t>(length)) != nullptr ||
      !utf8::is_valid(text, text + length))
    return false;
  const std::string_view document(text, static_cast<size_t>(length));
  if (!KeepsXmlCharacterRules(document) || !IsWithinAttributeLimits(document))
    return false;
  if (m_document->Parse(text, static_cast<size_t>(length)) != tinyxml2::XML_SUCCESS || !IsOneElement(*m_document))
  {
    m_document->Clear();
    return false;
  }
  KeepValuesAsRead(*m_document->FirstChildElement());
  DropWhiteSpaceBesideTheRoot(*m_document);
  SetElement(m_document->FirstChildElement());
  return GetElement() != nullptr;
}

bool CXmlDataObject::LoadFromFile(const char* path)
{
  if (path == nullptr)
  {
    LoadFromString(nullptr, 0);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    LoadFromString(nullptr, 0);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return LoadFromString(text.c_str(), text.size());
}

// The document goes to a file beside the target first and replaces it only
// once every byte is written, so that a failed save (a full disk, an I/O
// error) reports false and leaves the file saved before as it was.
bool CXmlDataObject::SaveToFile(const char* path) const
{
  if (path == nullptr || path[0] == '\0')
    return false;
  tinyxml2::XMLPrinter printer(nullptr, false);
  m_document->Print(&printer);
  const auto size = static_cast<std::streamsize>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
  // A link stays a link: the file it points at is the one replaced.
  std::filesystem::path target(path);
  std::error_code linkError;
  if (std::filesystem::is_symlink(target, linkError))
  {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, linkError);
    if (!linkError)
      target = resolved;
  }
  std::filesystem::path temporary = target;
  temporary += ".saving";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file)
      return false;
    file.write(printer.CStr(), size);
    file.close();
    if (!file)
    {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error)
  {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

} // namespace Korva::Serialization
