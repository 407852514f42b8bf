#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/IDisconnectAndPause.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamTimeLink.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

namespace Korva::DataModel::Objects {
// A parameter front for a target parameter: a value written to it is its
// value at once and glides onto the target through an embedded time link.
// A change of the target by someone else is taken over at once (no glide).
// Disabled, it passes every value straight through. It describes itself as
// its target does (the type may be forced).
class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<ICaptureParam>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultDurationMs = 250;

  explicit CCaptureParamAnimation(System::ITimerProvider* timers, ICaptureParam* target = nullptr);
  ~CCaptureParamAnimation() override;
  CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
  CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;

  void Connect(ICaptureParam& target) override;
  void Disconnect() override;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  double GetValue() const override { return m_value; }
  // No clipping: the target clips.
  void SetValue(double value) override;
  const IConstParamInfo& GetInfo() const override { return m_info; }
  const IConstParamInfo& GetObjectInfo() const override { return m_info; }
  // Read before a target is connected; connecting copies the target's.
  CParamInfo& GetWritableInfo() { return m_info; }
  char* GetValueAsText() const override;
  void SetValueFromText(const char* text) override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  void BeginCapture() override;
  void EndCapture() override;

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void SetEnabled(bool enabled) override;

  void SetDuration(int ms);
  void Pause(bool pause) override { m_link.Pause(pause); }
  void SetRefreshTime(int ms) override { m_link.SetRefreshTime(ms); }
  int GetRefreshTime() override { return m_link.GetRefreshTime(); }
  // 0 to 3 forces that type onto the copied description; −1 keeps the target's.
  void SetTypeOverride(int type);
  // For tests and hosts that drive the glide's clock.
  CCaptureParamTimeLink& GetLink() { return m_link; }

private:
  void Describe();
  void StoreValue(double value);
  void OnTargetChanged();
  void OnTargetInfoChanged() { Describe(); }

  CParamInfo m_info;
  int m_typeOverride = -1;
  double m_value = 0.0;
  bool m_capturing = false;
  bool m_enabled = true;
  int m_duration = kDefaultDurationMs;
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Core::CEventProvider m_enabledChanged;
  ICaptureParam* m_target = nullptr;
  CCaptureParamTimeLink m_link;
  Core::TCommand<CCaptureParamAnimation> m_follow{this, &CCaptureParamAnimation::OnTargetChanged};
  Core::TCommand<CCaptureParamAnimation> m_redescribe{this, &CCaptureParamAnimation::OnTargetInfoChanged};
  bool m_ownSet = false;
};
} // namespace Korva::DataModel::Objects
