#include <Korva/Serialization/Xml/EscapeXmlText.h>

#include <Korva/CoreUtilities/TextFunctions.h>
#include <Korva/Serialization/Xml/XmlCodec.h>

#include <cstring>
#include <string>

namespace Korva::Serialization {
namespace {} // namespace

char* EscapeXmlText(const char* text)
{
  if (text == nullptr || text[0] == '\0')
    return nullptr;
  // Tab, line feed and carriage return are legal as character references,
  // which every XML reader restores; only the others need the private form.
  const std::string encoded = XmlCodec::EncodeText(text, "\t\n\r");
  std::string out;
  out.reserve(encoded.size() + encoded.size() / 8);
  for (const char c : encoded)
  {
    switch (c)
    {
    case '"': out += "&quot;"; break;
    case '&': out += "&amp;"; break;
    case '\'': out += "&apos;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '\t': out += "&#x09;"; break;
    case '\n': out += "&#x0A;"; break;
    case '\r': out += "&#x0D;"; break;
    default: out += c; break;
    }
  }
  return CoreUtilities::DuplicateString(out.c_str());
}

char* RestoreXmlControlCharacters(const char* text)
{
  if (text == nullptr)
    return nullptr;
  return CoreUtilities::DuplicateString(XmlCodec::DecodeText(text).c_str());
}

} // namespace Korva::Serialization
