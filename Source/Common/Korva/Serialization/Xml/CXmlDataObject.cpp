#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <Korva/Serialization/Xml/CXmlParser.h>
#include <Korva/Serialization/Xml/CXmlPrinter.h>
#include <Korva/Serialization/Xml/XmlCharacterRules.h>
#include <Korva/Serialization/Xml/XmlCodec.h>
#include <Korva/Serialization/Xml/XmlDocumentEncoding.h>
#include <Korva/System/Files/WholeFiles.h>

#include <utf8.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace Korva::Serialization {
namespace {

// The printed size of a document of that many text bytes, about: names and
// values come with their quotes, brackets and end tags.
size_t PrintedSizeGuess(const CXmlTree& document)
{
  return document.GetTextBytes() + document.GetTextBytes() / 2;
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
// in at most a few times the time of a plain one of the same size. Our own
// parser looks names up in an index, but keeps the limits: documents saved
// before were held to them, and every text keeps the verdict it had.
uint64_t AttributeComparisonBudget(size_t length)
{
  constexpr uint64_t kWidest = CXmlBaseDataObject::kMaxAttributesPerElement;
  return kWidest * kWidest + 8 * static_cast<uint64_t>(length);
}

// The bytes that count inside a start tag.
constexpr std::array<bool, 256> MakeTagStops()
{
  std::array<bool, 256> stops{};
  for (const unsigned char c : {'"', '\'', '=', '>'})
    stops[c] = true;
  return stops;
}

constexpr std::array<bool, 256> kTagStops = MakeTagStops();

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
          // A value ends only at its own quote.
          position = std::min(text.find(quote, position), text.size() - 1);
          quote = 0;
        }
        else if (c == '"' || c == '\'')
          quote = c;
        else if (c == '=' && ++attributes > CXmlBaseDataObject::kMaxAttributesPerElement)
          return false;
        else if (c == '>')
          break;
        else
        {
          // A name or the space between attributes: on to the next byte
          // that counts.
          while (position + 1 < text.size() && !kTagStops[static_cast<unsigned char>(text[position + 1])])
            ++position;
        }
      }
      spent += attributes * attributes;
      if (spent > budget)
        return false;
    }
  }
  return true;
}

// Whether text is UTF-8, looking at each run of bytes from 0x80 up alone:
// an ASCII byte is a whole sequence, so the runs between them are valid
// exactly when the text is. Documents are mostly ASCII, which passes eight
// bytes a step.
bool IsUtf8(std::string_view text)
{
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  while (i < text.size())
  {
    uint64_t word = 0;
    if (i + 8 <= text.size() && (std::memcpy(&word, text.data() + i, sizeof word), (word & kHighBits) == 0))
    {
      i += 8;
      continue;
    }
    if (static_cast<unsigned char>(text[i]) < 0x80)
    {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
      ++end;
    if (!utf8::is_valid(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(end)))
      return false;
    i = end;
  }
  return true;
}

// Why text fails the checks made before parsing, with where when one byte
// is at fault: "not UTF-8" is what a file saved in another encoding without
// saying so shows, and the offset lets its owner find the character.
std::string DescribeRefusedText(std::string_view text)
{
  // A binary file is rarely valid UTF-8 up to its first NUL: said as
  // not UTF-8 first.
  if (!IsUtf8(text))
    return "text that is not UTF-8 at byte " + std::to_string(utf8::find_invalid(text.begin(), text.end()) - text.begin());
  if (const void* nul = std::memchr(text.data(), 0, text.size()); nul != nullptr)
    return "a NUL byte at byte " + std::to_string(static_cast<const char*>(nul) - text.data());
  if (!KeepsXmlCharacterRules(text))
    return "a character that XML does not allow";
  return "more attributes than a document of its size may hold";
}

} // namespace

CXmlDocHolder::CXmlDocHolder(int layout)
    : m_document(std::make_unique<CXmlTree>(CXmlBaseDataObject::ChildKeyOf(layout)))
{}
CXmlDocHolder::~CXmlDocHolder() = default;

CXmlDataObject::CXmlDataObject(const char* rootName, int layout)
    : CXmlDocHolder(layout), CXmlBaseDataObject(nullptr, CXmlTree::kNoNode, layout, nullptr, false)
{
  m_document->Reset(XmlCodec::EncodeName(rootName != nullptr && rootName[0] != '\0' ? rootName : "Root"));
  SetElement(m_document.get(), m_document->GetRoot());
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : CXmlDocHolder(other.GetLayout()),
      CXmlBaseDataObject(nullptr, CXmlTree::kNoNode, other.GetLayout(), other.GetContext(), other.IsIncremental())
{
  // Through the text, so that the copy is what a reload of the saved
  // document gives.
  m_document->Clear();
  CXmlPrinter printed(true, PrintedSizeGuess(*other.m_document));
  other.m_document->Print(printed);
  if (CXmlParser::Parse(printed.GetText(), *m_document).loaded)
    SetElement(m_document.get(), m_document->GetRoot());
}

CXmlDataObject::~CXmlDataObject() = default;

bool CXmlDataObject::SaveToString(char*& text) const
{
  CXmlPrinter printed(true, PrintedSizeGuess(*m_document));
  m_document->Print(printed);
  text = printed.Release().release();
  return true;
}

bool CXmlDataObject::IsAcceptedText(std::string_view text)
{
  // A NUL is no XML character anywhere; a parser would stop at it and take
  // what comes before for the whole document.
  return std::memchr(text.data(), 0, text.size()) == nullptr && IsUtf8(text) && KeepsXmlCharacterRules(text) &&
         IsWithinAttributeLimits(text);
}

bool CXmlDataObject::LoadFromString(const char* text, uint64_t length)
{
  m_document->Clear();
  SetElement(m_document.get(), CXmlTree::kNoNode);
  m_loadError.clear();
  if (text == nullptr)
  {
    m_loadError = "no text";
    return false;
  }
  const std::string_view document(text, static_cast<size_t>(length));
  if (!IsAcceptedText(document))
  {
    m_loadError = DescribeRefusedText(document);
    return false;
  }
  const CXmlParser::SResult parsed = CXmlParser::Parse(document, *m_document);
  if (!parsed.loaded)
  {
    m_loadError = std::string(parsed.reason) + " at byte " + std::to_string(parsed.offset);
    return false;
  }
  SetElement(m_document.get(), m_document->GetRoot());
  return true;
}

std::string_view CXmlDataObject::GetRootName() const
{
  const CXmlTree* tree = GetTree();
  return tree != nullptr && GetElement() != CXmlTree::kNoNode ? tree->GetName(GetElement()) : std::string_view();
}

bool CXmlDataObject::LoadFromFile(const char* path, uint64_t maxBytes)
{
  std::string text;
  const System::EFileReadResult read = System::ReadWholeTextFile(path, text, maxBytes);
  if (read != System::EFileReadResult::kRead)
  {
    LoadFromString(nullptr, 0);
    m_loadError = System::DescribeFileReadResult(read);
    return false;
  }
  std::string problem;
  if (!XmlDocumentEncoding::ConvertToUtf8(text, problem))
  {
    LoadFromString(nullptr, 0);
    m_loadError = std::move(problem);
    return false;
  }
  return LoadFromString(text.c_str(), text.size());
}

// The document goes to a file beside the target first and replaces it only
// once every byte is written, so that a failed save (a full disk, an I/O
// error) reports false and leaves the file saved before as it was.
bool CXmlDataObject::SaveToFile(const char* path, std::string* problem) const
{
  const auto fail = [problem](std::string why) {
    if (problem != nullptr)
      *problem = std::move(why);
    return false;
  };
  if (path == nullptr || path[0] == '\0')
    return fail("no file name");
  // Indented printing needs the nodes of what was written ahead.
  m_document->Settle();
  CXmlPrinter printer(false, 2 * m_document->GetTextBytes());
  m_document->Print(printer);
  if (std::string why = System::ReplaceFile(path, printer.GetText()); !why.empty())
    return fail(std::move(why));
  return true;
}

} // namespace Korva::Serialization
