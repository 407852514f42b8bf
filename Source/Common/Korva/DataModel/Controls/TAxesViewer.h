#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/IUpdate.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Controls/CParamViewerConfig.h"

#include <array>
#include <memory>

namespace Korva::DataModel::Controls {
// What the curve and surface viewers share: a followed model object, one
// viewer configuration per axis bound to that axis's info, and the events a
// graphic redraws on. An axis configuration's change fires axes changed and
// then changed; its zoom change fires zoom changed first. GUI thread only.
template <class IConstObject, int kAxes>
class TAxesViewer : public virtual Core::IConstCapture, public virtual Core::IUpdate, public virtual Core::IDisconnect
{
public:
  TAxesViewer()
  {
    for (int axis = 0; axis < kAxes; ++axis)
    {
      m_axes[axis] = std::make_unique<CParamViewerConfig>();
      m_axes[axis]->GetConfigChangedEvent().AddListener(m_axisChanged);
      m_axes[axis]->GetZoomChangedEvent().AddListener(m_axisZoomChanged);
    }
  }
  TAxesViewer(const TAxesViewer&) = delete;
  TAxesViewer& operator=(const TAxesViewer&) = delete;
  ~TAxesViewer() override
  {
    Unsubscribe();
    for (auto& axis : m_axes)
    {
      axis->GetConfigChangedEvent().RemoveListener(&m_axisChanged);
      axis->GetZoomChangedEvent().RemoveListener(&m_axisZoomChanged);
    }
  }

  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  // The object's; false without one.
  bool IsCapturing() const override { return m_object != nullptr && m_object->IsCapturing(); }
  void Update() override { m_changed.Notify(); }
  Core::IEventProvider& GetChangedEvent() { return m_changed; }
  Core::IEventProvider& GetAxesChangedEvent() { return m_axesChanged; }
  Core::IEventProvider& GetZoomChangedEvent() { return m_zoomChanged; }
  void RefreshPositionsCount()
  {
    for (auto& axis : m_axes)
      axis->RefreshPositionsCount();
  }
  // Each axis's refresh scheduler (CParamViewerConfig::SetRefreshScheduler):
  // an axis count that its info's metadata changes without a new value
  // (a mapping replaced or undone) then redraws the graphic. GUI thread.
  void SetRefreshScheduler(System::IThreadInvoker* scheduler)
  {
    for (auto& axis : m_axes)
      axis->SetRefreshScheduler(scheduler);
  }

protected:
  CParamViewerConfig& Axis(int axis) const { return *m_axes[axis]; }
  IConstObject* Object() const { return m_object; }
  void NotifyChanged() { m_changed.Notify(); }
  void NotifyAxesChanged()
  {
    m_axesChanged.Notify();
    m_changed.Notify();
  }

  // Follows object (null: none, and every axis lets go of its info).
  void ConnectObject(IConstObject* object)
  {
    Unsubscribe();
    m_object = object;
    if (m_object == nullptr)
    {
      for (auto& axis : m_axes)
        axis->Disconnect();
      return;
    }
    m_object->GetValueChangedEvent().AddListener(m_update);
    m_object->GetBeginCaptureEvent().AddListener(m_forwardBegin);
    m_object->GetEndCaptureEvent().AddListener(m_forwardEnd);
  }

private:
  void Unsubscribe()
  {
    if (m_object == nullptr)
      return;
    m_object->GetValueChangedEvent().RemoveListener(&m_update);
    m_object->GetBeginCaptureEvent().RemoveListener(&m_forwardBegin);
    m_object->GetEndCaptureEvent().RemoveListener(&m_forwardEnd);
  }
  void ForwardBegin() { m_beginCapture.Notify(); }
  void ForwardEnd() { m_endCapture.Notify(); }
  void OnAxisZoomChanged() { m_zoomChanged.Notify(); }

  IConstObject* m_object = nullptr;
  std::array<std::unique_ptr<CParamViewerConfig>, kAxes> m_axes;
  Core::CEventProvider m_changed;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Core::CEventProvider m_axesChanged;
  Core::CEventProvider m_zoomChanged;
  Core::TCommand<Core::IUpdate> m_update{this, &Core::IUpdate::Update};
  Core::TCommand<TAxesViewer> m_forwardBegin{this, &TAxesViewer::ForwardBegin};
  Core::TCommand<TAxesViewer> m_forwardEnd{this, &TAxesViewer::ForwardEnd};
  Core::TCommand<TAxesViewer> m_axisChanged{this, &TAxesViewer::NotifyAxesChanged};
  Core::TCommand<TAxesViewer> m_axisZoomChanged{this, &TAxesViewer::OnAxisZoomChanged};
};
} // namespace Korva::DataModel::Controls
