#pragma once

#include <string>

namespace Korva::System {
// What asking the desktop to open an item came to. failure says why it was
// not opened, in words that follow "was not opened: " in a caller's log; it
// is empty when the item was opened, and when the standalone program's
// opener failed without saying why (its callers say "could not be opened").
struct COpenReport
{
  bool opened = false;
  std::string failure;
};
} // namespace Korva::System
