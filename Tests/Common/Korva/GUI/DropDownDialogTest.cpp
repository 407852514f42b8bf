// The drop-down choice dialog over the off-screen back end: what each way
// of ending a run reports, run after run, with a picture saved under the
// build folder.
#include "Korva/GUI/Dialogs/CDropDownDialog.h"
#include "OffscreenWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Dialogs;
namespace NG = Korva::Platform::NativeGUI;

// Runs a drop-down dialog modally and checks what it hands back. RunModal returns only once the
// dialog has ended, so each test first posts an action to the off-screen back end; the action runs
// while the dialog is open and ends it. The result then comes in two parts, the returned flag for
// confirmation and the index written through the pointer.
TEST(DropDownDialog, CountsItemsAndTheLongestInBytes)
{
  CDropDownDialog dialog;
  for (const char* item : {"abc", "0123456789", "abcde", static_cast<const char*>(nullptr)})
    dialog.AddItem(item);
  // The null item counts as well: three strings and one null make 4.
  EXPECT_EQ(dialog.GetItemCount(), 4);
  EXPECT_EQ(dialog.GetLongestItemLength(), 10);
}

// The same dialog runs again and again; each run reports only its own end.
TEST(DropDownDialog, EachRunReportsHowItEndedAndStartsUnconfirmed)
{
  CDropDownDialog dialog;
  dialog.SetMessage("Please select the plug-in to insert:");
  for (const char* item : {"Shell A", "Shell B", "Shell C"})
    dialog.AddItem(item);
  const struct
  {
    const char* how;
    std::function<void(CDropDownDialog&)> act;
    bool confirmed;
    // The index is no sign of confirmation: Cancel after selecting item 1 still reports 1, while
    // Escape and the close box report -1.
    int index;
  } runs[] = {
      {"Ok", [](CDropDownDialog& d) { d.GetOkButton().Click(); }, true, 0},
      {"Escape", [](CDropDownDialog& d) { d.OnNativeKeyEvent(Testing::KeyDown(Keys::kKeyEsc)); }, false, -1},
      {"third, Ok", [](CDropDownDialog& d) { d.GetList().SelectItem(2); d.GetOkButton().Click(); }, true, 2},
      {"close box", [](CDropDownDialog& d) { d.Close(); }, false, -1},
      {"Cancel", [](CDropDownDialog& d) { d.GetList().SelectItem(1); d.GetCancelButton().Click(); }, false, 1},
      {"Return", [](CDropDownDialog& d) { d.OnNativeKeyEvent(Testing::KeyDown(Keys::kKeyEnter, "\r")); }, true, 0},
  };
  bool pictured = false;
  for (const auto& run : runs)
  {
    Testing::Offscreen().Post([&] {
      if (!pictured)
      {
        pictured = true;
        auto& content = static_cast<NG::COffscreenView&>(dialog.GetNativeWindow()->GetContentView());
        cairo_surface_t* picture = content.Render(2.0);
        cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/DropDownDialog.png").c_str());
        cairo_surface_destroy(picture);
      }
      // Items outlast a run, neither lost nor added twice, but the selection does not: Return
      // follows a run that selected item 1 and still expects 0.
      EXPECT_EQ(dialog.GetList().GetItemCount(), 3);
      run.act(dialog);
    });
    // 99 is no result expected here, so a run that left the index unwritten would show.
    int index = 99;
    EXPECT_EQ(dialog.RunModal(&index), run.confirmed) << run.how;
    EXPECT_EQ(index, run.index) << run.how;
    EXPECT_EQ(dialog.GetNativeWindow(), nullptr) << run.how;
  }
}

TEST(DropDownDialog, OkOnAnEmptyListConfirmsWithNoIndex)
{
  CDropDownDialog dialog;
  Testing::Offscreen().Post([&] { dialog.GetOkButton().Click(); });
  int index = 99;
  EXPECT_TRUE(dialog.RunModal(&index));
  EXPECT_EQ(index, -1);
}
} // namespace
