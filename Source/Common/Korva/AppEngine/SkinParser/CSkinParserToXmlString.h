#pragma once

#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Core/Text/CCharString.h"

#include <vector>

namespace Korva::AppEngine {
// A skin parser that prints the elements it dispatches as XML text instead
// of running element commands: recorded content (an inline SVG drawing, say)
// played into it comes back as a document, with the pre-processor already
// applied. Directives among the elements still run and are not printed.
// Every start prints "<name a="v" ...>" and a line end, every end "</name>"
// and a line end (no self-closing form); values are escaped so that any
// XML reader gives them back unchanged.
class CSkinParserToXmlString : public CSkinParser
{
public:
  explicit CSkinParserToXmlString(Core::IMessageLog* log) : CSkinParser(log) {}

  const char* GetText() const { return m_text.GetString(); }

protected:
  bool OnStartElement(const char* name, const Containers::IConstNamedAttributes& attributes, bool& handled) override;
  bool OnEndElement(const char* name, bool& handled) override;

private:
  Core::CCharString m_text;
  // Per open element, whether its start was printed: an element whose start
  // ran a command (TEMPLATE_UNLOAD has no end command) prints no end tag.
  std::vector<bool> m_printed;
};
} // namespace Korva::AppEngine
