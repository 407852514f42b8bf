#pragma once

#include "Support/CHostWindow.h"
#include "Support/CXvfb.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace Korva::Testing {
// An Xvfb of the test's own, $DISPLAY naming it (where a plug-in module
// opens its editor), and a host's window on it.
struct CHostScreen
{
  CHostScreen(unsigned width, unsigned height)
  {
    if (!server.IsRunning())
      return;
    setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    host.emplace(server.GetDisplay(), width, height);
  }
  // Whether the server runs and the host's window stands on it.
  bool IsReady() const { return host.has_value() && host->display != nullptr; }

  CXvfb server{"1600x900x24"};
  std::optional<CHostWindow> host;
};
} // namespace Korva::Testing
