/*
 * Formats through a local stream and touches out only once the stream has succeeded.
 */
#include "Korva/Core/Text/DoubleToText.h"

#include <locale>
#include <sstream>

namespace Korva::Core {

bool DoubleToText(double value, CCharString& out, bool allowShrink, bool fixedNotation)
{
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.precision(17);
  // In fixed notation the precision counts digits after the point, so 0.5 becomes
  // 0.50000000000000000.
  if (fixedNotation)
    stream.setf(std::ios::fixed, std::ios::floatfield);
  stream << value;
  if (!stream)
    return false;
  out.SetString(stream.str().c_str(), allowShrink);
  return true;
}

} // namespace Korva::Core
