#pragma once

// Saved documents compared for what they hold: an element as text with its
// attributes and child elements in name order. The order in which a record
// lists its keys carries no meaning (a reader finds each by its name).

#include <tinyxml2.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Korva::Testing {

inline std::string CanonicalXml(const tinyxml2::XMLElement& element)
{
  std::vector<std::pair<std::string, std::string>> attributes;
  for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
    attributes.emplace_back(a->Name(), a->Value());
  std::sort(attributes.begin(), attributes.end());
  std::string text = std::string("<") + element.Name();
  for (const auto& [name, value] : attributes)
    text += " " + name + "=\"" + value + "\"";
  text += ">";
  std::vector<std::string> children;
  for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
    children.push_back(CanonicalXml(*child));
  std::sort(children.begin(), children.end());
  for (const std::string& child : children)
    text += child;
  return text + "</" + element.Name() + ">";
}

// The first element named name in the document's text, at any depth, in the
// form above; "<none>" without one, "<unreadable>" for a text that does not
// parse.
inline std::string CanonicalXmlElement(const std::string& document, const std::string& name)
{
  tinyxml2::XMLDocument parsed;
  if (parsed.Parse(document.c_str(), document.size()) != tinyxml2::XML_SUCCESS)
    return "<unreadable>";
  std::function<const tinyxml2::XMLElement*(const tinyxml2::XMLElement*)> find =
      [&](const tinyxml2::XMLElement* element) -> const tinyxml2::XMLElement* {
    for (; element != nullptr; element = element->NextSiblingElement())
    {
      if (name == element->Name())
        return element;
      if (const tinyxml2::XMLElement* inside = find(element->FirstChildElement()))
        return inside;
    }
    return nullptr;
  };
  const tinyxml2::XMLElement* found = find(parsed.FirstChildElement());
  return found != nullptr ? CanonicalXml(*found) : "<none>";
}

} // namespace Korva::Testing
