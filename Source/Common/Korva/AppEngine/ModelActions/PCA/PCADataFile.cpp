/*
 * Loads an XML document after checking the file's type and size, then reads single numbers from it
 * by path. ReadNumber walks down from the root and hands the attribute's text to ParseNumber, so
 * text that is no number counts as a found 0.
 */
#include "Korva/AppEngine/ModelActions/PCA/PCADataFile.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace Korva::AppEngine::ModelActions::PCADataFile {
bool Load(const char* path, tinyxml2::XMLDocument& document)
{
  struct stat status = {};
  if (path == nullptr || stat(path, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<uint64_t>(status.st_size) > kMaxFileBytes)
    return false;
  return document.LoadFile(path) == tinyxml2::XML_SUCCESS && document.RootElement() != nullptr;
}

bool ReadNumber(const tinyxml2::XMLElement& root, std::string_view path, double& value)
{
  if (path.empty())
    return false;
  const tinyxml2::XMLElement* element = &root;
  std::string name;
  while (true)
  {
    const std::size_t slash = path.find('/');
    // For a/b/c the loop enters child a, then b, and leaves with c as the attribute; a lone name
    // is looked up on root itself.
    name.assign(path.substr(0, slash));
    if (slash == std::string_view::npos)
      break;
    element = element->FirstChildElement(name.c_str());
    if (element == nullptr)
      return false;
    path.remove_prefix(slash + 1);
  }
  const char* text = element->Attribute(name.c_str());
  if (text == nullptr)
    return false;
  value = ParseNumber(text);
  return true;
}

double ParseNumber(const char* text)
{
  while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
    ++text;
  // std::from_chars takes no leading '+', so one is skipped: +1.5x gives 1.5. In +-3 it stays, so
  // the parse fails and gives 0.
  if (*text == '+' && text[1] != '-')
    ++text;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
  if (end == text || error != std::errc() || !std::isfinite(value))
    return 0.0;
  return value;
}
} // namespace Korva::AppEngine::ModelActions::PCADataFile
