// The file and folder dialogs: their type lists, folder and name split and
// default extension as tables, and the window of our own they run over a
// temporary folder (off-screen), a picture of it saved under the build
// folder.
#include "Korva/GUI/Dialogs/CFileChooserWindow.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/GUI/Dialogs/CFolderSelectDialog.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "OffscreenWidgets.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva::GUI::Dialogs;
namespace NG = Korva::Platform::NativeGUI;
using CNames = std::vector<std::string>;

TEST(FileDialogTypes, PatternsAddTheirExtensionsAndAStarAllowsEveryFile)
{
  const struct
  {
    std::vector<const char*> calls;
    CNames types;
    bool every;
  } cases[] = {
      {{"*.wav;*.aif"}, {"wav", "aif"}, false},
      {{"*.wav;*;*.aif"}, {}, true},
      {{"*.wav", "*.aif"}, {"wav", "aif"}, false},
      {{"*.wav;"}, {"wav"}, false},
      {{";*.wav;;*.aif"}, {"wav", "aif"}, false},
      {{""}, {}, true},
      {{"*.tar.gz"}, {"tar.gz"}, false},
      {{"*.*"}, {}, true},
  };
  for (const auto& c : cases)
  {
    CFileOpenDialog dialog;
    for (const char* patterns : c.calls)
      dialog.SetFileTypes("Audio", patterns);
    EXPECT_EQ(dialog.AllowsEveryFile(), c.every) << c.calls[0];
    if (!c.every)
    {
      EXPECT_EQ(dialog.GetAllowedTypes(), c.types) << c.calls[0];
    }
  }
}

TEST(FileDialogTypes, TheFolderAndNameComeFromTheNameWhenItIsAPath)
{
  const struct
  {
    const char* folder;
    const char* name;
    const char* openFolder;
    const char* proposed;
  } cases[] = {
      {"/home/u/presets", "/data/sounds/kick.wav", "/data/sounds/", "kick.wav"},
      {nullptr, "kick.wav", "", "kick.wav"},
      {"/home/u/presets", "lead", "/home/u/presets", "lead"},
      {"/a/b/../c/", nullptr, "/a/c", ""},
      {nullptr, "/x/./y//z.txt", "/x/y/", "z.txt"},
  };
  for (const auto& c : cases)
  {
    CFileSaveDialog dialog;
    dialog.SetInitialDirectory(c.folder);
    dialog.SetInitialFileName(c.name);
    const SFileChoice choice = dialog.MakeChoice();
    EXPECT_EQ(choice.folder, c.openFolder) << (c.name ? c.name : "");
    EXPECT_EQ(choice.name, c.proposed) << (c.name ? c.name : "");
    EXPECT_TRUE(choice.save);
  }
}

// Only the file name decides: a dot in a folder's name does not count.
TEST(FileDialogTypes, TheDefaultExtensionGoesToAFileNameWithoutOne)
{
  const struct
  {
    const char* path;
    const char* extension;
    const char* result;
  } cases[] = {
      {"/tmp/song", "wav", "/tmp/song.wav"},
      {"/tmp/v1.2/song", "wav", "/tmp/v1.2/song.wav"},
      {"/tmp/song.aif", "wav", "/tmp/song.aif"},
      {"/tmp/song", "", "/tmp/song"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFileDialog::WithDefaultExtension(c.path, c.extension), c.result) << c.path;
}

namespace Keys = Korva::GUI::Keys;

class FileDialogWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_root = std::filesystem::path(m_folder.GetPath());
    for (const char* file : {"b.aif", "a.wav", "c.txt", ".hidden.wav", "sub/inner.wav"})
    {
      std::filesystem::create_directories((m_root / file).parent_path());
      std::ofstream(m_root / file) << "x";
    }
    std::filesystem::create_directories(m_root / "empty");
  }
  // What the user does while the window runs.
  static void WhileRunning(std::function<void(CFileChooserWindow&)> action)
  {
    Korva::GUI::Testing::Offscreen().Post([action] {
      CFileChooserWindow* window = CFileChooserWindow::GetRunning();
      ASSERT_NE(window, nullptr);
      action(*window);
    });
  }
  static CNames Names(const CFileChooserWindow& window)
  {
    CNames names;
    for (const CFileChooserWindow::SEntry& entry : window.GetEntries())
      names.push_back(entry.folder ? entry.name + "/" : entry.name);
    return names;
  }

  // A key pressed and released as the platform hands it over: to the
  // focused view, else to the window.
  static void Press(CFileChooserWindow& window, int key, const char* characters = "", uint32_t modifiers = 0)
  {
    NG::SKeyEvent event = Korva::GUI::Testing::KeyDown(key, characters, modifiers);
    static_cast<NG::COffscreenWindow*>(window.GetNativeWindow())->DispatchKey(event);
    if (window.GetNativeWindow() == nullptr)
      return;
    event.kind = NG::EKeyEventKind::kKeyUp;
    static_cast<NG::COffscreenWindow*>(window.GetNativeWindow())->DispatchKey(event);
  }
  static void Type(CFileChooserWindow& window, const std::string& text)
  {
    for (char c : text)
      Press(window, Korva::GUI::Keys::kKeyCharacter, std::string(1, c).c_str());
  }
  static void Picture(CFileChooserWindow& window, const char* name)
  {
    auto* content = static_cast<NG::COffscreenView*>(&window.GetNativeWindow()->GetContentView());
    cairo_surface_t* picture = content->Render(1.0);
    cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str());
    cairo_surface_destroy(picture);
  }

  Korva::Testing::CTestFolder m_folder;
  std::filesystem::path m_root;
};

TEST_F(FileDialogWindow, AnOpenDialogListsFoldersAndAllowedFilesAndReturnsTheFileChosen)
{
  CFileOpenDialog dialog;
  dialog.SetInitialDirectory(m_root.c_str());
  dialog.SetFileTypes("Wave", "*.wav");
  CNames shown;
  WhileRunning([&](CFileChooserWindow& window) {
    shown = Names(window);
    auto* content = static_cast<NG::COffscreenView*>(&window.GetNativeWindow()->GetContentView());
    cairo_surface_t* picture = content->Render(1.0);
    cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/FileDialog-open.png").c_str());
    cairo_surface_destroy(picture);
    window.Select(2);
    window.Confirm();
  });
  char* path = nullptr;
  ASSERT_TRUE(dialog.Run(path));
  const std::unique_ptr<char[]> owned(path);
  EXPECT_EQ(shown, (CNames{"empty/", "sub/", "a.wav"}));
  EXPECT_EQ(std::string(path), (m_root / "a.wav").string());
}

TEST_F(FileDialogWindow, ASaveDialogAddsTheDefaultExtensionAndCancelReturnsNothing)
{
  CFileSaveDialog dialog;
  dialog.SetInitialFileName((m_root / "sub" / "take").c_str());
  dialog.SetDefaultExtension("wav");
  WhileRunning([](CFileChooserWindow& window) {
    EXPECT_EQ(window.GetName(), "take");
    window.Confirm();
  });
  char* path = nullptr;
  ASSERT_TRUE(dialog.Run(path));
  const std::unique_ptr<char[]> owned(path);
  EXPECT_EQ(std::string(path), (m_root / "sub" / "take.wav").string());
  WhileRunning([](CFileChooserWindow& window) { window.Cancel(); });
  char* cancelled = reinterpret_cast<char*>(1);
  EXPECT_FALSE(dialog.Run(cancelled));
  EXPECT_EQ(cancelled, nullptr);
  // The name proposed comes selected: what the user types replaces it.
  WhileRunning([](CFileChooserWindow& window) {
    Type(window, "mix");
    Press(window, Keys::kKeyEnter);
  });
  char* typed = nullptr;
  ASSERT_TRUE(dialog.Run(typed));
  const std::unique_ptr<char[]> ownedTyped(typed);
  EXPECT_EQ(std::string(typed), (m_root / "sub" / "mix.wav").string());
}

TEST_F(FileDialogWindow, AnOpenDialogTakesOnlyAFileThatExistsAndOpensFoldersOnTheWay)
{
  CFileOpenDialog dialog;
  dialog.SetInitialDirectory(m_root.c_str());
  WhileRunning([](CFileChooserWindow& window) {
    window.SetName("missing.wav");
    window.Confirm();
    EXPECT_EQ(CFileChooserWindow::GetRunning(), &window) << "still open";
    window.SetName("");
    window.Select(1);
    window.Confirm();
    EXPECT_EQ(Names(window), (CNames{"inner.wav"}));
    window.Select(0);
    window.Confirm();
  });
  char* path = nullptr;
  ASSERT_TRUE(dialog.Run(path));
  const std::unique_ptr<char[]> owned(path);
  EXPECT_EQ(std::string(path), (m_root / "sub" / "inner.wav").string());
}

TEST_F(FileDialogWindow, AFolderDialogOpensInTheNormalisedFolderAndReturnsTheOneChosen)
{
  CFolderSelectDialog dialog;
  dialog.SetInitialFolder((m_root.string() + "/empty/../sub/..//").c_str());
  EXPECT_EQ(dialog.GetInitialFolder(), m_root.string());
  CNames shown;
  WhileRunning([&](CFileChooserWindow& window) {
    shown = Names(window);
    window.Select(1);
    window.Confirm();
  });
  char* path = nullptr;
  ASSERT_TRUE(dialog.Run(nullptr, path));
  const std::unique_ptr<char[]> owned(path);
  EXPECT_EQ(shown, (CNames{"empty/", "sub/"}));
  EXPECT_EQ(std::string(path), (m_root / "sub").string());
}


// The list shows when it has the focus (a blue border, as the name field
// shows its own), so that a user who pressed Tab sees where the keys go.
TEST_F(FileDialogWindow, TheListShowsItHasTheFocus)
{
  CFileOpenDialog dialog;
  dialog.SetInitialDirectory(m_root.c_str());
  std::vector<uint32_t> borders;
  WhileRunning([&](CFileChooserWindow& window) {
    auto* content = static_cast<NG::COffscreenView*>(&window.GetNativeWindow()->GetContentView());
    for (int press = 0; press < 2; ++press)
    {
      cairo_surface_t* picture = content->Render(1.0);
      // The list's left edge (it lies at 10, 40), half-way down.
      const int x = 10;
      const int y = 40 + 100;
      borders.push_back(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture) +
                                                    y * cairo_image_surface_get_stride(picture))[x] &
                        0xFFFFFFu);
      cairo_surface_destroy(picture);
      Press(window, Keys::kKeyTab, "\t", NG::ModifierBit(Keys::kModifierShift));
    }
    window.Cancel();
  });
  char* path = nullptr;
  EXPECT_FALSE(dialog.Run(path));
  ASSERT_EQ(borders.size(), 2u);
  EXPECT_EQ(borders[0], 0x969696u) << "the list, with the name field focused at the start";
  EXPECT_EQ(borders[1], 0x3584E4u) << "the list, after Shift+Tab from the name field";
}

// The open dialog starts in its name field as the save dialog does, so
// that letters typed name the file and Return opens it; a proposed file
// that is not there is not proposed, one that is there is selected so that
// typing replaces it. Tab and Shift+Tab walk every control: "Up", the
// list, the name field, "Cancel" and "Ok".
TEST_F(FileDialogWindow, TheOpenDialogStartsInTheNameFieldAndTabWalksEveryControl)
{
  const struct
  {
    const char* proposed;
    const char* shown;
  } cases[] = {{"Preset File", ""}, {"b.aif", "b.aif"}};
  for (const auto& c : cases)
  {
    CFileOpenDialog dialog;
    dialog.SetInitialDirectory(m_root.c_str());
    dialog.SetInitialFileName(c.proposed);
    std::string shown;
    std::vector<std::string> stops;
    WhileRunning([&](CFileChooserWindow& window) {
      shown = window.GetName();
      NG::INativeWindow& native = *window.GetNativeWindow();
      const auto focused = [&] { return Korva::GUI::NativeUtilities::GetWidgetOfView(native.GetFocusedView()); };
      const Korva::GUI::IWidget* field = focused();
      for (int press = 0; press < 5; ++press)
      {
        const auto* button = dynamic_cast<const Korva::GUI::Widgets::CButton*>(focused());
        stops.push_back(focused() == field ? "name" : button != nullptr ? button->GetText() : "list");
        Press(window, Keys::kKeyTab, "\t");
      }
      EXPECT_EQ(focused(), field) << "round the end";
      Type(window, "a.wav");
      Press(window, Keys::kKeyEnter, "\r");
    });
    char* path = nullptr;
    ASSERT_TRUE(dialog.Run(path)) << c.proposed;
    const std::unique_ptr<char[]> owned(path);
    EXPECT_EQ(shown, c.shown) << c.proposed;
    EXPECT_EQ(stops, (std::vector<std::string>{"name", "Cancel", "Ok", "Up", "list"})) << c.proposed;
    EXPECT_EQ(std::string(path), (m_root / "a.wav").string()) << c.proposed << ": typing replaced the name";
  }
}

// A folder dialog hides its name field: Tab goes round the list and the
// three buttons only, back to the list, whose arrows still walk it.
TEST_F(FileDialogWindow, TheFolderDialogsTabSkipsItsHiddenNameField)
{
  CFolderSelectDialog dialog;
  dialog.SetInitialFolder(m_root.c_str());
  WhileRunning([&](CFileChooserWindow& window) {
    for (int press = 0; press < 4; ++press)
      Press(window, Keys::kKeyTab);
    Press(window, Keys::kKeyArrowDown);
    Press(window, Keys::kKeyArrowDown);
    EXPECT_EQ(window.GetSelected(), 1);
    window.Cancel();
  });
  char* path = nullptr;
  EXPECT_FALSE(dialog.Run(nullptr, path));
}

TEST_F(FileDialogWindow, TheOpenDialogIsDrivenByTheKeys)
{
  CFileOpenDialog dialog;
  dialog.SetInitialDirectory(m_root.c_str());
  dialog.SetFileTypes("Wave", "*.wav");
  WhileRunning([&](CFileChooserWindow& window) {
    // Shift+Tab from the name field to the list: the arrows walk it, Return
    // goes into a folder.
    Press(window, Keys::kKeyTab, "\t", NG::ModifierBit(Keys::kModifierShift));
    Press(window, Keys::kKeyArrowDown);
    Press(window, Keys::kKeyArrowDown);
    EXPECT_EQ(window.GetSelected(), 1);
    Picture(window, "FileDialog-keys.png");
    Press(window, Keys::kKeyEnter);
    EXPECT_EQ(Names(window), (CNames{"inner.wav"}));
    Press(window, Keys::kKeyBackspace);
    EXPECT_EQ(window.GetFolder(), m_root.string() + "/");
    Press(window, Keys::kKeyPageDown);
    EXPECT_EQ(window.GetSelected(), 2) << "the last entry, no further";
    Press(window, Keys::kKeyArrowUp);
    Press(window, Keys::kKeyArrowDown);
    Press(window, Keys::kKeyEnter);
  });
  char* path = nullptr;
  ASSERT_TRUE(dialog.Run(path));
  const std::unique_ptr<char[]> owned(path);
  EXPECT_EQ(std::string(path), (m_root / "a.wav").string());

  // A name typed in the name field and Return; Escape cancels.
  WhileRunning([&](CFileChooserWindow& window) {
    Type(window, "c.txt");
    Press(window, Keys::kKeyEnter);
    EXPECT_NE(window.GetMessage().find("not of the types"), std::string::npos) << window.GetMessage();
    window.SetName("");
    Type(window, "gone.wav");
    Press(window, Keys::kKeyEnter);
    EXPECT_NE(window.GetMessage().find("no file"), std::string::npos) << window.GetMessage();
    Picture(window, "FileDialog-refused.png");
    Press(window, Keys::kKeyEsc);
  });
  char* cancelled = nullptr;
  EXPECT_FALSE(dialog.Run(cancelled));
}

// Each name typed in the save dialog, and what the dialog does with it:
// refused with a message, a folder entered, or the path it returns.
TEST_F(FileDialogWindow, TheSaveDialogRefusesBadNamesAddsTheTypeAndAsksBeforeReplacing)
{
  const struct
  {
    const char* typed;
    const char* message; // part of the refusal; null when none
  } refused[] = {
      {"", "Type a name"},
      {"x/y", "no folder"},
      {"..", "not valid"},
  };
  CFileSaveDialog dialog;
  dialog.SetInitialDirectory(m_root.c_str());
  dialog.SetFileTypes("Wave", "*.wav");
  dialog.SetDefaultExtension("wav");
  auto& gui = Korva::GUI::Testing::Offscreen();
  WhileRunning([&](CFileChooserWindow& window) {
    for (const auto& c : refused)
    {
      window.SetName("");
      Type(window, c.typed);
      Press(window, Keys::kKeyEnter);
      EXPECT_EQ(CFileChooserWindow::GetRunning(), &window) << c.typed;
      EXPECT_NE(window.GetMessage().find(c.message), std::string::npos) << c.typed << ": " << window.GetMessage();
    }
    // A folder's name goes into it.
    window.SetName("");
    Type(window, "sub");
    Press(window, Keys::kKeyEnter);
    EXPECT_EQ(window.GetFolder(), (m_root / "sub").string() + "/");
    // "inner" is "inner.wav", which exists: the question comes, Cancel
    // keeps the dialog, Replace ends it.
    gui.ClearShownAlerts();
    gui.QueueMessageBoxAnswer(1);
    Type(window, "inner");
    Press(window, Keys::kKeyEnter);
    ASSERT_EQ(gui.GetShownAlerts().size(), 1u);
    EXPECT_NE(gui.GetShownAlerts()[0].title.find("inner.wav"), std::string::npos);
    EXPECT_EQ(gui.GetShownAlerts()[0].buttons, (CNames{"Replace", "Cancel"}));
    EXPECT_EQ(CFileChooserWindow::GetRunning(), &window);
    gui.QueueMessageBoxAnswer(0);
    Press(window, Keys::kKeyEnter);
  });
  char* path = nullptr;
  ASSERT_TRUE(dialog.Run(path));
  const std::unique_ptr<char[]> owned(path);
  EXPECT_EQ(std::string(path), (m_root / "sub" / "inner.wav").string());
}

// A path typed into the name field, as users of the desktop's file choosers
// type one: from the folder shown or absolute, it opens its folder and takes
// the name at its end; a path ending in "/" only opens the folder.
TEST_F(FileDialogWindow, APathTypedAsTheNameOpensItsFolderAndTakesTheNameThere)
{
  CFileOpenDialog open;
  open.SetInitialDirectory((m_root / "empty").c_str());
  WhileRunning([&](CFileChooserWindow& window) {
    window.SetName((m_root.string() + "/sub/").c_str());
    window.Confirm();
    EXPECT_EQ(window.GetFolder(), (m_root / "sub").string() + "/");
    EXPECT_EQ(Names(window), (CNames{"inner.wav"}));
    window.SetName("../a.wav");
    window.Confirm();
  });
  char* path = nullptr;
  ASSERT_TRUE(open.Run(path));
  const std::unique_ptr<char[]> owned(path);
  EXPECT_EQ(std::string(path), (m_root / "a.wav").string());

  CFileSaveDialog save;
  save.SetInitialDirectory(m_root.c_str());
  save.SetDefaultExtension("wav");
  WhileRunning([&](CFileChooserWindow& window) {
    window.SetName((m_root.string() + "/sub/take").c_str());
    window.Confirm();
  });
  char* saved = nullptr;
  ASSERT_TRUE(save.Run(saved));
  const std::unique_ptr<char[]> ownedSaved(saved);
  EXPECT_EQ(std::string(saved), (m_root / "sub" / "take.wav").string());
}

// A refusal naming a long path wraps left of the buttons: none of its red
// text runs on beside Cancel and Ok to the window's edge.
TEST_F(FileDialogWindow, ALongRefusalStaysLeftOfTheButtons)
{
  CFileOpenDialog dialog;
  dialog.SetInitialDirectory(m_root.c_str());
  int redLeft = 0;
  int redRight = 0;
  WhileRunning([&](CFileChooserWindow& window) {
    window.SetName("a_rather_long_name_of_a_plug_in_that_is_not_in_this_folder_at_all.wav");
    window.Confirm();
    ASSERT_NE(window.GetMessage().find("no file"), std::string::npos) << window.GetMessage();
    auto* content = static_cast<NG::COffscreenView*>(&window.GetNativeWindow()->GetContentView());
    cairo_surface_t* picture = content->Render(1.0);
    cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/FileDialog-long-refusal.png").c_str());
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    for (int y = height - 50; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        const uint32_t pixel =
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture))[x];
        const int red = (pixel >> 16) & 0xFF;
        const int green = (pixel >> 8) & 0xFF;
        if (red <= 120 || red - green <= 60)
          continue;
        // The strips beside the buttons: before Cancel, after Ok.
        if (x < width - 200)
          ++redLeft;
        else if (x < width - 190 || x >= width - 8)
          ++redRight;
      }
    cairo_surface_destroy(picture);
    window.Cancel();
  });
  char* path = nullptr;
  EXPECT_FALSE(dialog.Run(path));
  EXPECT_GT(redLeft, 0) << "the refusal is shown";
  EXPECT_EQ(redRight, 0) << "the refusal runs on beside the buttons";
}

// A deep folder (a home under folders with long names) is shown by its
// path's end, which stays left of the "Up" button: none of it runs on
// under the button and out past its right.
TEST_F(FileDialogWindow, ADeepFoldersPathStaysLeftOfTheUpButton)
{
  const std::filesystem::path deep =
      m_root / "\xC3\x9C" "ber Ordner #1 (a;b&c)  x " / "home 'x'" / "Vantrel Audio" / "Vantrel's Trellion" / "Presets";
  std::filesystem::create_directories(deep);
  CFileSaveDialog dialog;
  dialog.SetInitialDirectory(deep.c_str());
  int inkBesideUp = -1;
  WhileRunning([&](CFileChooserWindow& window) {
    auto* content = static_cast<NG::COffscreenView*>(&window.GetNativeWindow()->GetContentView());
    cairo_surface_t* picture = content->Render(1.0);
    cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/FileDialog-deep-folder.png").c_str());
    const int width = cairo_image_surface_get_width(picture);
    inkBesideUp = 0;
    // The caption's row past the button's right edge (the button, 90 from
    // the right, covers what runs on under it).
    for (int y = 8; y < 32; ++y)
      for (int x = width - 8; x < width; ++x)
      {
        const uint32_t pixel =
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture))[x];
        if (((pixel >> 8) & 0xFF) < 120)
          ++inkBesideUp;
      }
    cairo_surface_destroy(picture);
    window.Cancel();
  });
  char* path = nullptr;
  EXPECT_FALSE(dialog.Run(path));
  EXPECT_EQ(inkBesideUp, 0) << "the folder's path runs on beside the Up button";
}

TEST(FileDialogTypes, ASavedNameOfAnotherTypeGetsTheAllowedExtension)
{
  const struct
  {
    const char* name;
    CNames types;
    const char* extension;
    const char* saved;
  } cases[] = {
      {"take", {"wav"}, "wav", "take.wav"},
      {"take.WAV", {"wav"}, "wav", "take.WAV"},
      {"notes.txt", {"wav"}, "wav", "notes.txt.wav"},
      {"notes.txt", {"wav", "aif"}, "", "notes.txt.wav"},
      {"take", {"wav", "aif"}, "aif", "take.aif"},
      {"take", {"wav"}, "mp3", "take.wav"},
      {"v1.2", {}, "wav", "v1.2"},
      {"take", {}, "wav", "take.wav"},
      {"take", {}, "", "take"},
  };
  for (const auto& c : cases)
  {
    SFileChoice choice;
    choice.types = c.types;
    choice.defaultExtension = c.extension;
    EXPECT_EQ(CFileChooserWindow::NameToSave(c.name, choice), c.saved) << c.name;
  }
}
} // namespace
