#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/CBaseParamViewer.h"

namespace Korva::DataModel::Controls {
// A widget's hold on a parameter it changes: one BeginCapture/EndCapture pair
// of the parameter per gesture, positions turned into values, reset to the
// default (the metadata's "default_value" when there is one), and a fine mode
// with fine-factor times more positions. A disabled control ignores positions
// and resets; captures still pass.
class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<ICaptureParam>
{
public:
  explicit CParamControl(ICaptureParam* param = nullptr);
  CParamControl(const CParamControl&) = delete;
  CParamControl& operator=(const CParamControl&) = delete;
  ~CParamControl() override { EndCapture(); }

  void SetEnabled(bool enabled) override { m_enabled.SetEnabled(enabled); }
  bool IsEnabled() const override { return m_enabled.IsEnabled(); }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabled.GetEnabledChangedEvent(); }
  void Connect(ICaptureParam& param) override { ConnectControlled(&param); }
  using CParamViewerConfig::Connect;
  // Null disconnects.
  void ConnectControlled(ICaptureParam* param);
  void Disconnect() override { ConnectControlled(nullptr); }
  void BeginCapture() override { Gesture().Begin(m_controlled); }
  // A position outside [0, 1] is limited to it; NaN is ignored.
  void SetPosition(double position) override;
  void ResetToDefault() override;
  void EndCapture() override { Gesture().End(m_controlled); }
  ICaptureParam* GetControlledParam() const override { return m_controlled; }
  double GetFixedFactor() const override { return kFixedFactor; }
  void SetFine(bool on) override;
  bool IsFine() const override { return m_fine; }
  void SetFineFactor(int factor) override;
  int GetFineFactor() const override { return m_fineFactor; }
  Core::ICapture& GetWritableParamCapture() override;

  static constexpr double kFixedFactor = 5.0;

private:
  Core::CEnable m_enabled;
  ICaptureParam* m_controlled = nullptr;
  int m_fineFactor = 10;
  bool m_fine = false;
};
} // namespace Korva::DataModel::Controls
