#include "Korva/AppEngine/SkinParser/CXMLNamedAttributes.h"

#include <xercesc/util/TransService.hpp>

namespace Korva::AppEngine {

void AppendXMLText(const XMLCh* text, std::string& out)
{
  if (text == nullptr)
    return;
  // Names and values of skins are nearly always ASCII: those are copied
  // here, the rest go through the library's UTF-8 transcoder.
  const XMLCh* c = text;
  for (; *c != 0 && *c < 0x80; ++c)
    out.push_back(static_cast<char>(*c));
  if (*c == 0)
    return;
  const XERCES_CPP_NAMESPACE::TranscodeToStr utf8(c, "UTF-8");
  out.append(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

void CXMLNamedAttributes::SetXMLValue(const XMLCh* name, const XMLCh* value)
{
  m_name.clear();
  m_value.clear();
  AppendXMLText(name, m_name);
  AppendXMLText(value, m_value);
  SetValue(m_name.c_str(), m_value.c_str());
}
} // namespace Korva::AppEngine
