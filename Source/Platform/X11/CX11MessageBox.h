#pragma once

#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/INativeWindow.h"

#include <string>
#include <vector>

namespace Korva::Platform::X11 {
class CX11GUI;
class CX11Window;

// A message box of our own: a dialog window with the title as its message
// text (wrapped, in bold), the message below it, and up to four buttons (the first, on the
// right, is the default and answers Return; Escape and the close box answer
// -1). Tab and Shift+Tab (or Left and Right) move the focus along the
// buttons, drawn as a ring, and Space or Return answers the button that has
// it. It runs a modal session in the loop's modal-panel mode until a
// button, Escape, the close box or the time-out ends it; the time-out ends
// the session for real (the window closes and Run returns -1). A box
// without buttons shows one "OK" button that answers 0. A message taller
// than the screen leaves room allows is cut to the lines that fit, the
// buttons below them: the wheel, Up and Down, Page Up and Page Down, Home
// and End scroll it, and a bar at its right shows where the lines shown
// lie. GUI thread only.
class CX11MessageBox : public NativeGUI::INativeViewClient, public NativeGUI::INativeWindowClient
{
public:
  static constexpr int kWidth = 420;
  static constexpr int kButtonWidth = 88;
  static constexpr int kButtonHeight = 28;
  static constexpr int kMargin = 16;
  // Kept free of the screen's height: the desktop's frame and panels.
  static constexpr int kScreenRoom = 96;

  CX11MessageBox(CX11GUI& gui, const NativeGUI::SMessageBox& box);
  ~CX11MessageBox() override;
  CX11MessageBox(const CX11MessageBox&) = delete;
  CX11MessageBox& operator=(const CX11MessageBox&) = delete;

  int Run();
  // Where button i lies in the box (for tests and hit testing).
  NativeGUI::SRect GetButtonRect(int index) const;

  void OnNativeMouse(NativeGUI::INativeView& view, const NativeGUI::SMouseEvent& event) override;
  void OnNativeKey(NativeGUI::INativeView& view, const NativeGUI::SKeyEvent& event) override;
  void OnNativeFocusChanged(NativeGUI::INativeView&, bool) override {}
  void OnNativeFrameChanged(NativeGUI::INativeView&) override {}
  void OnNativeDraw(NativeGUI::INativeView& view, cairo_t* context, const NativeGUI::SRect& dirty) override;
  void OnNativeWindowChanged(NativeGUI::INativeView&) override {}
  void OnNativeViewDestroyed(NativeGUI::INativeView&) override {}
  bool OnNativeWindowShouldClose(NativeGUI::INativeWindow& window) override;
  void OnNativeWindowClosed(NativeGUI::INativeWindow& window) override;
  void OnNativeWindowFrameChanged(NativeGUI::INativeWindow&) override {}
  void OnNativeWindowKeyChanged(NativeGUI::INativeWindow&, bool) override {}
  void OnNativeWindowKey(NativeGUI::INativeWindow& window, const NativeGUI::SKeyEvent& event) override;

private:
  void Answer(int answer);
  // Along the row as it reads, left (+1 in index) or right, round the ends.
  void MoveFocus(bool towardsLeft);
  // The box's height for a screen of that height, and the message lines
  // that fit in it.
  void LayOut(int screenHeight);
  int TitleHeight() const;
  int MessageTop() const { return kMargin + TitleHeight(); }
  // Scrolls the message by lines (negative: up), within its ends.
  void ScrollBy(int lines);
  void DrawScrollBar(cairo_t* cr) const;

  CX11GUI& m_gui;
  std::string m_title;
  std::string m_message;
  std::vector<std::string> m_buttons;
  bool m_implicitButton = false;
  int m_timeoutSeconds = 0;
  CX11Window* m_window = nullptr;
  std::vector<std::string> m_titleLines;
  std::vector<std::string> m_lines;
  int m_height = 0;
  // The message's lines shown at a time, and the first of them.
  int m_visibleLines = 0;
  int m_firstLine = 0;
  int m_answer = -1;
  bool m_done = false;
  int m_pressed = -1;
  // The button Tab or the arrows gave the focus; -1 before any key did.
  int m_focused = -1;
};
} // namespace Korva::Platform::X11
