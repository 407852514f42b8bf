#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMapDrawer.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <atomic>
#include <memory>
#include <thread>

namespace Korva::DataModel::GUIWidgets {
// A curve recorded every 50 ms and shown as a scrolling colour plot. No
// mouse input.
//
// The history is written by the ticks and read by the drawing, so both run
// on the thread that made the widget: the timer provider must run its
// commands there (the skin's provider, synchronised to the GUI thread). A
// tick that arrives on another thread touches nothing and is only counted.
class CGUICurveOverTimeColorMap : public GUI::CLightWidget
{
public:
  static constexpr int kTickPeriodMs = 50;

  // curve may be null; timers may be null (no recording); clock null: the
  // system's monotonic clock. Neither is owned.
  CGUICurveOverTimeColorMap(IConstCaptureCurve* curve, System::ITimerProvider* timers,
                            const System::ITimeProvider* clock = nullptr);
  ~CGUICurveOverTimeColorMap() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  using CLightWidget::GetGraphics;
  Controls::CCurveViewer& GetViewer() { return m_viewer; }
  CGUICurveOverTimeColorMapDrawer& GetDrawer() { return m_drawer; }
  // Ticks that came on another thread than the widget's, and were dropped.
  int GetForeignTicks() const { return m_foreignTicks.load(std::memory_order_relaxed); }

private:
  class CTick;
  void SetTimerPeriod(int periodMs);
  void OnTick();

  std::unique_ptr<System::ITimeProvider> m_ownClock;
  Controls::CCurveViewer m_viewer;
  CGUICurveOverTimeColorMapDrawer m_drawer;
  System::ITimerProvider* m_timers;
  Core::ICommand* m_tick = nullptr; // registered with m_timers, deleted through it
  int m_period = 0;
  const std::thread::id m_owner = std::this_thread::get_id();
  std::atomic<int> m_foreignTicks{0};
};
} // namespace Korva::DataModel::GUIWidgets
