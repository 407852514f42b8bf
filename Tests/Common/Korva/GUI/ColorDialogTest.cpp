// The colour dialog over the off-screen back end: what its callback hears
// while the user picks and when the window closes.
#include "Korva/GUI/Dialogs/CColorDialog.h"
#include "Korva/GUI/Dialogs/CColorPickerWindow.h"
#include "OffscreenWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Dialogs;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::CColor;

class CRecordingCallback : public IColorDialogCallback
{
public:
  void OnColorChanged(const CColor& color) override { colours.push_back(color); }
  std::vector<CColor> colours;
};

void WhileShown(std::function<void(CColorPickerWindow&)> action)
{
  Testing::Offscreen().Post([action] {
    CColorPickerWindow* window = CColorPickerWindow::GetRunning();
    ASSERT_NE(window, nullptr);
    action(*window);
  });
}

TEST(ColorDialog, ClosedAtOnceItReportsItsColourOnce)
{
  CColorDialog dialog;
  CRecordingCallback callback;
  WhileShown([](CColorPickerWindow& window) { window.Close(); });
  EXPECT_TRUE(dialog.Show(nullptr, callback));
  ASSERT_EQ(callback.colours.size(), 1u);
}

TEST(ColorDialog, EveryPickIsReportedAndTheFinalColourOnceMore)
{
  CColorDialog dialog;
  const CColor start(10, 20, 30);
  dialog.SetInitialColor(&start);
  CRecordingCallback callback;
  WhileShown([](CColorPickerWindow& window) {
    EXPECT_EQ(window.GetColour(), CColor(10, 20, 30));
    window.SetChannel(0, 200);
    window.SetChannel(0, 200);
    window.SetChannel(2, 999);
    auto& content = static_cast<NG::COffscreenView&>(window.GetNativeWindow()->GetContentView());
    cairo_surface_t* picture = content.Render(2.0);
    cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/ColorDialog.png").c_str());
    cairo_surface_destroy(picture);
    window.OnNativeKeyEvent(Testing::KeyDown(Keys::kKeyEsc));
  });
  dialog.Show(nullptr, callback);
  EXPECT_EQ(callback.colours, (std::vector<CColor>{{200, 20, 30}, {200, 20, 255}, {200, 20, 255}}));
  // Without an initial colour the next dialog opens with the last one.
  CColorDialog next;
  CRecordingCallback again;
  WhileShown([](CColorPickerWindow& window) { window.Close(); });
  next.Show(nullptr, again);
  EXPECT_EQ(again.colours, (std::vector<CColor>{{200, 20, 255}}));
}
} // namespace
