#include <Korva/Serialization/Xml/XmlDocumentEncoding.h>

#include <Korva/CoreUtilities/TextFunctions.h>

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace Korva::Serialization::XmlDocumentEncoding {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsXmlSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the value of the declaration's encoding stands in text: its offset
// and size, or npos when there is no declaration or it names no encoding.
struct SValueSpan
{
  size_t offset = std::string_view::npos;
  size_t size = 0;
};

SValueSpan FindDeclaredEncoding(std::string_view text)
{
  const size_t start = text.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  const std::string_view rest = text.substr(start);
  if (!rest.starts_with("<?xml") || rest.size() < 6 || !IsXmlSpace(rest[5]))
    return {};
  const std::string_view declaration = rest.substr(0, rest.find("?>"));
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos)
    return {};
  at += 8;
  while (at < declaration.size() && IsXmlSpace(declaration[at]))
    ++at;
  if (at >= declaration.size() || declaration[at] != '=')
    return {};
  ++at;
  while (at < declaration.size() && IsXmlSpace(declaration[at]))
    ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
    return {};
  const size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos)
    return {};
  return {start + at + 1, end - at - 1};
}

// The encoding the first bytes show, the way an XML processor tells it
// before it reads the declaration; "" for an ASCII-compatible document.
std::string_view DetectedEncoding(std::string_view bytes)
{
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with(std::string_view("<\0?\0", 4)))
    return "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with(std::string_view("\0<\0?", 4)))
    return "UTF-16BE";
  return {};
}

// Texts in an 8-bit document that need no conversion: UTF-8 itself, and the
// 16-bit names, which such a document can only carry mislabelled (tools
// that write a string's declaration into a UTF-8 file); reading it as the
// UTF-8 it is keeps what loaded before.
bool IsReadAsItIs(std::string_view encoding)
{
  const std::string name = CoreUtilities::ToLowerASCII(std::string(encoding));
  const std::string_view lower(name);
  return lower.empty() || lower == "utf-8" || lower == "utf8" || lower.starts_with("utf-16") ||
         lower.starts_with("utf16") || lower.starts_with("iso-10646-ucs-2") || lower.starts_with("ucs-2");
}

// An encoding's name as the XML grammar has it (a letter, then letters,
// digits, '.', '_' and '-'), so that a file's text never reaches the
// converter's name lookup with the suffixes ("//IGNORE") or paths that
// lookup also reads.
bool IsEncodingName(std::string_view name)
{
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || name.size() > 64 || !isLetter(name[0]))
    return false;
  for (const char c : name)
    if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
      return false;
  return true;
}

// Closes the converter on every way out.
class CConverter
{
public:
  explicit CConverter(const std::string& from) : m_handle(iconv_open("UTF-8", from.c_str())) {}
  ~CConverter()
  {
    if (IsOpen())
      iconv_close(m_handle);
  }
  CConverter(const CConverter&) = delete;
  CConverter& operator=(const CConverter&) = delete;

  bool IsOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

  // bytes as UTF-8 into out; false with the offset of the first byte that is
  // not text of the encoding (or of an incomplete sequence at the end).
  bool Convert(std::string_view bytes, std::string& out, size_t& badOffset)
  {
    out.assign(bytes.size() + bytes.size() / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t written = 0;
    while (inLeft > 0)
    {
      char* to = out.data() + written;
      size_t toLeft = out.size() - written;
      const size_t result = iconv(m_handle, &in, &inLeft, &to, &toLeft);
      written = out.size() - toLeft;
      if (result != static_cast<size_t>(-1))
        continue;
      if (errno != E2BIG)
      {
        badOffset = bytes.size() - inLeft;
        return false;
      }
      out.resize(out.size() * 2);
    }
    out.resize(written);
    return true;
  }

private:
  iconv_t m_handle;
};

// A declaration found in a document read as 8-bit text is itself 8-bit text,
// so the encoding it names must write "<?xml" as those five bytes: UCS-4 and
// its aliases (UCS-4BE, ISO-10646, WCHAR_T...) or EBCDIC cannot, and a
// converter would turn the whole file into garbage.
bool WritesTheDeclarationAsItIs(const std::string& encoding)
{
  CConverter converter(encoding);
  std::string converted;
  size_t badOffset = 0;
  return converter.IsOpen() && converter.Convert("<?xml", converted, badOffset) && converted == "<?xml";
}

} // namespace

std::string_view DeclaredEncoding(std::string_view text)
{
  const SValueSpan span = FindDeclaredEncoding(text);
  return span.offset == std::string_view::npos ? std::string_view() : text.substr(span.offset, span.size);
}

bool ConvertToUtf8(std::string& document, std::string& problem)
{
  const std::string_view bytes(document);
  // A byte order mark decides over the declaration, as the mark is what the
  // editor that saved the file wrote.
  std::string encoding(DetectedEncoding(bytes));
  const bool declared = encoding.empty();
  if (declared)
  {
    if (bytes.starts_with(kUtf8Mark))
      return true;
    encoding = DeclaredEncoding(bytes);
    if (IsReadAsItIs(encoding))
      return true;
  }
  if (!IsEncodingName(encoding))
  {
    problem = "the document's encoding \"" + encoding + "\" is not one this program reads";
    return false;
  }
  CConverter converter(encoding);
  if (!converter.IsOpen())
  {
    problem = "the document's encoding \"" + encoding + "\" is not one this program reads";
    return false;
  }
  if (declared && !WritesTheDeclarationAsItIs(encoding))
  {
    problem = "the document says it is " + encoding + " text, but it is written in 8-bit text, as its declaration is";
    return false;
  }
  std::string converted;
  size_t badOffset = 0;
  if (!converter.Convert(bytes, converted, badOffset))
  {
    problem = "the document is not the " + encoding + " text it says it is (at byte " + std::to_string(badOffset) + ")";
    return false;
  }
  if (const SValueSpan span = FindDeclaredEncoding(converted); span.offset != std::string_view::npos)
    converted.replace(span.offset, span.size, "UTF-8");
  document = std::move(converted);
  return true;
}

} // namespace Korva::Serialization::XmlDocumentEncoding
