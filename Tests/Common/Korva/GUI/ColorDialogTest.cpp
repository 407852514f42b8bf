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

// Keeps the reported colours in order, the final one included, so a test can compare the whole
// sequence.
class CRecordingCallback : public IColorDialogCallback
{
public:
  void OnColorChanged(const CColor& color) override { colours.push_back(color); }
  std::vector<CColor> colours;
};

// Has to be called before Show, which returns after the window has closed; the action is posted
// and runs while the window is up. The lambda holds its own copy of the action, since this
// function returns before it runs.
void WhileShown(std::function<void(CColorPickerWindow&)> action)
{
  Testing::Offscreen().Post([action] {
    CColorPickerWindow* window = CColorPickerWindow::GetRunning();
    // On failure this leaves the lambda, so the action never gets a null window.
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
  // Nothing was picked, yet closing still reports the colour once as the final one.
  ASSERT_EQ(callback.colours.size(), 1u);
}

// Sends a key down and then its key up. The key down may close the window, as Escape does, so the
// native window is asked for again before the key up, which is dropped if the window is gone.
void Press(CColorPickerWindow& window, int key, const char* characters = "")
{
  NG::SKeyEvent event = Testing::KeyDown(key, characters);
  static_cast<NG::COffscreenWindow*>(window.GetNativeWindow())->DispatchKey(event);
  if (window.GetNativeWindow() == nullptr)
    return;
  event.kind = NG::EKeyEventKind::kKeyUp;
  static_cast<NG::COffscreenWindow*>(window.GetNativeWindow())->DispatchKey(event);
}

void Picture(CColorPickerWindow& window, const char* name)
{
  auto& content = static_cast<NG::COffscreenView&>(window.GetNativeWindow()->GetContentView());
  cairo_surface_t* picture = content.Render(2.0);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str());
  // Render hands the surface over to the caller, who has to release it.
  cairo_surface_destroy(picture);
}

TEST(ColorDialog, CancelBringsBackTheFirstColourAsTheFinalOne)
{
  CColorDialog dialog;
  const CColor start(10, 20, 30);
  dialog.SetInitialColor(&start);
  CRecordingCallback callback;
  WhileShown([](CColorPickerWindow& window) {
    EXPECT_EQ(window.GetColour(), CColor(10, 20, 30));
    window.SetChannel(0, 200);
    // The same value again is no change and must not add a second report.
    window.SetChannel(0, 200);
    // 999 is cut to 255, the top of a channel, so the text ends in FF; 200 and 20 give C8 and 14.
    window.SetChannel(2, 999);
    EXPECT_EQ(window.GetHexText(), "#C814FF");
    Press(window, Keys::kKeyEsc);
  });
  dialog.Show(nullptr, callback);
  // Two changes, then the starting colour as the final report, so a listener that applied the
  // changes as they came ends where it began.
  EXPECT_EQ(callback.colours, (std::vector<CColor>{{200, 20, 30}, {200, 20, 255}, {10, 20, 30}}));
  // Without an initial colour the next dialog opens with the last one kept.
  CColorDialog next;
  CRecordingCallback again;
  // Cancel reports the colour the dialog opened with, which makes the kept colour visible here.
  WhileShown([](CColorPickerWindow& window) { window.Cancel(); });
  next.Show(nullptr, again);
  EXPECT_EQ(again.colours, (std::vector<CColor>{{10, 20, 30}}));
}

// The sliders by the arrows, Tab to the hex field, a colour typed and
// Return, Tab back and Return for OK.
TEST(ColorDialog, TheKeysPickAColourAndOKKeepsIt)
{
  CColorDialog dialog;
  const CColor start(10, 20, 30);
  dialog.SetInitialColor(&start);
  CRecordingCallback callback;
  WhileShown([](CColorPickerWindow& window) {
    // Right adds 1 to red, 10 to 11; Down goes to green, and Page Up adds 16, 20 to 36. Blue stays
    // 30, so the text is 0B, 24, 1E.
    Press(window, Keys::kKeyArrowRight);
    Press(window, Keys::kKeyArrowDown);
    Press(window, Keys::kKeyPageUp);
    EXPECT_EQ(window.GetColour(), CColor(11, 36, 30));
    EXPECT_EQ(window.GetHexText(), "#0B241E");
    Press(window, Keys::kKeyTab);
    // The text "#0B241E" has seven characters. A round deletes to both sides of the caret, so
    // seven rounds empty the field wherever the caret stands.
    for (int i = 0; i < 7; ++i)
    {
      Press(window, Keys::kKeyBackspace);
      Press(window, Keys::kKeyDelete);
    }
    for (char c : std::string("#ff8000"))
      Press(window, Keys::kKeyCharacter, std::string(1, c).c_str());
    Press(window, Keys::kKeyEnter);
    EXPECT_EQ(window.GetColour(), CColor(255, 128, 0));
    EXPECT_EQ(window.GetHexText(), "#FF8000");
    Picture(window, "ColorDialog.png");
    // A text that is no colour is put back to the colour shown.
    for (char c : std::string("zz"))
      Press(window, Keys::kKeyCharacter, std::string(1, c).c_str());
    Press(window, Keys::kKeyEnter);
    EXPECT_EQ(window.GetHexText(), "#FF8000");
    Press(window, Keys::kKeyTab);
    Press(window, Keys::kKeyEnter);
  });
  dialog.Show(nullptr, callback);
  ASSERT_FALSE(callback.colours.empty());
  // Closing with OK reports the colour once more, after the report made when it was typed.
  EXPECT_EQ(callback.colours.back(), CColor(255, 128, 0));
  EXPECT_EQ(callback.colours[callback.colours.size() - 2], CColor(255, 128, 0)) << "told when typed";
}

TEST(ColorDialog, TheHexFieldReadsSixOrThreeDigitsWithOrWithoutTheHash)
{
  // Letter case and blanks around the text do not matter. Three digits are doubled one by one, so
  // f80 becomes ff, 88, 00, which is 255, 136, 0. Five or seven digits, a letter outside the hex
  // range and a text without digits are refused.
  const struct
  {
    const char* text;
    bool ok;
    CColor colour;
  } cases[] = {
      {"#FF8000", true, {255, 128, 0}}, {"ff8000", true, {255, 128, 0}}, {" #0a0B0c ", true, {10, 11, 12}},
      {"#f80", true, {255, 136, 0}},    {"#FF800", false, {}},           {"#GG8000", false, {}},
      {"", false, {}},                  {"#", false, {}},                {"#FF80001", false, {}},
  };
  for (const auto& c : cases)
  {
    CColor colour(1, 2, 3);
    EXPECT_EQ(CColorPickerWindow::ParseHex(c.text, colour), c.ok) << c.text;
    // The colour is compared only after a success; what a refused text leaves in it is not laid
    // down here.
    if (c.ok)
    {
      EXPECT_EQ(colour, c.colour) << c.text;
    }
  }
  EXPECT_EQ(CColorPickerWindow::ToHex(CColor(255, 128, 0)), "#FF8000");
}
} // namespace
