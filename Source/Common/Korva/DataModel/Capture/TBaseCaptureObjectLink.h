#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/IDisconnectAndPause.h"

namespace Korva::DataModel {
// Makes a writable capture object (the destination) follow a read-only one
// (the source): a change of the source's value runs UpdateDestination, and
// the source's gestures (begin/end capture) are mirrored on the destination.
// A link starts disabled and copies nothing until it is enabled; while
// disabled or paused it ignores its source.
//
// The link owns neither end; whoever owns them disconnects or destroys the
// link first. A gesture the link began on its destination is always ended by
// the link when it lets go of it (disabled, disconnected, re-pointed or
// destroyed), so the destination never keeps a gesture nobody will end.
//
// Links take no lock: they run on the thread that notifies the source.
template <class ISrc, class IDst>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
  // The hooks of a derived link do not run from here; a derived link that
  // needs them passes null and sets its ends in its own constructor.
  explicit TBaseCaptureObjectLink(ISrc* source = nullptr, IDst* destination = nullptr)
  {
    SetSource(source);
    SetDestination(destination);
  }
  TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
  TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;

  // Disconnects (notifying enabled-changed twice when enabled, as SetSource
  // does), then drops the enabled flag silently.
  ~TBaseCaptureObjectLink() override
  {
    DisconnectEnds();
    m_enabled = false;
  }

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }

  void SetEnabled(bool enabled) override
  {
    if (enabled == m_enabled)
      return;
    if (m_source != nullptr)
    {
      if (enabled)
        RunEnablingSteps();
      else
        RunDisablingSteps();
    }
    m_enabled = enabled;
    m_enabledChanged.Notify();
  }

  // Pausing ignores the source until resumed; resuming an enabled link
  // re-synchronises it (captures and, unless only-on-modification, the
  // value) without notifying.
  void Pause(bool pause) override
  {
    if (pause == m_paused)
      return;
    m_paused = pause;
    if (pause || !m_enabled)
      return;
    if (m_source != nullptr)
    {
      RunDisablingSteps();
      RunEnablingSteps();
    }
    m_enabled = true;
  }

  // Drops both ends; the enabled flag stays, so the link follows again once
  // both ends are set.
  void Disconnect() override { DisconnectEnds(); }

  void SetSource(ISrc* source)
  {
    const bool wasEnabled = m_enabled;
    SetEnabled(false);
    if (m_source != nullptr)
    {
      m_source->GetValueChangedEvent().RemoveListener(&m_valueListener);
      m_source->GetBeginCaptureEvent().RemoveListener(&m_beginListener);
      m_source->GetEndCaptureEvent().RemoveListener(&m_endListener);
    }
    OnSourceChanging();
    m_source = source;
    if (m_source != nullptr)
    {
      m_source->GetValueChangedEvent().AddListener(m_valueListener);
      m_source->GetBeginCaptureEvent().AddListener(m_beginListener);
      m_source->GetEndCaptureEvent().AddListener(m_endListener);
    }
    OnSourceChanged();
    SetEnabled(wasEnabled);
  }

  // A gesture the link began on the old destination is ended there; none is
  // begun on the new one.
  void SetDestination(IDst* destination)
  {
    OnDestinationChanging();
    if (destination != m_destination)
      EndDestinationCapture();
    m_destination = destination;
    OnDestinationChanged();
    if (!m_onlyOnModification && m_destination != nullptr)
      OnSourceValueChanged();
  }

  ISrc* GetSource() const { return m_source; }
  IDst* GetDestination() const { return m_destination; }

  // Written by the owner before the link is enabled.
  void SetOnlyOnModification(bool onlyOnModification) { m_onlyOnModification = onlyOnModification; }
  bool IsOnlyOnModification() const { return m_onlyOnModification; }
  void SetRelayCaptures(bool relay) { m_relayCaptures = relay; }
  bool IsRelayingCaptures() const { return m_relayCaptures; }
  bool IsPaused() const { return m_paused; }
  bool IsFollowingCapture() const { return m_followingCapture; }

protected:
  // Writes the destination from the source; both may be null.
  virtual void UpdateDestination() = 0;
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnSourceChanging() {}
  virtual void OnSourceChanged() {}
  virtual void OnDestinationChanging() {}
  virtual void OnDestinationChanged() {}

  virtual void OnSourceBeginCapture()
  {
    if (!IsActive() || m_destination == nullptr)
      return;
    m_followingCapture = true;
    if (m_relayCaptures)
      BeginDestinationCapture();
  }

  virtual void OnSourceValueChanged()
  {
    if (IsActive())
      UpdateDestination();
  }

  virtual void OnSourceEndCapture()
  {
    if (!IsActive() || m_destination == nullptr)
      return;
    m_followingCapture = false;
    if (m_relayCaptures || m_destinationCapturing)
      EndDestinationCapture();
  }

  bool IsActive() const { return m_enabled && !m_paused; }
  void SetFollowingCapture(bool following) { m_followingCapture = following; }

  void BeginDestinationCapture()
  {
    if (m_destination == nullptr)
      return;
    m_destinationCapturing = true;
    m_destination->BeginCapture();
  }

  // Ends the gesture the link began on the destination, if any.
  void EndDestinationCapture()
  {
    if (m_destination == nullptr || !m_destinationCapturing)
      return;
    m_destinationCapturing = false;
    m_destination->EndCapture();
  }

private:
  void RunEnablingSteps()
  {
    m_enabled = true;
    if (m_source->IsCapturing())
      OnSourceBeginCapture();
    OnEnabled();
    if (!m_onlyOnModification)
      OnSourceValueChanged();
  }

  void RunDisablingSteps()
  {
    m_enabled = false;
    if (m_followingCapture)
    {
      m_followingCapture = false;
      EndDestinationCapture();
    }
    OnDisabled();
  }

  void DisconnectEnds()
  {
    m_followingCapture = false;
    EndDestinationCapture();
    OnDestinationChanging();
    m_destination = nullptr;
    OnDestinationChanged();
    SetSource(nullptr);
  }

  void OnValueListener() { OnSourceValueChanged(); }
  void OnBeginListener() { OnSourceBeginCapture(); }
  void OnEndListener() { OnSourceEndCapture(); }

  ISrc* m_source = nullptr;
  IDst* m_destination = nullptr;
  bool m_onlyOnModification = false;
  bool m_followingCapture = false;
  // The link began a gesture on the destination that it has not ended yet.
  bool m_destinationCapturing = false;
  Core::TCommand<TBaseCaptureObjectLink> m_valueListener{this, &TBaseCaptureObjectLink::OnValueListener};
  Core::TCommand<TBaseCaptureObjectLink> m_beginListener{this, &TBaseCaptureObjectLink::OnBeginListener};
  Core::TCommand<TBaseCaptureObjectLink> m_endListener{this, &TBaseCaptureObjectLink::OnEndListener};
  bool m_enabled = false;
  bool m_paused = false;
  bool m_relayCaptures = true;
  Core::CEventProvider m_enabledChanged;
};

// The plain copy: the destination's SetValue with the source's GetValue.
template <class ISrc, class IDst>
class TCaptureObjectLink : public TBaseCaptureObjectLink<ISrc, IDst>
{
public:
  explicit TCaptureObjectLink(ISrc* source = nullptr, IDst* destination = nullptr)
      : TBaseCaptureObjectLink<ISrc, IDst>(source, destination)
  {}

protected:
  void UpdateDestination() override
  {
    if (this->GetSource() != nullptr && this->GetDestination() != nullptr)
      this->GetDestination()->SetValue(this->GetSource()->GetValue());
  }
};
} // namespace Korva::DataModel
