#pragma once

// What the widget tests share: image resources drawn with plain paths (a
// film strip whose frames differ in colour, a solid block that may take no
// hits), synthetic mouse, wheel and key events, a timer provider on a clock
// the test moves, a recorder of a parameter's gestures and rendering into
// image surfaces.

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/GUI/InputEvents.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Korva::DataModel::GUIWidgets::Testing {
using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;

// Frames of width x height stacked vertically (or side by side); frame f is
// filled with colourOf(f). Opaque everywhere unless told otherwise.
class CStripImage : public Graphics::ISharedImageResource
{
public:
  CStripImage(C2DSize frame, int frames, std::function<CColor(int)> colourOf, bool vertical = true,
              bool opaque = true)
      : m_frame(frame), m_frames(frames), m_colourOf(std::move(colourOf)), m_vertical(vertical), m_opaque(opaque)
  {
  }
  void Draw(Graphics::IDrawSurface& surface) override
  {
    for (int f = 0; f < m_frames; ++f)
    {
      const CColor colour = m_colourOf(f);
      surface.GetPath().Clear();
      surface.GetPath().Rectangle(m_vertical ? 0 : f * m_frame.width, m_vertical ? f * m_frame.height : 0,
                                  m_frame.width, m_frame.height);
      surface.GetSource().SetRGB(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
      surface.FillPath();
    }
    surface.GetPath().Clear();
  }
  bool IsOpaqueAt(const C2DPoint& point) override
  {
    const C2DSize size = GetSize();
    return m_opaque && point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
  }
  bool SetOpacity(double) override { return false; }
  C2DSize GetSize() override
  {
    return m_vertical ? C2DSize(m_frame.width, m_frame.height * m_frames)
                      : C2DSize(m_frame.width * m_frames, m_frame.height);
  }
  // Rendered at the scale (tiled and stretched drawing go through it).
  Graphics::ISharedBitmap* GetBitmap(double scale) override
  {
    const C2DSize size = GetSize();
    auto* bitmap = new Graphics::CDIBBitmap(C2DSize(int(size.width * scale), int(size.height * scale)), 32);
    if (Graphics::IDrawSurface* surface = bitmap->CreateDrawSurface())
    {
      surface->GetTransform().Scale(scale, scale);
      Draw(*surface);
      delete surface;
    }
    return bitmap;
  }
  bool IsTransparent() override { return !m_opaque; }
  void SetStretched(bool) override {}
  const void* GetSourceHandle() override { return this; }

private:
  C2DSize m_frame;
  int m_frames;
  std::function<CColor(int)> m_colourOf;
  bool m_vertical;
  bool m_opaque;
};

// One colour block.
inline CStripImage* Solid(C2DSize size, CColor colour, bool opaque = true)
{
  return new CStripImage(size, 1, [colour](int) { return colour; }, true, opaque);
}

// The grey of frame f: distinct for up to 64 frames.
inline CColor FrameGrey(int frame)
{
  const auto level = static_cast<unsigned char>(frame * 4);
  return CColor(level, level, level);
}

// A hit mask that takes no hits anywhere (the catalog owns its masks).
class CNoHitsMask : public virtual Graphics::I2DDrawer
{
public:
  void Draw(Graphics::IDrawSurface&) override {}
  bool IsOpaqueAt(const C2DPoint&) override { return false; }
  bool SetOpacity(double) override { return false; }
};

class CMouse : public virtual GUI::IMouseEvent
{
public:
  explicit CMouse(C2DPoint at, std::vector<int> modifiers = {}) : m_at(at), m_modifiers(std::move(modifiers)) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  C2DPoint GetPosition() const override { return m_at; }
  bool IsModifierDown(int modifier) const override
  {
    return std::find(m_modifiers.begin(), m_modifiers.end(), modifier) != m_modifiers.end();
  }
  bool IsButtonDown(int) const override { return false; }
  bool IsAnyButtonDown() const override { return false; }

private:
  C2DPoint m_at;
  std::vector<int> m_modifiers;
};

class CWheel : public virtual GUI::IMouseWheelEvent
{
public:
  explicit CWheel(int delta, bool shift = false) : m_delta(delta), m_shift(shift) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  int GetDelta() const override { return m_delta; }
  bool IsModifierDown(int modifier) const override { return m_shift && modifier == GUI::Keys::kModifierShift; }

private:
  int m_delta;
  bool m_shift;
};

class CKey : public virtual GUI::IKeyEvent
{
public:
  explicit CKey(GUI::Keys::EVirtualKey code, bool shift = false) : m_code(code), m_shift(shift) {}
  explicit CKey(char character) : m_code(GUI::Keys::kKeyCharacter), m_text{character, 0} {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  GUI::Keys::EVirtualKey GetKeyCode() const override { return m_code; }
  int GetCharacter() const override { return m_text[0] != 0 ? m_text[0] : -1; }
  const char* GetCharacters() const override { return m_text[0] != 0 ? m_text : nullptr; }
  bool IsModifierDown(int modifier) const override { return m_shift && modifier == GUI::Keys::kModifierShift; }
  bool IsNativeKeyEvent() const override { return false; }

private:
  GUI::Keys::EVirtualKey m_code;
  bool m_shift = false;
  char m_text[2] = {0, 0};
};

class CNoEvent : public virtual GUI::IEvent
{
public:
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
};

// Timers on a clock the test advances: a command is due every period from
// when it was added, until it is removed.
class CManualTimers : public virtual System::ITimerProvider
{
public:
  ~CManualTimers() override
  {
    for (const CEntry& entry : m_entries)
      leaked += entry.command != nullptr ? 1 : 0;
  }
  void AddTimer(int periodMs, Core::ICommand* command) override { m_entries.push_back({command, periodMs, now + periodMs}); }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    for (CEntry& entry : m_entries)
      if (entry.command == command)
        entry.command = nullptr;
    if (deleteIt)
      delete command;
  }
  // Runs what falls due up to now + ms, in time order.
  void Advance(int ms)
  {
    const int end = now + ms;
    for (;;)
    {
      CEntry* next = nullptr;
      for (CEntry& entry : m_entries)
        if (entry.command != nullptr && entry.due <= end && (next == nullptr || entry.due < next->due))
          next = &entry;
      if (next == nullptr)
        break;
      now = next->due;
      next->due += next->period;
      Core::ICommand* command = next->command;
      command->Execute(); // may remove (and delete) itself
    }
    now = end;
    std::erase_if(m_entries, [](const CEntry& entry) { return entry.command == nullptr; });
  }
  int Pending() const
  {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const CEntry& entry) { return entry.command != nullptr; }));
  }

  int now = 0;
  int leaked = 0;

private:
  struct CEntry
  {
    Core::ICommand* command;
    int period;
    int due;
  };
  std::vector<CEntry> m_entries;
};

// A parameter with its range, and the gestures and values it saw.
class CRecordedParam
{
public:
  explicit CRecordedParam(Objects::EParamType type = Objects::kReal, double min = 0, double max = 1,
                          double defaultValue = 0)
  {
    Objects::CParamInfo& info = param.GetWritableInfo();
    info.SetType(type);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    param.GetBeginCaptureEvent().AddListener(m_begin);
    param.GetEndCaptureEvent().AddListener(m_end);
    param.GetValueChangedEvent().AddListener(m_value);
  }
  ~CRecordedParam()
  {
    param.GetBeginCaptureEvent().RemoveListener(&m_begin);
    param.GetEndCaptureEvent().RemoveListener(&m_end);
    param.GetValueChangedEvent().RemoveListener(&m_value);
  }
  CRecordedParam(const CRecordedParam&) = delete;
  CRecordedParam& operator=(const CRecordedParam&) = delete;

  // "B" for each begin and "E" for each end of a capture, in order.
  std::string Take()
  {
    std::string taken;
    taken.swap(log);
    return taken;
  }
  double Value() const { return param.GetValue(); }

  Objects::CCaptureParam param;
  std::string log;
  int values = 0;

private:
  void OnBegin() { log += 'B'; }
  void OnEnd() { log += 'E'; }
  void OnValue() { ++values; }
  Core::TCommand<CRecordedParam> m_begin{this, &CRecordedParam::OnBegin};
  Core::TCommand<CRecordedParam> m_end{this, &CRecordedParam::OnEnd};
  Core::TCommand<CRecordedParam> m_value{this, &CRecordedParam::OnValue};
};

// An ARGB32 image surface that graphics are drawn into at a scale.
class CRendering
{
public:
  CRendering(C2DSize size, double scale = 1.0)
      : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * scale), int(size.height * scale))),
        m_context(cairo_create(m_surface))
  {
    cairo_scale(m_context, scale, scale);
  }
  ~CRendering()
  {
    cairo_destroy(m_context);
    cairo_surface_destroy(m_surface);
  }
  CRendering(const CRendering&) = delete;
  CRendering& operator=(const CRendering&) = delete;

  void Draw(Graphics::I2DDrawer& drawer, C2DPoint at = C2DPoint(0, 0))
  {
    Graphics::CairoDrawSurface surface(m_context);
    surface.GetTransform().Translate(at.x, at.y);
    drawer.Draw(surface);
    surface.GetTransform().Translate(-at.x, -at.y);
    cairo_surface_flush(m_surface);
  }
  // The colour at a device pixel; alpha 0 reads as (0, 0, 0) with opaque false.
  CColor At(int x, int y, bool* opaque = nullptr) const
  {
    const unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    const unsigned char* pixel = row + 4 * x;
    if (opaque != nullptr)
      *opaque = pixel[3] == 255;
    return CColor(pixel[2], pixel[1], pixel[0]);
  }
  cairo_surface_t* Surface() const { return m_surface; }
  bool SavePNG(const std::string& path) const { return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS; }

private:
  cairo_surface_t* m_surface;
  cairo_t* m_context;
};

inline std::string BuildPath(const std::string& name) { return std::string(KORVA_TEST_BINARY_DIR) + "/" + name; }
} // namespace Korva::DataModel::GUIWidgets::Testing
