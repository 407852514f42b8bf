#pragma once

#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Drawing/CHSVColorRange.h"
#include "Korva/System/Clocks/ITimeProvider.h"

#include <memory>
#include <vector>

namespace Korva::DataModel::GUIWidgets {
// The history of a curve as a scrolling colour plot: each tick samples the
// curve into the time slices that came due since the last one, a ring of
// one column (or row) per slice whose newest slice is drawn at the right
// (or the bottom). Ticks and drawing run on the GUI thread. GUI thread only.
class CGUICurveOverTimeColorMapDrawer : public CGraphGraphicsBase
{
public:
  static constexpr int kMaxCells = 4096;
  static constexpr float kMaxSampleRate = 16;

  // clock (seconds, monotonic) is not owned and must outlive the drawer.
  CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer, const System::ITimeProvider& clock);
  ~CGUICurveOverTimeColorMapDrawer() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }

  // Records the slices that came due and redraws, while running.
  void Tick();

  void SetLowColor(const Core::CColor& colour);
  void SetHighColor(const Core::CColor& colour);
  // Clamped to 0..kMaxSampleRate.
  void SetSampleRate(float rate);
  void SetAntiAlias(bool on);
  bool IsAntiAlias() const { return m_antiAlias; }
  // 0: time runs to the right; 1: downwards. Starts the history again.
  void SetOrientation(int orientation);
  // The time the whole history spans; 0 or less stops the recording.
  void SetDuration(int milliseconds);
  // Pausing freezes the picture; resuming starts from an empty history.
  void SetPaused(bool paused);
  bool IsPaused() const { return !m_running; }
  Core::IEventProvider& GetSettingsChangedEvent() { return m_settingsChanged; }
  double GetXExtraPixels() const { return (m_viewer.GetXConfig().GetZoom() - 1) * GetSize().width; }
  double GetYExtraPixels() const { return (m_viewer.GetYConfig().GetZoom() - 1) * GetSize().height; }

  // The ring: slot of the newest slice (-1 while empty), slices and samples.
  int GetWriteIndex() const { return m_writeIndex; }
  Core::C2DSize GetHistorySize() const { return {m_slices, m_samples}; }

private:
  struct CPair
  {
    double value[2] = {0, 0};
  };
  void UpdateHistorySize();
  void ResizeBitmap(const Core::C2DSize& wanted);
  void ResampleSamples(int count);
  void ResetHistory();
  void WriteNewSlices();
  // Colours one slice's samples, sample r by valueOf(r).
  template <typename ValueOf>
  void WriteSlice(int slice, const ValueOf& valueOf);
  double ElapsedMilliseconds() const;
  void SettingsChanged();

  Controls::ICurveViewer& m_viewer;
  const System::ITimeProvider& m_clock;
  Core::CColor m_low;
  Core::CColor m_high{255, 255, 255};
  Graphics::CHSVColorRange m_range;
  Core::CEventProvider m_settingsChanged;
  float m_sampleRate = 1.0f;
  bool m_antiAlias = false;
  int m_orientation = 0;
  int m_duration = 5000;
  bool m_running = true;
  double m_start = 0;
  double m_consumed = 0; // milliseconds of slices written since the start
  int m_writeIndex = -1;
  std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
  int m_slices = 0;
  int m_samples = 0;
  // Grows as needed, never shrinks: no allocation once the size is settled.
  std::vector<CPair> m_pairs;
  int m_current = 0; // which value of each pair is the current slice's
  std::vector<double> m_sampled; // the last tick's samples; keeps its room
};
} // namespace Korva::DataModel::GUIWidgets
