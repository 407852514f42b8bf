#pragma once

#include "Korva/Containers/INamedAttributes.h"

namespace Korva::AppEngine {
// Where parsed and replayed elements go, one start and one end per element,
// properly nested. The attributes are writable because the parser completes
// and substitutes them in place before an element's command sees them.
class IParserElementHandler
{
public:
  virtual bool StartElement(const char* name, Containers::INamedAttributes& attributes) = 0;
  virtual bool EndElement(const char* name) = 0;
  virtual ~IParserElementHandler() = default;
};
} // namespace Korva::AppEngine
