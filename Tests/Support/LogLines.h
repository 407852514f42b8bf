#pragma once

#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <string>
#include <vector>

namespace Korva::Testing {
// The texts of the log's messages from index `from` on that start with the
// prefix, in order.
inline std::vector<std::string> LogLinesStartingWith(const CoreUtilities::CMemMessageLog& log, int from,
                                                     const char* prefix)
{
  std::vector<std::string> lines;
  for (int index = from; index < log.GetMessageCount(); ++index)
  {
    const std::string text = log.GetMessageText(index);
    if (text.rfind(prefix, 0) == 0)
      lines.push_back(text);
  }
  return lines;
}
} // namespace Korva::Testing
