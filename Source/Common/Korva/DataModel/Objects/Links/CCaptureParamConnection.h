#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/IDisconnectAndPause.h"
#include "Korva/DataModel/Capture/IReverse.h"
#include "Korva/DataModel/Objects/Links/ParamLinkMapping.h"

namespace Korva::DataModel::Objects {
// Ties two parameters both ways: a change of either is mapped onto the other
// and a gesture on either is mirrored on the other. The echo of its own
// writes is ignored; with the constraint on, a value the other side did not
// take (it clipped) is pushed back onto the side that moved. Enabling makes
// the second follow the first.
//
// Single-threaded: it runs inside its parameters' notifications. Nested
// propagations are counted and capped, so parameters that keep changing in
// answer to each other (a NaN, a constraint that never settles) stop after
// kMaxPropagationDepth levels.
class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
  static constexpr int kMaxPropagationDepth = 8;

  explicit CCaptureParamConnection(ICaptureParam* second = nullptr, ICaptureParam* first = nullptr);
  ~CCaptureParamConnection() override;
  CCaptureParamConnection(const CCaptureParamConnection&) = delete;
  CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;

  void SetFirst(ICaptureParam* first);
  void SetSecond(ICaptureParam* second);

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void SetEnabled(bool enabled) override;
  // Pausing silences value propagation only; gestures are still mirrored.
  void Pause(bool pause) override;
  // Drops both parameters; the enabled flag stays.
  void Disconnect() override;

  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return m_mapping.reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }
  void SetNormalized(bool normalized);
  void SetDiffMode(bool diff);
  bool IsDiffMode() const { return m_diffMode; }
  void SetConstraint(bool constraint) { m_constraint = constraint; }
  void SetResponseKind(int kind);

private:
  void Connect();
  void Release();
  void Propagate(ICaptureParam& source, ICaptureParam& destination, double lastSourceValue);
  void PropagateFirst();

  void OnFirstBeganCapture();
  void OnFirstChanged() { PropagateFirst(); }
  void OnFirstEndedCapture();
  void OnSecondBeganCapture();
  void OnSecondChanged();
  void OnSecondEndedCapture();

  ICaptureParam* m_first = nullptr;
  ICaptureParam* m_second = nullptr;
  using CCommand = Core::TCommand<CCaptureParamConnection>;
  CCommand m_firstBegan{this, &CCaptureParamConnection::OnFirstBeganCapture};
  CCommand m_firstChanged{this, &CCaptureParamConnection::OnFirstChanged};
  CCommand m_firstEnded{this, &CCaptureParamConnection::OnFirstEndedCapture};
  CCommand m_secondBegan{this, &CCaptureParamConnection::OnSecondBeganCapture};
  CCommand m_secondChanged{this, &CCaptureParamConnection::OnSecondChanged};
  CCommand m_secondEnded{this, &CCaptureParamConnection::OnSecondEndedCapture};
  bool m_enabled = false;
  Core::CEventProvider m_enabledChanged;
  SParamLinkMapping m_mapping;
  Core::CEventProvider m_reverseChanged;
  bool m_constraint = false;
  bool m_diffMode = false;
  int m_depth = 0;
  double m_lastFirst = 0.0;
  double m_lastSecond = 0.0;
  bool m_paused = false;
  // The connection began a capture on the second (first) parameter.
  bool m_secondCaptureMark = false;
  bool m_firstCaptureMark = false;
};
} // namespace Korva::DataModel::Objects
