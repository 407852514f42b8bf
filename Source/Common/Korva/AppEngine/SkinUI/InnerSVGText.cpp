#include "Korva/AppEngine/SkinUI/InnerSVGText.h"

#include "Korva/Serialization/Xml/EscapeXmlText.h"

#include <tinyxml2.h>

#include <cctype>
#include <memory>

namespace Korva::AppEngine {
namespace {
// Whether text is a fragment that lies whole inside one element: it must
// parse as the content of a wrapper, and the wrapper must be the only root.
// Every '&' must begin a reference ("&name;" or "&#...;").
bool HasOnlyReferences(const std::string& text)
{
  for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1))
  {
    const std::size_t end = text.find(';', at);
    if (end == std::string::npos || end == at + 1)
      return false;
    for (std::size_t index = at + 1; index < end; ++index)
      if (!std::isalnum(static_cast<unsigned char>(text[index])) && text[index] != '#')
        return false;
  }
  return true;
}

bool IsWellFormedContent(const std::string& text)
{
  if (!HasOnlyReferences(text))
    return false;
  // No declaration or doctype may hide in the content.
  if (text.find("<?") != std::string::npos || text.find("<!") != std::string::npos)
    return false;
  const std::string wrapped = "<fragment>" + text + "</fragment>";
  tinyxml2::XMLDocument document;
  if (document.Parse(wrapped.c_str(), wrapped.size()) != tinyxml2::XML_SUCCESS)
    return false;
  const tinyxml2::XMLElement* root = document.RootElement();
  return root != nullptr && root->NextSiblingElement() == nullptr && std::string(root->Name()) == "fragment";
}
} // namespace

std::string InnerSVGText(const char* text)
{
  const std::string given = text != nullptr ? text : "";
  if (IsWellFormedContent(given))
    return given;
  const std::unique_ptr<char[]> escaped(Serialization::EscapeXmlText(given.c_str()));
  return escaped != nullptr ? escaped.get() : "";
}
} // namespace Korva::AppEngine
