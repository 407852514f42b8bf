#pragma once

#include "Korva/AppEngine/Preprocessor/CDefineParser.h"
#include "Korva/AppEngine/SkinParser/CTemplateParser.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
// What a parse sees of its surroundings: the definitions, the templates, the
// variables, the folder relative paths resolve against and the file being
// read. A snapshot (CSkinParser::CreateScopeSnapshot) owns copies of them,
// so that recorded content can be replayed later in the scope it came from.
struct CSkinParseScope
{
  explicit CSkinParseScope(Core::IMessageLog* log)
      : definitions(log), templates("TEMPLATE", "TEMPLATE_INNER_CONTENT", log)
  {
  }

  CDefineParser definitions;
  CTemplateParser templates;
  Containers::CNamedAttributes variables;
  Core::CCharString baseFolder;
  Core::CCharString currentFilePath;
};
} // namespace Korva::AppEngine
