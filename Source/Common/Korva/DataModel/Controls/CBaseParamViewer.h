#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/IUpdate.h"
#include "Korva/DataModel/Controls/CGestureCapture.h"
#include "Korva/DataModel/Controls/CParamViewerConfig.h"
#include "Korva/DataModel/Controls/IParamViewer.h"

namespace Korva::DataModel::Controls {
// Follows a read-only parameter and publishes its clipped position, updated
// on every value and configuration change; mirrors the parameter's capture
// state. Runs on the widget's thread: a parameter of another thread is
// connected through its multi-thread proxy.
class CBaseParamViewer : public virtual IParamViewer, public virtual Core::IUpdate, public CParamViewerConfig
{
public:
  explicit CBaseParamViewer(IConstCaptureParam* param = nullptr);
  CBaseParamViewer(const CBaseParamViewer&) = delete;
  CBaseParamViewer& operator=(const CBaseParamViewer&) = delete;
  ~CBaseParamViewer() override;

  Core::IEventProvider& GetPositionChangedEvent() override { return m_positionChanged; }
  IConstCaptureParam* GetParam() const override { return m_param; }
  // Final: the faces that show the position read it every new value
  // without a virtual call, whose table lies at the viewer's far end.
  double GetPosition() const final { return m_position; }
  Core::IConstCapture& GetParamCapture() override { return m_paramCapture; }
  bool IsOutOfRange() const override;
  bool IsInView() override;
  void Update() override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_gesture.GetBeginEvent(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_gesture.GetEndEvent(); }
  bool IsCapturing() const override { return m_gesture.IsCapturing(); }

  // Null disconnects.
  void ConnectParam(IConstCaptureParam* param);
  void Disconnect() override { ConnectParam(nullptr); }

protected:
  // The widget's own gesture, for the control.
  CGestureCapture& Gesture() { return m_gesture; }

private:
  void Unsubscribe();
  void OnParamBeginCapture() { m_paramCapture.BeginCapture(); }
  void OnParamEndCapture() { m_paramCapture.EndCapture(); }

  // What a value change reads, first and together.
  IConstCaptureParam* m_param = nullptr;
  double m_position = 0.0;
  // Through the viewer's own table, beside the fields Update reads, not the
  // interface's at the far end of the object.
  Core::TCommand<CBaseParamViewer> m_update{this, &CBaseParamViewer::Update};
  Core::CEventProvider m_positionChanged;
  CGestureCapture m_gesture;
  Core::CCapture m_paramCapture;
  Core::TCommand<CBaseParamViewer> m_mirrorBegin{this, &CBaseParamViewer::OnParamBeginCapture};
  Core::TCommand<CBaseParamViewer> m_mirrorEnd{this, &CBaseParamViewer::OnParamEndCapture};
};

class CParamViewer : public CBaseParamViewer, public virtual Core::TIConnect<IConstCaptureParam>
{
public:
  explicit CParamViewer(IConstCaptureParam* param = nullptr) : CBaseParamViewer(param) {}
  void Connect(IConstCaptureParam& param) override { ConnectParam(&param); }
  using CParamViewerConfig::Connect;
};
} // namespace Korva::DataModel::Controls
