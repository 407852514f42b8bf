// The toolkit-drawn text field over the off-screen back end: UTF-8 typing
// and selection, the capture brackets of an edit, Enter, and copy and
// paste through the process's clipboard.
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "OffscreenWidgets.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Widgets;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using CLog = std::vector<std::string>;
using Testing::KeyDown;

// A text value that logs its capture brackets and writes.
class CLoggedText : public Korva::DataModel::CCaptureText
{
public:
  explicit CLoggedText(CLog& log, const char* text = "") : CCaptureText(text), m_log(log) {}
  void SetValue(const char* text) override
  {
    m_log.push_back(std::string("set:") + text);
    CCaptureText::SetValue(text);
  }
  void BeginCapture() override
  {
    m_log.push_back("begin");
    CCaptureText::BeginCapture();
  }
  void EndCapture() override
  {
    m_log.push_back("end");
    CCaptureText::EndCapture();
  }

private:
  CLog& m_log;
};

class CCounter : public Korva::Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

class CPlainWindow : public CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
  }
};

class CPlainWidget : public CWidget
{
protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
};

class TextEditBox : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_window.SetSize(C2DSize(300, 100));
    ASSERT_TRUE(m_window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    m_content.SetSize(C2DSize(300, 100));
    ASSERT_TRUE(m_content.Create(static_cast<IWindow&>(m_window)));
    m_box.SetSize(C2DSize(200, 24));
    m_box.SetPosition(C2DPoint(10, 10));
    ASSERT_TRUE(m_box.CreateIn(m_content));
    m_box.SetFocus(true);
    m_log.clear();
  }
  NG::COffscreenView& View() { return *static_cast<NG::COffscreenView*>(m_box.GetNativeView()); }
  void Type(const std::string& text) { View().DispatchKey(KeyDown(0, text.c_str())); }
  void Key(int code, uint32_t modifiers = 0, const char* characters = "")
  {
    View().DispatchKey(KeyDown(code, characters, modifiers));
  }
  // Home or End, as the X11 back end hands them over: a character key that
  // types nothing, named as a line key.
  void LineKey(NG::ELineKey line, uint32_t modifiers = 0)
  {
    NG::SKeyEvent event = KeyDown(Keys::kKeyCharacter, "", modifiers);
    event.lineKey = line;
    View().DispatchKey(event);
  }
  void LoseFocus() { View().NotifyFocusChanged(false); }
  const std::string& FieldText() const { return m_box.GetEditState().GetText(); }

  CLog m_log;
  CLoggedText m_value{m_log, "start"};
  CPlainWindow m_window;
  CPlainWidget m_content;
  CTextEditBoxBase m_box{m_value};
};

TEST_F(TextEditBox, AnEditIsOneCaptureWrittenOnEveryChangeOrOnceAtTheEnd)
{
  const struct
  {
    bool changeOnType;
    CLog log;
  } cases[] = {
      {false, {"begin", "set:abc", "end"}},
      {true, {"begin", "set:a", "set:ab", "set:abc", "set:abc", "end"}},
  };
  for (const auto& c : cases)
  {
    m_value.SetValue("");
    m_log.clear();
    m_box.SetFocus(true);
    m_box.SetChangeOnType(c.changeOnType);
    Type("a");
    Type("b");
    Type("c");
    LoseFocus();
    EXPECT_EQ(m_log, c.log) << c.changeOnType;
    EXPECT_FALSE(m_value.IsCapturing());
    EXPECT_EQ(FieldText(), "abc");
  }
  m_log.clear();
  m_box.SetFocus(true);
  LoseFocus();
  EXPECT_TRUE(m_log.empty()) << "focus without an edit writes nothing";
}

TEST_F(TextEditBox, ReturnEndsTheEditAndItsReleaseNotifiesEnterOncePerPress)
{
  CCounter enter;
  m_box.GetEnterEvent().AddListener(&enter);
  m_box.SetChangeOnType(false);
  Type("x");
  Key(Keys::kKeyEnter, 0, "\r");
  EXPECT_EQ(m_log, (CLog{"begin", "set:startx", "end"}));
  EXPECT_EQ(enter.count, 0) << "the press does not tell";
  NG::SKeyEvent up = KeyDown(Keys::kKeyEnter, "\r");
  up.kind = NG::EKeyEventKind::kKeyUp;
  View().DispatchKey(up);
  EXPECT_EQ(enter.count, 1);
  EXPECT_EQ(FieldText(), "startx") << "the line break is not typed";
  m_box.GetEnterEvent().RemoveListener(&enter);
}

// A dialog proposes a name selected, so that typing replaces it; the X11
// back end hands Return, Tab and Escape over with the characters they type,
// which the toolkit passes on as typed characters. None of them may replace
// the selection with nothing: Return would accept an emptied name.
TEST_F(TextEditBox, ReturnTabAndEscapeLeaveTheSelectedNameAsItIs)
{
  const struct
  {
    int key;
    const char* characters;
  } keys[] = {{Keys::kKeyEnter, "\r"}, {Keys::kKeyTab, "\t"}, {Keys::kKeyEsc, "\x1B"}};
  for (const auto& k : keys)
  {
    m_value.SetValue("Gain \xC3\x9C.preset");
    m_box.SelectAll();
    Key(k.key, 0, k.characters);
    EXPECT_EQ(FieldText(), "Gain \xC3\x9C.preset") << k.key;
    EXPECT_STREQ(m_value.GetValue(), "Gain \xC3\x9C.preset") << k.key;
    EXPECT_TRUE(m_box.GetEditState().HasSelection()) << k.key;
  }
  // Backspace still deletes the selection.
  Key(Keys::kKeyBackspace, 0, "\x7F");
  EXPECT_EQ(FieldText(), "");
}

// Only the field with the keys draws its selection: Tab through a window's
// fields selects each one's text, and all of them showed it selected.
TEST_F(TextEditBox, TheSelectionIsDrawnOnlyWhileTheFieldHasTheKeys)
{
  m_value.SetValue("120.0");
  m_box.SelectAll();
  const auto selectionPixels = [this] {
    cairo_surface_t* picture = View().Render(1.0);
    cairo_surface_flush(picture);
    int count = 0;
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < cairo_image_surface_get_height(picture); ++y)
    {
      const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) + y * stride);
      for (int x = 0; x < cairo_image_surface_get_width(picture); ++x)
        count += (row[x] & 0xffffffu) == 0xb3d1fau ? 1 : 0;
    }
    cairo_surface_destroy(picture);
    return count;
  };
  EXPECT_GT(selectionPixels(), 50) << "the focused field shows its selection";
  LoseFocus();
  EXPECT_TRUE(m_box.GetEditState().HasSelection()) << "the selection is kept for the next focus";
  EXPECT_EQ(selectionPixels(), 0) << "a field without the keys draws no selection";
}

TEST_F(TextEditBox, TypingAndDeletingWorkOnWholeUTF8Characters)
{
  m_value.SetValue("");
  const struct
  {
    const char* step;
    std::function<void()> act;
    const char* text;
    size_t caret;
  } steps[] = {
      {"type",
       [&] {
         Type("g");
         Type("\xC3\xBC");
         Type("\xC3\x9F");
         Type("\xF0\x9F\x8E\xB5");
       },
       "g\xC3\xBC\xC3\x9F\xF0\x9F\x8E\xB5", 9},
      {"backspace", [&] { Key(Keys::kKeyBackspace, 0, "\x7F"); }, "g\xC3\xBC\xC3\x9F", 5},
      {"left twice, delete",
       [&] {
         Key(Keys::kKeyArrowLeft);
         Key(Keys::kKeyArrowLeft);
         Key(Keys::kKeyDelete);
       },
       "g\xC3\x9F", 1},
      {"bad bytes and control characters", [&] { Type("\xFF\x01-"); }, "g-\xC3\x9F", 2},
      {"shift-select right, replace",
       [&] {
         Key(Keys::kKeyArrowRight, NG::ModifierBit(1));
         Type("ss");
       },
       "g-ss", 4},
      {"home, type",
       [&] {
         LineKey(NG::ELineKey::kHome);
         Type("<");
       },
       "<g-ss", 1},
      {"end, type",
       [&] {
         LineKey(NG::ELineKey::kEnd);
         Type(">");
       },
       "<g-ss>", 6},
      {"shift-home selects to the start, replace",
       [&] {
         Key(Keys::kKeyArrowLeft);
         LineKey(NG::ELineKey::kHome, NG::ModifierBit(1));
         Type("[");
       },
       "[>", 1},
      {"shift-end selects to the end, delete",
       [&] {
         LineKey(NG::ELineKey::kEnd, NG::ModifierBit(1));
         Key(Keys::kKeyDelete);
       },
       "[", 1},
      {"select all, type",
       [&] {
         Key(0, NG::ModifierBit(3), "a");
         Type("\xE2\x82\xAC");
       },
       "\xE2\x82\xAC", 3},
  };
  for (const auto& s : steps)
  {
    s.act();
    EXPECT_EQ(FieldText(), s.text) << s.step;
    EXPECT_EQ(m_box.GetEditState().GetCaret(), s.caret) << s.step;
  }
  cairo_surface_t* picture = View().Render(2.0);
  cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/TextEditBox.png").c_str());
  cairo_surface_destroy(picture);
}

TEST_F(TextEditBox, CopyCutAndPasteGoThroughTheClipboardAsOneLineOfText)
{
  Korva::System::CClipboard& clipboard = Korva::System::CClipboard::GetInstance();
  const uint32_t ctrl = NG::ModifierBit(3);
  Key(Keys::kKeyArrowLeft, NG::ModifierBit(1));
  Key(Keys::kKeyArrowLeft, NG::ModifierBit(1));
  Key(0, ctrl, "c");
  char* copied = nullptr;
  ASSERT_TRUE(Korva::System::GetClipboardText(clipboard, copied));
  EXPECT_STREQ(copied, "rt");
  delete[] copied;
  Key(0, ctrl, "x");
  EXPECT_EQ(FieldText(), "sta");
  Korva::System::SetClipboardText(clipboard, "two\nlines\t!");
  Key(0, ctrl, "v");
  EXPECT_EQ(FieldText(), "statwolines!");
  Key(0, ctrl | NG::ModifierBit(1), "v");
  EXPECT_EQ(FieldText(), "statwolines!") << "Ctrl with Shift is no shortcut";
}

TEST_F(TextEditBox, TheValuesChangesReachTheFieldButItsOwnWritesDoNotComeBack)
{
  m_value.SetValue("from the model");
  EXPECT_EQ(FieldText(), "from the model");
  Key(Keys::kKeyArrowLeft);
  const size_t caret = m_box.GetEditState().GetCaret();
  Type("!");
  EXPECT_EQ(m_value.GetValue(), std::string("from the mode!l"));
  EXPECT_EQ(m_box.GetEditState().GetCaret(), caret + 1) << "the caret stays where the user typed";
}

// A value that keeps a number of at most 100, as a parameter holds what is
// typed to its range.
class CLimitedText : public Korva::DataModel::CCaptureText
{
public:
  CLimitedText() : CCaptureText("10") {}
  void SetValue(const char* text) override
  {
    CCaptureText::SetValue(std::to_string(std::min(std::atoi(text), 100)).c_str());
  }
};

// The edit over, the field shows what the value kept, not the text it
// refused: a number beyond its range shows as the limit it took.
TEST_F(TextEditBox, AfterTheEditTheFieldShowsWhatTheValueKept)
{
  CLimitedText limited;
  CTextEditBoxBase box(limited);
  box.SetSize(C2DSize(200, 24));
  ASSERT_TRUE(box.CreateIn(m_content));
  auto& view = *static_cast<NG::COffscreenView*>(box.GetNativeView());
  for (const bool changeOnType : {false, true})
    for (const bool byReturn : {false, true})
    {
      limited.SetValue("10");
      box.SetChangeOnType(changeOnType);
      box.SetFocus(true);
      view.DispatchKey(KeyDown(0, "a", NG::ModifierBit(3)));
      for (const char* digit : {"5", "0", "0"})
        view.DispatchKey(KeyDown(0, digit));
      EXPECT_EQ(box.GetEditState().GetText(), "500") << "typing is left alone";
      if (byReturn)
        view.DispatchKey(KeyDown(Keys::kKeyEnter, "\r"));
      else
        view.NotifyFocusChanged(false);
      EXPECT_STREQ(limited.GetValue(), "100");
      EXPECT_EQ(box.GetEditState().GetText(), "100") << changeOnType << byReturn;
    }
}

// A window that deletes its field when it closes, as the MIDI setup dialogs
// release their controls.
class CFieldWindow : public CPlainWindow
{
public:
  std::unique_ptr<CTextEditBoxBase> field;

protected:
  void OnNativeDestroy() override
  {
    field.reset();
    CPlainWindow::OnNativeDestroy();
  }
};

// The field passes Escape up to its window, which closes and deletes the
// field before the key's character event would have been offered to it.
TEST(TextEditBoxInAClosingWindow, EscapeTypedInTheFieldClosesTheWindowAndDeletesIt)
{
  CLog log;
  CLoggedText value(log, "start");
  CFieldWindow window;
  window.SetCloseOnEscape(true);
  window.SetSize(C2DSize(300, 100));
  ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
  CPlainWidget content;
  content.SetSize(C2DSize(300, 100));
  ASSERT_TRUE(content.Create(static_cast<IWindow&>(window)));
  window.field = std::make_unique<CTextEditBoxBase>(value);
  window.field->SetSize(C2DSize(200, 24));
  ASSERT_TRUE(window.field->CreateIn(content));
  window.field->SetFocus(true);
  static_cast<NG::COffscreenView*>(window.field->GetNativeView())->DispatchKey(KeyDown(Keys::kKeyEsc, "\x1B"));
  EXPECT_FALSE(window.HasNativeWindow());
  EXPECT_EQ(window.field, nullptr);
}
} // namespace
