#pragma once

namespace Korva::AppEngine::GUIActions {
// What the open actions ask of the desktop: the system's opener by default;
// tests record the requests instead of starting programs.
class IDesktop
{
public:
  // path may be a URL; application may be empty (the default one).
  virtual bool Open(const char* path, const char* application) = 0;
  virtual bool Reveal(const char* path) = 0;
  virtual ~IDesktop() = default;
};

IDesktop& GetSystemDesktop();
} // namespace Korva::AppEngine::GUIActions
