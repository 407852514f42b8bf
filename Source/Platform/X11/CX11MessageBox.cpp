/*
 * Shows a modal message box drawn with cairo and returns the index of the chosen button, or -1.
 * The constructor copies and wraps the texts and sizes the box before it creates the window; Run
 * then shows that window and blocks in the modal session. Buttons, keys and the time-out end in
 * Answer, which records the first answer and closes the window, while the close box records -1 on
 * its own path. m_window turns null once the window is closed, and Run and the destructor test it
 * before closing.
 */
#include "Platform/X11/CX11MessageBox.h"

#include "Platform/CoreFoundation/UnicodeText.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/NativeGUI/TextWrapping.h"
#include "Platform/X11/CX11GUI.h"
#include "Platform/X11/CX11Window.h"

#include <cairo.h>

#include <algorithm>

namespace Korva::Platform::X11 {
using NativeGUI::SRect;

namespace {
constexpr double kTitleSize = 15;
constexpr double kTextSize = 13;
constexpr double kLineHeight = 18;
constexpr int kTitleHeight = 24;
constexpr int kTitleLineHeight = 20;
constexpr int kEnter = 1;
constexpr int kSpace = 2;
constexpr int kTab = 3;
constexpr int kEscape = 4;
constexpr int kLeft = 11;
constexpr int kRight = 12;
constexpr int kUp = 9;
constexpr int kDown = 10;
constexpr int kPageUp = 13;
constexpr int kPageDown = 14;
constexpr int kWheelLines = 3;
// A message always shows this many lines, however small the screen.
constexpr int kFewestLines = 3;
constexpr uint32_t kShift = NativeGUI::ModifierBit(1);

// Cairo refuses ill-formed UTF-8 by putting the whole context in an error
// state, which would leave the rest of the box (its buttons) undrawn: a
// message naming a file whose name is not UTF-8 shows U+FFFD for its bytes.
std::string TextOrEmpty(const char* text)
{
  return text != nullptr ? ReplaceIllFormedUTF8(text) : "";
}

// Measures the advance, not the inked extent, with whatever font and size cr has at the time.
double TextWidth(cairo_t* cr, const std::string& text)
{
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// Each paragraph's words wrapped at the width, with the toy font the box
// draws with (the title's bold and larger, the message's plain); an empty
// paragraph is an empty line.
std::vector<std::string> WrapText(const std::string& text, double width, cairo_font_weight_t weight, double size)
{
  // One pixel is enough, since the surface only serves to measure. The context must outlive the
  // loop, because measure captures it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, weight);
  cairo_set_font_size(cr, size);
  const NativeGUI::TextMeasure measure = [cr](const std::string& line) { return TextWidth(cr, line); };
  std::vector<std::string> lines;
  size_t start = 0;
  // The test is <= so that empty text and a trailing newline still give a line: "a" plus a newline
  // has size 2, gives "a", then starts at 2 and gives an empty line. TitleHeight relies on there
  // being at least one.
  while (start <= text.size())
  {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::vector<std::string> wrapped = NativeGUI::WrapWords(text.substr(start, end - start), width, measure);
    if (wrapped.empty())
      wrapped.emplace_back();
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    start = end + 1;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return lines;
}
} // namespace

CX11MessageBox::CX11MessageBox(CX11GUI& gui, const NativeGUI::SMessageBox& box)
    : m_gui(gui), m_title(TextOrEmpty(box.title)), m_message(TextOrEmpty(box.message)),
      m_timeoutSeconds(box.timeoutSeconds)
{
  // A count outside 0 to 4 is clamped, so 7 reads four entries and -1 none. The index is also the
  // button's answer.
  for (int i = 0; i < std::clamp(box.buttonCount, 0, 4); ++i)
    m_buttons.push_back(TextOrEmpty(box.buttons[i]));
  if (m_buttons.empty())
  {
    m_buttons.push_back("OK");
    m_implicitButton = true;
  }
  const SRect screen = gui.GetPrimaryScreenFrame();
  // Must come before the frame, which needs m_height. On a screen 1080 high, a box of 190 starts
  // (1080 - 190) / 3 = 296 down; one of 984 would start at 32 and is held at 48.
  LayOut(screen.height);
  // Its title bar and buttons on the screen: never above its top.
  const SRect frame{screen.x + (screen.width - kWidth) / 2,
                    screen.y + std::max(kScreenRoom / 2, (screen.height - m_height) / 3), kWidth, m_height};
  m_window = static_cast<CX11Window*>(
      gui.CreateWindow(frame, NativeGUI::kWindowTitleBar | NativeGUI::kWindowCloseBox | NativeGUI::kWindowDialog));
  m_window->SetClient(this);
  m_window->SetTitle(m_title);
  if (box.owner != nullptr)
    m_window->SetOwner(box.owner);
  else
    gui.NameModalParent(*m_window);
  NativeGUI::INativeView& content = m_window->GetContentView();
  content.SetClient(this);
  m_window->SetFocusedView(&content);
}

CX11MessageBox::~CX11MessageBox()
{
  if (m_window != nullptr)
    m_window->Close();
}

// The title is wrapped first because MessageTop depends on its lines. With one title line, around
// is 40 + 16 + 28 + 16 = 100; a screen 1080 high has room for (1080 - 96 - 100) / 18, cut to 49
// lines, and a five-line message makes the box 190 high. A screen 240 high has room for 2, but
// three are kept.
void CX11MessageBox::LayOut(int screenHeight)
{
  // A long title (a question naming a file) wraps like the message, so that
  // none of it runs past the box's edge.
  m_titleLines = WrapText(m_title, kWidth - 2 * kMargin, CAIRO_FONT_WEIGHT_BOLD, kTitleSize);
  m_lines = WrapText(m_message, kWidth - 2 * kMargin, CAIRO_FONT_WEIGHT_NORMAL, kTextSize);
  const int around = MessageTop() + kMargin + kButtonHeight + kMargin;
  const int room = static_cast<int>((screenHeight - kScreenRoom - around) / kLineHeight);
  m_visibleLines = std::min(static_cast<int>(m_lines.size()), std::max(kFewestLines, room));
  m_height = around + static_cast<int>(m_visibleLines * kLineHeight);
}

void CX11MessageBox::ScrollBy(int lines)
{
  // The furthest first line still fills the visible area: 10 lines with 4 visible give 6. A
  // message shown whole gives 0 and cannot scroll.
  const int last = std::max(0, static_cast<int>(m_lines.size()) - m_visibleLines);
  const int first = std::clamp(m_firstLine + lines, 0, last);
  if (first == m_firstLine)
    return;
  m_firstLine = first;
  if (m_window != nullptr)
    m_window->GetContentView().InvalidateAll();
}

int CX11MessageBox::TitleHeight() const
{
  // kTitleHeight covers the first line, so three lines give 24 + 2 * 20 = 64. WrapText's minimum
  // of one line keeps the subtraction from wrapping.
  return kTitleHeight + static_cast<int>((m_titleLines.size() - 1) * kTitleLineHeight);
}

SRect CX11MessageBox::GetButtonRect(int index) const
{
  // Button 0 is the rightmost, at x 316 to 404; with a gap of 8, button 1 spans 220 to 308 and
  // button 3 starts at 28, so four fit.
  const int right = kWidth - kMargin - index * (kButtonWidth + 8);
  return {right - kButtonWidth, m_height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight};
}

int CX11MessageBox::Run()
{
  NativeGUI::CRunLoop& loop = NativeGUI::CRunLoop::GetMain();
  NativeGUI::RunLoopTimerId timeout = 0;
  // Under one second means no time-out; timeout then stays 0, which tells the code after the
  // session that there is no timer to remove.
  if (m_timeoutSeconds >= 1)
    timeout = loop.AddTimer([this] { Answer(-1); }, NativeGUI::CRunLoop::NowMs() + m_timeoutSeconds * 1000.0, 0,
                            NativeGUI::kRunLoopCommonModes);
  m_window->Show(true);
  m_window->MakeKey();
  m_window->GetContentView().InvalidateAll();
  // Answer and OnNativeWindowClosed clear m_window while the session runs, so RunModal is given
  // the window through a separate pointer.
  CX11Window* window = m_window;
  m_gui.RunModal(*window);
  if (timeout != 0)
    loop.RemoveTimer(timeout);
  if (m_window != nullptr)
  {
    m_window->Close();
    m_window = nullptr;
  }
  if (m_implicitButton && m_answer == 0)
    return 0;
  return m_answer;
}

// Ends the session: the window closes, which ends the modal run.
void CX11MessageBox::Answer(int answer)
{
  // Only the first answer counts, so a late time-out cannot replace it.
  if (m_done)
    return;
  m_done = true;
  m_answer = answer;
  if (m_window != nullptr)
  {
    // m_window is cleared before Close, so that anything Close calls back into finds no window to
    // use or close again.
    CX11Window* window = m_window;
    m_window = nullptr;
    window->Close();
  }
}

void CX11MessageBox::OnNativeMouse(NativeGUI::INativeView& view, const NativeGUI::SMouseEvent& event)
{
  const auto hit = [&] {
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
      if (GetButtonRect(i).Contains(event.position))
        return i;
    return -1;
  };
  if (event.kind == NativeGUI::EMouseEventKind::kWheel)
    ScrollBy(-event.wheelDelta * kWheelLines);
  else if (event.kind == NativeGUI::EMouseEventKind::kButtonDown && event.button == 0)
  {
    m_pressed = hit();
    view.InvalidateAll();
  }
  else if (event.kind == NativeGUI::EMouseEventKind::kButtonUp && event.button == 0)
  {
    const int released = hit();
    // Press and release must hit the same button, so dragging off one cancels the click. The view
    // is left alone after Answer, which closes the window.
    const int pressed = m_pressed;
    m_pressed = -1;
    if (released >= 0 && released == pressed)
      Answer(released);
    else
      view.InvalidateAll();
  }
}

void CX11MessageBox::OnNativeKey(NativeGUI::INativeView&, const NativeGUI::SKeyEvent& event)
{
  if (event.kind != NativeGUI::EKeyEventKind::kKeyDown)
    return;
  switch (event.keyCode)
  {
  case kEnter:
    Answer(m_focused >= 0 ? m_focused : 0);
    break;
  case kSpace:
    if (m_focused >= 0)
      Answer(m_focused);
    break;
  case kEscape:
    Answer(-1);
    break;
  case kTab:
    // The buttons read from the left: the last one first.
    MoveFocus((event.modifiers & kShift) != 0);
    break;
  case kLeft:
  case kRight:
    MoveFocus(event.keyCode == kLeft);
    break;
  case kUp:
  case kDown:
    ScrollBy(event.keyCode == kUp ? -1 : 1);
    break;
  case kPageUp:
  case kPageDown:
    ScrollBy((event.keyCode == kPageUp ? -1 : 1) * std::max(1, m_visibleLines - 1));
    break;
  default:
    // A step of the whole line count reaches either end from anywhere, because ScrollBy clamps it.
    if (event.lineKey != NativeGUI::ELineKey::kNone)
      ScrollBy((event.lineKey == NativeGUI::ELineKey::kHome ? -1 : 1) * static_cast<int>(m_lines.size()));
    break;
  }
}

void CX11MessageBox::MoveFocus(bool towardsLeft)
{
  // Adding count - 1 modulo count lowers the index by one without going negative. With three
  // buttons, Tab gives the focus to 2, the leftmost, then to (2 + 2) % 3 = 1, then 0, then 2
  // again.
  const int count = static_cast<int>(m_buttons.size());
  if (count == 0)
    return;
  if (m_focused < 0)
    m_focused = towardsLeft ? 0 : count - 1;
  else
    m_focused = (m_focused + (towardsLeft ? 1 : count - 1)) % count;
  if (m_window != nullptr)
    m_window->GetContentView().InvalidateAll();
}

void CX11MessageBox::OnNativeWindowKey(NativeGUI::INativeWindow&, const NativeGUI::SKeyEvent& event)
{
  OnNativeKey(m_window->GetContentView(), event);
}

bool CX11MessageBox::OnNativeWindowShouldClose(NativeGUI::INativeWindow&)
{
  // Returning true lets the caller close the window, so Close is not called here. m_done keeps a
  // later Answer from replacing the -1.
  m_done = true;
  m_answer = -1;
  return true;
}

void CX11MessageBox::OnNativeWindowClosed(NativeGUI::INativeWindow&)
{
  m_window = nullptr;
}

// In the right margin, beside the lines: the track the whole message,
// the thumb the lines shown. Nothing for a message shown whole.
void CX11MessageBox::DrawScrollBar(cairo_t* cr) const
{
  const int count = static_cast<int>(m_lines.size());
  if (m_visibleLines >= count)
    return;
  const double top = MessageTop();
  const double height = m_visibleLines * kLineHeight;
  const double x = kWidth - kMargin + 5;
  constexpr double kBarWidth = 5;
  cairo_set_source_rgb(cr, 0.82, 0.82, 0.82);
  cairo_rectangle(cr, x, top, kBarWidth, height);
  cairo_fill(cr);
  const double thumbHeight = std::max(12.0, height * m_visibleLines / count);
  const double thumbTop = top + (height - thumbHeight) * m_firstLine / (count - m_visibleLines);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_rectangle(cr, x, thumbTop, kBarWidth, thumbHeight);
  cairo_fill(cr);
}

void CX11MessageBox::OnNativeDraw(NativeGUI::INativeView&, cairo_t* cr, const SRect&)
{
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, kTitleSize);
  double titleY = kMargin + kTitleSize;
  for (const std::string& line : m_titleLines)
  {
    cairo_move_to(cr, kMargin, titleY);
    cairo_show_text(cr, line.c_str());
    titleY += kTitleLineHeight;
  }
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kTextSize);
  // Saved after the font is set, so the restore drops the clip, which would hide the buttons, but
  // keeps the font their labels use.
  cairo_save(cr);
  cairo_rectangle(cr, 0, MessageTop(), kWidth, m_visibleLines * kLineHeight);
  cairo_clip(cr);
  double y = MessageTop() + kTextSize;
  const int end = std::min(static_cast<int>(m_lines.size()), m_firstLine + m_visibleLines);
  for (int line = m_firstLine; line < end; ++line)
  {
    cairo_move_to(cr, kMargin, y);
    cairo_show_text(cr, m_lines[static_cast<size_t>(line)].c_str());
    y += kLineHeight;
  }
  cairo_restore(cr);
  DrawScrollBar(cr);
  for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
  {
    const SRect rect = GetButtonRect(i);
    const bool isDefault = i == 0;
    const double fill = i == m_pressed ? 0.75 : isDefault ? 0.36 : 0.98;
    // The half-pixel inset puts the one-wide outline on whole pixels at scale 1.
    cairo_rectangle(cr, rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1);
    if (isDefault && i != m_pressed)
      cairo_set_source_rgb(cr, 0.20, 0.45, 0.85);
    else
      cairo_set_source_rgb(cr, fill, fill, fill);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, m_buttons[static_cast<size_t>(i)].c_str(), &extents);
    if (isDefault && i != m_pressed)
      cairo_set_source_rgb(cr, 1, 1, 1);
    else
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, rect.x + (rect.width - extents.x_advance) / 2, rect.y + rect.height / 2.0 + kTextSize / 2 - 2);
    cairo_show_text(cr, m_buttons[static_cast<size_t>(i)].c_str());
    if (i == m_focused)
    {
      // The focus ring of the toolkit's controls, just outside the button.
      cairo_rectangle(cr, rect.x - 1.5, rect.y - 1.5, rect.width + 3, rect.height + 3);
      cairo_set_source_rgb(cr, 53 / 255.0, 132 / 255.0, 228 / 255.0);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  }
}
} // namespace Korva::Platform::X11
