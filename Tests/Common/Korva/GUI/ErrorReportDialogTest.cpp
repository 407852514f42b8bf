// The error report dialog over the off-screen back end: the list's size,
// the text it copies, the keys that close it and its layout, with a
// picture saved under the build folder.
#include "Korva/GUI/Dialogs/CErrorReportDialog.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/TextMeasuring.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "OffscreenWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Dialogs;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DSize;

std::string ClipboardText()
{
  char* text = nullptr;
  if (!Korva::System::GetClipboardText(Korva::System::CClipboard::GetInstance(), text))
    return "<none>";
  // Owns the array from here on; it is freed only after the returned string has been built from
  // it.
  const std::unique_ptr<char[]> owned(text);
  return text;
}

TEST(LogTextDrawer, IsTenByTenEmptyAndGrowsByOneAndAHalfLinesOfTheFont)
{
  CLogTextDrawer log;
  EXPECT_EQ(log.GetSize(), C2DSize(10, 10));
  const double size = Korva::Graphics::CFontManager::GetDefaultFont().GetNativeSize(nullptr);
  const char* lines[] = {"short", "a rather longer line of the report", nullptr, "mid"};
  int widest = 0;
  int count = 0;
  for (const char* line : lines)
  {
    log.AddLine(line);
    if (line == nullptr)
      continue;
    ++count;
    widest = std::max(widest, Korva::Graphics::MeasureTextSize(line, &Korva::Graphics::CFontManager::GetDefaultFont(), nullptr, 1.0).width);
    // The width follows the widest line so far, so a shorter line leaves it alone. The height is
    // rounded once, from the sum: at a font size of 11, two lines give 10 + 2 * 16.5 = 43, where
    // rounding each line first would give 44.
    EXPECT_EQ(log.GetSize(), C2DSize(static_cast<int>(std::lround(10.0 + widest)),
                                     static_cast<int>(std::lround(10 + count * 1.5 * size))))
        << line;
  }
  EXPECT_EQ(log.GetText(), "short\na rather longer line of the report\nmid\n");
  log.RemoveAllLines();
  EXPECT_EQ(log.GetSize(), C2DSize(10, 10));
}

class ErrorReport : public ::testing::Test
{
protected:
  // A failed ASSERT in here returns from this helper only and the calling test runs on, hence the
  // separate checks of Window() in some tests.
  void Open()
  {
    m_dialog.SetTitle("Trellion Missing Plug-Ins Report");
    m_dialog.SetMessage("Some plug-ins are missing and could not be loaded:");
    ASSERT_TRUE(m_dialog.Create(static_cast<NG::INativeWindow*>(nullptr)));
  }
  NG::INativeWindow* Window() { return m_dialog.GetNativeWindow(); }

  CErrorReportDialog m_dialog;
};

TEST_F(ErrorReport, OpensCentredOnTopAndCopiesEveryLineEndedByALineFeed)
{
  for (const char* line : {"/usr/lib/vst/Missing.so", "/usr/lib/vst3/Gone.vst3", "Lost.so"})
    m_dialog.AddLogLine(line);
  Open();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetContentView().GetFrame().width, 500);
  EXPECT_EQ(Window()->GetLevel(), 1000);
  m_dialog.GetCopyButton().Click();
  EXPECT_EQ(ClipboardText(), "/usr/lib/vst/Missing.so\n/usr/lib/vst3/Gone.vst3\nLost.so\n");
  auto& content = static_cast<NG::COffscreenView&>(Window()->GetContentView());
  cairo_surface_t* picture = content.Render(1.0);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/ErrorReportDialog.png").c_str());
  cairo_surface_destroy(picture);
}

TEST_F(ErrorReport, CopyWithoutLinesPutsTheEmptyText)
{
  Open();
  m_dialog.CopyLinesToClipboard();
  EXPECT_EQ(ClipboardText(), "");
}

TEST_F(ErrorReport, EscapeAndReturnCloseItAndClosingDropsTheLines)
{
  const struct
  {
    const char* key;
    int code;
  } keys[] = {{"Escape", Keys::kKeyEsc}, {"Return", Keys::kKeyEnter}};
  // Both keys act on the same dialog, so the second pass also shows that it can be opened again
  // after closing.
  for (const auto& k : keys)
  {
    m_dialog.AddLogLine("line");
    Open();
    ASSERT_NE(Window(), nullptr) << k.key;
    m_dialog.OnNativeKeyEvent(Testing::KeyDown(k.code));
    EXPECT_EQ(Window(), nullptr) << k.key;
    EXPECT_TRUE(m_dialog.GetLog().GetLines().empty()) << k.key;
  }
}

TEST_F(ErrorReport, TheListTakesWhatTheWindowGainsAndNothingGoesBelowTheMinimum)
{
  Open();
  const C2DSize before = m_dialog.GetLogPane().GetSize();
  const NG::SRect frame = Window()->GetFrame();
  Window()->SetFrame({frame.x, frame.y, frame.width + 200, frame.height + 150});
  const C2DSize after = m_dialog.GetLogPane().GetSize();
  // Compared as differences, so the check holds whatever size the pane starts with.
  EXPECT_EQ(after.width - before.width, 200);
  EXPECT_EQ(after.height - before.height, 150);
  Window()->SetFrame({frame.x, frame.y, 50, 40});
  // A frame of 50 by 40 still leaves the layout 200 wide, from which the pane loses at most one
  // margin on each side.
  EXPECT_GE(m_dialog.GetLogPane().GetSize().width, 200 - 2 * CErrorReportDialog::kMargin);
  EXPECT_EQ(m_dialog.GetCloseButton().GetPosition().x, 200 - CErrorReportDialog::kMargin - 80);
}
} // namespace
