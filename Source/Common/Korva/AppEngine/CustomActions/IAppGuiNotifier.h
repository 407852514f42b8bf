#pragma once

namespace Korva::AppEngine {

// What a custom widget tells the light widget hosting it in a skin: an area
// to draw again, or that its preferred size changed. GUI thread only.
class IAppGuiNotifier
{
public:
  virtual void InvalidateRect(int x, int y, int width, int height) = 0;
  virtual void UpdateSize() = 0;
  virtual ~IAppGuiNotifier() = default;
};
} // namespace Korva::AppEngine
