#pragma once

#include "Korva/Containers/CNamedAttributes.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

namespace Korva::AppEngine {
// Appends text, as the XML reader hands it over (UTF-16), to out as UTF-8.
void AppendXMLText(const XMLCh* text, std::string& out);

// The attributes of an element as the XML reader reports them.
class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
  // Stores the pair as UTF-8, replacing a value of that name.
  virtual void SetXMLValue(const XMLCh* name, const XMLCh* value);

private:
  std::string m_name;
  std::string m_value;
};
} // namespace Korva::AppEngine
