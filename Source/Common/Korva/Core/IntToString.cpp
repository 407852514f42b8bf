#include "Korva/Core/IntToString.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace Korva::Core {

bool IntToString(const int& value, CCharString& out, bool allowShrink, bool fixedNotation)
{
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  if (fixedNotation)
    stream << std::fixed << std::setprecision(0);
  stream << value;
  if (!stream)
    return false;
  out.SetString(stream.str().c_str(), allowShrink);
  return true;
}

} // namespace Korva::Core
