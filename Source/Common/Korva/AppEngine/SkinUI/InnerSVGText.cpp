#include "Korva/AppEngine/SkinUI/InnerSVGText.h"

#include "Korva/Serialization/EscapeXmlText.h"

#include <tinyxml2.h>

#include <memory>

namespace Korva::AppEngine {
namespace {
// Whether text is a fragment that lies whole inside one element: it must
// parse as the content of a wrapper, and the wrapper must be the only root.
bool IsWellFormedContent(const std::string& text)
{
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
