/*
 * Turns a double into text that does not change with the program's global locale.
 */
#include "Korva/AppEngine/SkinUI/FormatDouble.h"

#include <locale>
#include <sstream>

namespace Korva::AppEngine {
void FormatDouble(double value, std::string& output, bool shrink, bool fixed)
{
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  // With fixed set this counts decimals: 0.5 becomes 0.50000000000000000.
  stream.precision(17);
  if (fixed)
    stream << std::fixed;
  stream << value;
  if (stream.fail())
    return;
  output = stream.str();
  if (shrink)
    output.shrink_to_fit();
}
} // namespace Korva::AppEngine
