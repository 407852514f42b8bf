#pragma once

#include <string>

namespace Korva::System {
// What asking the desktop to open an item came to. failure says why it was
// not opened, in words that follow "was not opened: " in a caller's log; it
// is empty when the item was opened.
struct COpenReport
{
  bool opened = false;
  std::string failure;
};
} // namespace Korva::System
