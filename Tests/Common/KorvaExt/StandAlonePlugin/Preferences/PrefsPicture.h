#pragma once

#include <cairo.h>

#include <string>

#include "Korva/GUI/Native/CWindowBase.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"

namespace Korva::Testing {
// Saves what the off-screen window shows, at twice its size, as a PNG under
// the build folder, for a look at the page's layout.
inline void SaveWindowPicture(GUI::CWindow& window, const std::string& name)
{
  auto& content = static_cast<Platform::NativeGUI::COffscreenView&>(window.GetNativeWindow()->GetContentView());
  cairo_surface_t* picture = content.Render(2.0);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str());
  cairo_surface_destroy(picture);
}
} // namespace Korva::Testing
