#pragma once

#include "Korva/Core/Events/IUpdate.h"
#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Controls/CGestureCapture.h"
#include "Korva/DataModel/Controls/IParamTextViewer.h"
#include "Korva/DataModel/Objects/Text/CParamDataToText.h"

namespace Korva::DataModel::Controls {
// Follows a read-only parameter and publishes its text, built from the
// content template (Objects::CParamDataToText) on every value, info and
// template change. Disconnected, it keeps its last text. GUI thread only.
class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate
{
public:
  explicit CBaseParamTextViewer(IConstCaptureParam* param = nullptr,
                                System::IThreadInvoker* refreshScheduler = nullptr);
  CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
  CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;
  ~CBaseParamTextViewer() override;

  Core::IEventProvider& GetValueChangedEvent() override { return m_textChanged; }
  // "" before the first update.
  const char* GetValue() const override { return m_text.GetString(); }
  IConstCaptureParam* GetParam() const override { return m_param; }
  void Update() override;
  void Disconnect() override { ConnectParam(nullptr); }
  // Null disconnects.
  void ConnectParam(IConstCaptureParam* param);

  Objects::CParamDataToText& GetDataToText() { return m_dataToText; }

protected:
  void SetText(const char* text) { m_text = text != nullptr ? text : ""; }
  void NotifyTextChanged() { m_textChanged.Notify(); }

private:
  // Integers show without decimals while the skin kept the default format.
  void ChooseNumberFormat();

  Objects::CParamDataToText m_dataToText;
  Core::CCharString m_text{""};
  IConstCaptureParam* m_param = nullptr;
  Core::CEventProvider m_textChanged;
  Core::TCommand<Core::IUpdate> m_update{this, &Core::IUpdate::Update};
  bool m_formatChosenByType = false;
};

class CParamTextViewer : public CBaseParamTextViewer, public virtual Core::TIConnect<IConstCaptureParam>
{
public:
  explicit CParamTextViewer(IConstCaptureParam* param = nullptr, System::IThreadInvoker* refreshScheduler = nullptr)
      : CBaseParamTextViewer(param, refreshScheduler)
  {}
  void Connect(IConstCaptureParam& param) override { ConnectParam(&param); }
};

// A text viewer that takes typed text: parsed by the parameter's converter
// and clamped to its range; a text that does not parse changes nothing, and
// the update that follows shows the value that stands.
class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<ICaptureParam>
{
public:
  explicit CParamTextControl(ICaptureParam* param = nullptr, System::IThreadInvoker* refreshScheduler = nullptr);
  ~CParamTextControl() override;

  void Connect(ICaptureParam& param) override { ConnectControlled(&param); }
  void ConnectControlled(ICaptureParam* param);
  void Disconnect() override { ConnectControlled(nullptr); }
  void BeginCapture() override { m_gesture.Begin(m_controlled); }
  void SetValue(const char* text) override;
  void EndCapture() override { m_gesture.End(m_controlled); }
  ICaptureParam* GetControlledParam() const { return m_controlled; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_gesture.GetBeginEvent(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_gesture.GetEndEvent(); }
  bool IsCapturing() const override { return m_gesture.IsCapturing(); }

private:
  ICaptureParam* m_controlled = nullptr;
  CGestureCapture m_gesture;
};
} // namespace Korva::DataModel::Controls
