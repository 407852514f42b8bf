#pragma once

#include "Platform/NativeGUI/INativeView.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Korva::Testing {

// The views of a tree whose windows the server does not hold where the
// toolkit holds them, one line each ("frame 10,33 540x465, server 0,0 1x1"),
// none when every one agrees. Read through another connection (the
// "user"), as anyone looking at the screen would see them.
inline std::vector<std::string> ViewsOffTheirFrames(Display* user, const Platform::NativeGUI::INativeView& root,
                                                    double scale = 1.0)
{
  std::vector<std::string> misplaced;
  std::vector<const Platform::NativeGUI::INativeView*> pending{&root};
  while (!pending.empty())
  {
    const Platform::NativeGUI::INativeView* view = pending.back();
    pending.pop_back();
    for (int index = 0; index < view->GetSubviewCount(); ++index)
      pending.push_back(view->GetSubview(index));
    const Platform::NativeGUI::SRect frame = view->GetFrame();
    const auto pixels = [scale](int units) { return static_cast<int>(std::lround(units * scale)); };
    Window rootWindow = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(user, static_cast<Window>(view->GetNativeHandle()), &rootWindow, &x, &y, &width, &height, &border,
                     &depth) == 0)
    {
      misplaced.push_back("no window on the server");
      continue;
    }
    if (view == &root)
      continue;
    if (x != pixels(frame.x) || y != pixels(frame.y) || static_cast<int>(width) != std::max(1, pixels(frame.width)) ||
        static_cast<int>(height) != std::max(1, pixels(frame.height)))
      misplaced.push_back("frame " + std::to_string(frame.x) + "," + std::to_string(frame.y) + " " +
                          std::to_string(frame.width) + "x" + std::to_string(frame.height) + ", server " +
                          std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                          std::to_string(height));
  }
  return misplaced;
}

} // namespace Korva::Testing
