// The splash screen and the small progress dialog over the off-screen back
// end, with a picture of each saved under the build folder.
#include "Korva/GUI/Dialogs/CMiniProgressDialog.h"
#include "Korva/GUI/Dialogs/CSplashScreen.h"
#include "OffscreenWidgets.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Dialogs;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

// Drives the splash screen and the small progress dialog through the off-screen back end, so
// layout and command calls can be checked without a display. The counting command adds to an
// integer that belongs to the test, which lets the test read the number of runs even after a
// dialog that owns the command has dropped it. The picture helper renders a window's content view
// and writes it as a PNG, so it needs a window that has already been created.
class CCounter : public Korva::Core::ICommand
{
public:
  explicit CCounter(int& count) : m_count(count) {}
  void Execute() override { ++m_count; }

private:
  int& m_count;
};

void SavePicture(IWindow& window, const std::string& name)
{
  // The cast holds only under the off-screen back end, whose views can render themselves into a
  // cairo surface. The caller owns that surface and destroys it after writing.
  auto& content = static_cast<NG::COffscreenView&>(window.GetNativeWindow()->GetContentView());
  cairo_surface_t* picture = content.Render(1.0);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str());
  cairo_surface_destroy(picture);
}

TEST(SplashScreen, PutsTheStatusAtTheBottomLeftAndTheVersionAtTheTopRight)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/splash.png";
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
  cairo_t* context = cairo_create(image);
  cairo_set_source_rgb(context, 0.1, 0.2, 0.4);
  cairo_paint(context);
  cairo_destroy(context);
  cairo_surface_write_to_png(image, path.c_str());
  cairo_surface_destroy(image);

  CSplashScreen splash;
  // A failed load returns false and leaves the splash usable, as the next load on the same object
  // shows.
  EXPECT_FALSE(splash.LoadImage((folder.GetPath() + "/missing.png").c_str(), 1.0));
  ASSERT_TRUE(splash.LoadImage(path.c_str(), 1.0));
  EXPECT_EQ(splash.GetPicture().GetSize(), C2DSize(600, 400));
  ASSERT_TRUE(splash.Create(static_cast<NG::INativeWindow*>(nullptr)));
  EXPECT_NE(splash.GetNativeWindow()->GetStyle() & NG::kWindowBorderless, 0u);
  splash.SetTopRightText("Version 1.0.0");
  splash.SetBottomLeftText("Loading audio engine...");
  EXPECT_EQ(splash.GetLineHeight(), 12);
  // With a 400 high picture, a line height of 12 and a margin of 10, the top of the text is 400 -
  // 12 - 10 = 378.
  EXPECT_EQ(splash.GetBottomLeft().GetPosition(), C2DPoint(10, 378));
  // The text's width depends on the font, so it is measured here and the right-aligned position is
  // worked out from it.
  const int width = splash.GetTopRight().GetGraphics()->GetSize().width;
  EXPECT_GT(width, 0);
  EXPECT_EQ(splash.GetTopRight().GetPosition(), C2DPoint(600 - width - 10, 10));
  SavePicture(splash, "SplashScreen.png");
}

TEST(MiniProgressDialog, ItsCancelCommandRunsOnCancelAndOnClosing)
{
  // Closing runs the command as well as the button does, so a click followed by a close counts 2.
  const struct
  {
    bool withCommand;
    bool pressCancel;
    int runs;
  } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 2}};
  for (const auto& c : cases)
  {
    // Declared before the dialog so that it outlives the owned command, which holds a reference to
    // it.
    int runs = 0;
    CMiniProgressDialog dialog;
    dialog.SetTitle("Scanning Plug-ins");
    dialog.SetMessage("Scanning /usr/lib/vst...");
    if (c.withCommand)
      dialog.SetCancelCommand(new CCounter(runs), true);
    ASSERT_TRUE(dialog.Create(static_cast<NG::INativeWindow*>(nullptr)));
    EXPECT_EQ(dialog.HasCancelButton(), c.withCommand);
    EXPECT_EQ(dialog.GetNativeWindow()->GetLevel(), 1000);
    if (c.withCommand && !c.pressCancel)
      SavePicture(dialog, "MiniProgressDialog.png");
    if (c.pressCancel)
      dialog.GetCancelButton().Click();
    dialog.Close();
    EXPECT_EQ(runs, c.runs) << c.withCommand << c.pressCancel;
  }
}

TEST(MiniProgressDialog, TheSameOwnedCommandGivenAgainStaysAndAClearedOneDoesNotRun)
{
  int runs = 0;
  CMiniProgressDialog dialog;
  auto* command = new CCounter(runs);
  dialog.SetCancelCommand(command, true);
  // Handing over the pointer the dialog already owns must not delete it, or the click below would
  // run a freed command.
  dialog.SetCancelCommand(command, true);
  ASSERT_TRUE(dialog.Create(static_cast<NG::INativeWindow*>(nullptr)));
  dialog.GetCancelButton().Click();
  EXPECT_EQ(runs, 1);
  // Clearing the command after the click leaves closing with nothing to run, so the count stays at
  // 1.
  dialog.SetCancelCommand(nullptr, false);
  dialog.Close();
  EXPECT_EQ(runs, 1);
}
} // namespace
