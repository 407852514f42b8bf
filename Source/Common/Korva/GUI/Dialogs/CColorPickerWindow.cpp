/*
 * Runs a modal colour picker built around one current colour, m_colour. Sliders and keys change it
 * through SetChannel and typed text through ApplyHex; both lead to SetColour, which rewrites the
 * hex field, repaints the content and tells the callback. Run creates the window, blocks in the
 * modal loop and returns the result. Accept sets m_accepted before closing, and a close that does
 * not go through it counts as a cancel, which brings back the opening colour.
 */
#include "Korva/GUI/Dialogs/CColorPickerWindow.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Dialogs/CColorDialog.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <algorithm>
#include <cstdio>

namespace Korva::GUI::Dialogs {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;
namespace {
constexpr int kWidth = 360;
constexpr int kSliderX = 40;
constexpr int kSliderWidth = 200;
constexpr int kRowHeight = 30;
constexpr int kFirstRow = 20;
// Sits below the three slider rows: 20 + 90 + 6 = 116, which puts the buttons at 156 and makes the
// window 196 high.
constexpr int kHexRow = kFirstRow + 3 * kRowHeight + 6;
constexpr int kButtonsRow = kHexRow + 40;
constexpr int kHeight = kButtonsRow + 40;
// The innermost picker now in its modal loop, or null when there is none.
CColorPickerWindow* g_running = nullptr;

int Channel(const Core::CColor& colour, int channel)
{
  return channel == 0 ? colour.GetRed() : channel == 1 ? colour.GetGreen() : colour.GetBlue();
}
} // namespace

// The sliders and the swatch, in one view; the focused slider takes the
// keys.
class CColorPickerWindow::CContent : public CWidget
{
public:
  explicit CContent(CColorPickerWindow& window) : m_window(window), m_mouse(*this), m_keys(*this) {}
  IMouseTarget& GetMouseTarget() override { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keys; }

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const NG::SRect&) override
  {
    Graphics::CairoDrawSurface surface(context);
    CP::FillRect(surface, Core::C2DRectangle(0, 0, kWidth, kHeight), CP::SystemColor(2));
    const char* names[3] = {"R", "G", "B"};
    const Core::CColor tints[3] = {{220, 60, 60}, {60, 180, 60}, {60, 90, 220}};
    for (int channel = 0; channel < 3; ++channel)
    {
      const int y = kFirstRow + channel * kRowHeight;
      CP::DrawText(surface, names[channel], Core::C2DRectangle(14, y, 20, 20), CP::EAlign::kLeft, CP::SystemColor(0));
      CP::FillRect(surface, Core::C2DRectangle(kSliderX, y + 8, kSliderWidth, 4), Core::CColor(190, 190, 190));
      const int value = Channel(m_window.m_colour, channel);
      // Value 0 lands on 40 and value 255 on 40 + 199 = 239, the last pixel of the track; the knob
      // reaches four pixels to either side of x.
      const int x = kSliderX + value * (kSliderWidth - 1) / 255;
      CP::FillRect(surface, Core::C2DRectangle(x - 4, y + 2, 9, 16),
                   channel == m_focused ? Core::CColor(53, 132, 228) : tints[channel]);
      CP::DrawText(surface, std::to_string(value).c_str(), Core::C2DRectangle(kSliderX + kSliderWidth + 8, y, 40, 20),
                   CP::EAlign::kLeft, CP::SystemColor(0));
    }
    CP::DrawText(surface, "Hex", Core::C2DRectangle(14, kHexRow + 2, 30, 20), CP::EAlign::kLeft, CP::SystemColor(0));
    const Core::C2DRectangle swatch(kWidth - 64, kFirstRow, 48, 3 * kRowHeight - 10);
    CP::FillRect(surface, swatch, m_window.m_colour);
    CP::StrokeRect(surface, swatch, Core::CColor(120, 120, 120));
  }

private:
  void SetFromX(int channel, int x)
  {
    // The reverse of the mapping in DrawNative: x = 139 gives 99 * 255 / 199 = 126. A drag may run
    // past either end of the track, so the result is clamped.
    const int value = std::clamp((x - kSliderX) * 255 / (kSliderWidth - 1), 0, 255);
    m_window.SetChannel(channel, value);
  }
  class CMouse : public CMouseTarget
  {
  public:
    explicit CMouse(CContent& content) : m_content(content) {}
    void OnLeftButtonDown(const IMouseEvent& event) override
    {
      const int row = (event.GetPosition().y - kFirstRow) / kRowHeight;
      // Division rounds toward zero, so y = 10 would also give row 0; the test against kFirstRow
      // keeps presses above the sliders out. y = 65 gives row 1, green, and y = 110 gives row 3,
      // which is no slider.
      m_channel = event.GetPosition().y >= kFirstRow && row < 3 ? row : -1;
      if (m_channel < 0)
        return;
      m_content.m_focused = m_channel;
      m_content.SetFromX(m_channel, event.GetPosition().x);
    }
    void OnMouseMove(const IMouseEvent& event) override
    {
      // The slider chosen at the press keeps the drag even when the pointer strays into another
      // row. The button test ignores moves made after a release that did not arrive here.
      if (m_channel >= 0 && event.IsButtonDown(0))
        m_content.SetFromX(m_channel, event.GetPosition().x);
    }
    void OnLeftButtonUp(const IMouseEvent&) override { m_channel = -1; }

  private:
    CContent& m_content;
    int m_channel = -1;
  };
  class CKeys : public CKeyboardTarget
  {
  public:
    explicit CKeys(CContent& content) : m_content(content) {}
    bool HandlesKey(const IKeyEvent& event) override
    {
      const Keys::EVirtualKey key = event.GetKeyCode();
      // The range test rests on the order of the key codes, so a new key handled below must lie
      // inside it or be named here.
      return key == Keys::kKeyEnter || (key >= Keys::kKeyArrowUp && key <= Keys::kKeyPageDown);
    }
    void OnKeyDown(const IKeyEvent& event) override
    {
      int& focused = m_content.m_focused;
      const int value = Channel(m_content.m_window.m_colour, focused);
      switch (event.GetKeyCode())
      {
      case Keys::kKeyEnter:
        m_content.m_window.Accept();
        break;
      case Keys::kKeyArrowUp:
        // Adding 2 steps back by one without going negative: slider 0 wraps to 2.
        focused = (focused + 2) % 3;
        m_content.Invalidate();
        break;
      case Keys::kKeyArrowDown:
        focused = (focused + 1) % 3;
        m_content.Invalidate();
        break;
      case Keys::kKeyArrowLeft:
        m_content.m_window.SetChannel(focused, value - 1);
        break;
      case Keys::kKeyArrowRight:
        m_content.m_window.SetChannel(focused, value + 1);
        break;
      case Keys::kKeyPageUp:
        // The sum may leave the byte range, as 250 + 16 = 266 does; SetChannel clamps it to 255.
        m_content.m_window.SetChannel(focused, value + 16);
        break;
      case Keys::kKeyPageDown:
        m_content.m_window.SetChannel(focused, value - 16);
        break;
      default:
        break;
      }
    }

  private:
    CContent& m_content;
  };

  CColorPickerWindow& m_window;
  CMouse m_mouse;
  CKeys m_keys;
  int m_focused = 0;
};

CColorPickerWindow::CColorPickerWindow(const Core::CColor& colour, IColorDialogCallback& callback)
    : m_initial(colour), m_colour(colour), m_callback(callback), m_hexValue(ToHex(colour).c_str())
{
  SetTitle("Colours");
  SetSize(Core::C2DSize(kWidth, kHeight));
  SetCloseOnEscape(true);
  m_ok.SetText("OK");
  m_cancel.SetText("Cancel");
  m_ok.GetClickedEvent().AddListener(&m_okCommand);
  m_cancel.GetClickedEvent().AddListener(&m_cancelCommand);
  m_hex.GetEnterEvent().AddListener(&m_hexEnterCommand);
  GetDefaultButtonManager().AddButton(&m_ok);
}

CColorPickerWindow::~CColorPickerWindow()
{
  // The buttons, the field and the commands are members, so they are unhooked from each other
  // before they are destroyed.
  GetDefaultButtonManager().RemoveAllButtons();
  m_ok.GetClickedEvent().RemoveListener(&m_okCommand);
  m_cancel.GetClickedEvent().RemoveListener(&m_cancelCommand);
  m_hex.GetEnterEvent().RemoveListener(&m_hexEnterCommand);
  if (HasNativeWindow())
    CWindowBase::Close();
}

std::string CColorPickerWindow::ToHex(const Core::CColor& colour)
{
  // Room for the '#', six digits and the terminating zero; (53, 132, 228) becomes "#3584E4".
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.GetRed(), colour.GetGreen(), colour.GetBlue());
  return text;
}

// Spaces around the text and a leading '#' are optional, and either case of letter is taken. The
// colour is written only on success, so a caller's value survives a text that cannot be read.
bool CColorPickerWindow::ParseHex(const std::string& text, Core::CColor& colour)
{
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return false;
  std::string digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (!digits.empty() && digits[0] == '#')
    digits.erase(0, 1);
  // The short form doubles each digit: "3ae" becomes "33aaee".
  if (digits.size() == 3)
    digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  // Past this test there are exactly six hex digits, so stoul cannot throw and the value fits in
  // 24 bits.
  if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  const unsigned long value = std::stoul(digits, nullptr, 16);
  colour = Core::CColor(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value));
  return true;
}

void CColorPickerWindow::ApplyHex()
{
  Core::CColor typed;
  if (ParseHex(m_hexValue.GetValue(), typed))
    SetColour(typed);
  else
    m_hexValue.SetValue(ToHex(m_colour).c_str());
}

void CColorPickerWindow::Accept()
{
  // A hex text typed but not yet confirmed still counts; one that cannot be read leaves the colour
  // as shown.
  ApplyHex();
  m_accepted = true;
  Close();
}

void CColorPickerWindow::Cancel()
{
  Close();
}

CColorPickerWindow* CColorPickerWindow::GetRunning()
{
  return g_running;
}

void CColorPickerWindow::SetChannel(int channel, int value)
{
  const auto byte = static_cast<uint8_t>(std::clamp(value, 0, 255));
  Core::CColor colour = m_colour;
  if (channel == 0)
    colour.SetRed(byte);
  else if (channel == 1)
    colour.SetGreen(byte);
  else if (channel == 2)
    colour.SetBlue(byte);
  SetColour(colour);
}

void CColorPickerWindow::SetColour(const Core::CColor& colour)
{
  // Comes before the comparison, so that a short or lower-case spelling of the current colour is
  // still written out in full.
  m_hexValue.SetValue(ToHex(colour).c_str());
  if (colour == m_colour)
    return;
  m_colour = colour;
  if (m_content)
    m_content->Invalidate();
  // Told last, when the new colour is already stored, and only of real changes.
  m_callback.OnColorChanged(m_colour);
}

bool CColorPickerWindow::CreateNative(NG::INativeWindow* parent)
{
  if (!CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowToolPanel))
    return false;
  m_content = std::make_unique<CContent>(*this);
  m_content->SetSize(Core::C2DSize(kWidth, kHeight));
  // The field and the buttons are created inside the content, so it must exist before them.
  if (!m_content->Create(static_cast<IWindow&>(*this)))
    return false;
  m_hex.SetPosition(Core::C2DPoint(kSliderX + 12, kHexRow));
  m_hex.SetSize(Core::C2DSize(90, 24));
  m_cancel.SetPosition(Core::C2DPoint(kWidth - 190, kButtonsRow));
  m_ok.SetPosition(Core::C2DPoint(kWidth - 96, kButtonsRow));
  for (CWidget* child : {static_cast<CWidget*>(&m_hex), static_cast<CWidget*>(&m_cancel), static_cast<CWidget*>(&m_ok)})
    child->CreateIn(*m_content);
  GetDefaultButtonManager().SetDefaultButton(&m_ok);
  m_tabs = std::make_unique<CTabFocusCycle>(std::vector<CWidget*>{m_content.get(), &m_hex});
  return true;
}

Core::CColor CColorPickerWindow::Run()
{
  // Without a window the opening colour is the answer, as after a cancel.
  if (!Create(static_cast<NG::INativeWindow*>(nullptr)))
    return m_colour;
  CenterWindow(*this);
  Show(true);
  m_content->SetFocus(true);
  // Kept so that a picker run from inside another one's modal loop hands the place back when it
  // ends.
  CColorPickerWindow* outer = g_running;
  g_running = this;
  RunModal();
  g_running = outer;
  if (HasNativeWindow())
    CWindowBase::Close();
  // Cancelled: the colour it opened with, which the callback hears last.
  if (!m_accepted)
    m_colour = m_initial;
  return m_colour;
}

} // namespace Korva::GUI::Dialogs
