#pragma once

#include "Korva/System/Processes/COpenReport.h"

namespace Korva::AppEngine::GUIActions {
// What the open actions ask of the desktop: the system's opener by default;
// tests record the requests instead of starting programs.
class IDesktop
{
public:
  // path may be a URL; application may be empty (the default one). The
  // report's failure, when there is one, reaches the action's log.
  virtual System::COpenReport Open(const char* path, const char* application) = 0;
  virtual System::COpenReport Reveal(const char* path) = 0;
  virtual ~IDesktop() = default;
};

IDesktop& GetSystemDesktop();
} // namespace Korva::AppEngine::GUIActions
