#include "Korva/AppEngine/SkinParser/CSkinParserToXmlString.h"

#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/Serialization/Xml/EscapeXmlText.h"
#include "Korva/Serialization/Xml/XmlCodec.h"

#include <memory>

namespace Korva::AppEngine {
namespace {
// Names come from documents, but a definition's "base_type" can be any
// text: one that is no XML name is written in the codec's form, so that
// the text stays a document. Valid names, prefixed ones included, pass.
std::string PrintableName(const char* name)
{
  const std::string_view text(name);
  return Serialization::XmlCodec::IsXmlName(text) ? std::string(text) : Serialization::XmlCodec::EncodeName(text);
}
} // namespace

bool CSkinParserToXmlString::OnStartElement(const char* name, const Containers::IConstNamedAttributes& attributes,
                                            bool& handled)
{
  bool commandHandled = false;
  const bool result = CSkinParser::OnStartElement(name, attributes, commandHandled);
  handled = true;
  m_printed.push_back(!commandHandled);
  if (commandHandled)
    return result;
  m_text.Append("<");
  m_text.Append(PrintableName(name).c_str());
  ForEachAttribute(attributes, [this](const char* attribute, const char* value) {
    // EscapeXmlText writes every '&' as "&amp;" (a reference already in the
    // value is text, not markup) and carries control characters so that
    // they read back; it answers null for an empty value.
    const std::unique_ptr<char[]> escaped(Serialization::EscapeXmlText(value));
    m_text.Append(" ");
    m_text.Append(PrintableName(attribute).c_str());
    m_text.Append("=\"");
    m_text.Append(escaped != nullptr ? escaped.get() : "");
    m_text.Append("\"");
  });
  m_text.Append(">\n");
  return result;
}

bool CSkinParserToXmlString::OnEndElement(const char* name, bool& handled)
{
  bool commandHandled = false;
  const bool result = CSkinParser::OnEndElement(name, commandHandled);
  handled = true;
  const bool printed = !m_printed.empty() && m_printed.back();
  if (!m_printed.empty())
    m_printed.pop_back();
  if (commandHandled || !printed)
    return result;
  m_text.Append("</");
  m_text.Append(PrintableName(name).c_str());
  m_text.Append(">\n");
  return true;
}
} // namespace Korva::AppEngine
