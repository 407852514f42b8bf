#pragma once

#include <memory>
#include <vector>

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/DataModel/IDisconnectAndPause.h"

namespace Korva::DataModel {
// Joins any number of sources to any number of destinations of one value
// type: a change of a source runs Copy, which combines the sources into one
// value and writes every destination; gestures on a source are mirrored on
// the destinations. A destination may also be a source: the notification its
// own write causes is ignored (the updating flag), as are the gestures it
// echoes (the begin and end guards).
//
// Gestures the link began on destinations are ended when the link is
// disabled, disconnected or destroyed, so no destination keeps a gesture
// nobody will end. Links take no lock; they run on the thread that notifies
// their sources.
template <class ISrc, class IDst>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
  TMultipleCaptureObjectLink() = default;
  TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
  TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;
  ~TMultipleCaptureObjectLink() override
  {
    SetEnabled(false);
    RemoveSources();
  }

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }

  // Null is ignored.
  void AddSource(ISrc* source)
  {
    if (source == nullptr)
      return;
    auto item = std::make_unique<CSourceItem>(*this, *source);
    source->GetBeginCaptureEvent().AddListener(item->begin);
    source->GetEndCaptureEvent().AddListener(item->end);
    source->GetValueChangedEvent().AddListener(item->value);
    m_sources.push_back(std::move(item));
    OnSourcesChanged();
    CopyIfAllowed(source);
  }

  // Null is ignored.
  void AddDestination(IDst* destination)
  {
    if (destination == nullptr)
      return;
    m_destinations.push_back({destination, false});
    CopyIfAllowed(nullptr);
  }

  void SetEnabled(bool enabled) override
  {
    const bool old = m_enabled;
    if (enabled && !old)
    {
      m_enabled = true;
      if (AnySourceCapturing() && !m_paused)
      {
        m_captureActive = true;
        if (m_propagateCapture && !m_beginGuard)
          BeginOnDestinations(nullptr);
      }
      CopyIfAllowed(nullptr);
    }
    else if (!enabled && old)
    {
      EndBegunCaptures();
    }
    m_enabled = enabled;
    if (enabled != old)
      m_enabledChanged.Notify();
  }

  // Resuming an enabled link disables and enables it again (notifying
  // twice), which re-synchronises gestures and copies.
  void Pause(bool pause) override
  {
    if (pause == m_paused)
      return;
    m_paused = pause;
    if (!pause && m_enabled)
    {
      SetEnabled(false);
      SetEnabled(true);
    }
  }

  // Back to no sources and no destinations; enabled and paused stay.
  void Disconnect() override
  {
    EndBegunCaptures();
    m_destinations.clear();
    RemoveSources();
    OnDisconnected();
  }

  void SetOnlyOnModification(bool onlyOnModification) { m_onlyOnModification = onlyOnModification; }
  bool IsOnlyOnModification() const { return m_onlyOnModification; }
  void SetPropagateCapture(bool propagate) { m_propagateCapture = propagate; }
  bool IsPaused() const { return m_paused; }
  int GetSourceCount() const { return static_cast<int>(m_sources.size()); }
  int GetDestinationCount() const { return static_cast<int>(m_destinations.size()); }

protected:
  // Combines the sources and writes the destinations; changed is the source
  // whose change triggered it, or null.
  virtual void Copy(ISrc* changed) = 0;
  virtual void OnSourcesChanged() {}
  virtual void OnDisconnected() {}

  ISrc* GetSource(int index) const { return m_sources[static_cast<size_t>(index)]->source; }
  IDst* GetDestination(int index) const { return m_destinations[static_cast<size_t>(index)].destination; }
  static bool IsSame(const IDst* destination, const ISrc* source) { return static_cast<const ISrc*>(destination) == source; }
  bool IsSource(const IDst* destination) const
  {
    for (const auto& item : m_sources)
      if (IsSame(destination, item->source))
        return true;
    return false;
  }
  // Copy unless only-on-modification, while enabled and running.
  void CopyUnlessOnlyOnModification()
  {
    if (m_enabled)
      CopyIfAllowed(nullptr);
  }

private:
  // A source listener bound to the link and to its source.
  class CSourceListener : public virtual Core::ICommand
  {
  public:
    using Member = void (TMultipleCaptureObjectLink::*)(ISrc&);
    CSourceListener(TMultipleCaptureObjectLink& link, ISrc& source, Member member)
        : m_link(link), m_source(source), m_member(member)
    {}
    void Execute() override { (m_link.*m_member)(m_source); }

  private:
    TMultipleCaptureObjectLink& m_link;
    ISrc& m_source;
    Member m_member;
  };

  struct CSourceItem
  {
    CSourceItem(TMultipleCaptureObjectLink& link, ISrc& s)
        : source(&s), begin(link, s, &TMultipleCaptureObjectLink::OnSourceBeginCapture),
          end(link, s, &TMultipleCaptureObjectLink::OnSourceEndCapture),
          value(link, s, &TMultipleCaptureObjectLink::OnSourceValueChanged)
    {}
    ISrc* source;
    CSourceListener begin;
    CSourceListener end;
    CSourceListener value;
  };

  struct SDestination
  {
    IDst* destination;
    // The link began the gesture running on it.
    bool begunByLink;
  };

  void CopyIfAllowed(ISrc* changed)
  {
    if (!m_enabled || m_onlyOnModification || m_paused || m_updating)
      return;
    m_updating = true;
    Copy(changed);
    m_updating = false;
  }

  void OnSourceValueChanged(ISrc& source)
  {
    if (m_paused || !m_enabled || m_updating)
      return;
    m_updating = true;
    Copy(&source);
    m_updating = false;
  }

  void OnSourceBeginCapture(ISrc& source)
  {
    if (m_paused || !m_enabled)
      return;
    m_captureActive = true;
    if (m_propagateCapture && !m_beginGuard)
      BeginOnDestinations(&source);
  }

  void OnSourceEndCapture(ISrc& source)
  {
    if (m_paused || !m_enabled)
      return;
    m_captureActive = false;
    if (!m_propagateCapture || m_endGuard)
      return;
    m_endGuard = true;
    for (SDestination& entry : m_destinations)
      if (!IsSame(entry.destination, &source) && entry.destination->IsCapturing())
      {
        entry.begunByLink = false;
        entry.destination->EndCapture();
      }
    m_endGuard = false;
  }

  void BeginOnDestinations(const ISrc* except)
  {
    m_beginGuard = true;
    for (SDestination& entry : m_destinations)
      if (!IsSame(entry.destination, except) && !entry.destination->IsCapturing())
      {
        entry.begunByLink = true;
        entry.destination->BeginCapture();
      }
    m_beginGuard = false;
  }

  void EndBegunCaptures()
  {
    m_endGuard = true;
    for (SDestination& entry : m_destinations)
      if (entry.begunByLink)
      {
        entry.begunByLink = false;
        entry.destination->EndCapture();
      }
    m_endGuard = false;
    m_captureActive = false;
  }

  bool AnySourceCapturing() const
  {
    for (const auto& item : m_sources)
      if (item->source->IsCapturing())
        return true;
    return false;
  }

  void RemoveSources()
  {
    for (auto& item : m_sources)
    {
      item->source->GetBeginCaptureEvent().RemoveListener(&item->begin);
      item->source->GetEndCaptureEvent().RemoveListener(&item->end);
      item->source->GetValueChangedEvent().RemoveListener(&item->value);
    }
    m_sources.clear();
  }

  std::vector<std::unique_ptr<CSourceItem>> m_sources;
  std::vector<SDestination> m_destinations;
  bool m_enabled = false;
  bool m_paused = false;
  bool m_onlyOnModification = false;
  bool m_updating = false;
  bool m_propagateCapture = true;
  bool m_captureActive = false;
  bool m_beginGuard = false;
  bool m_endGuard = false;
  Core::CEventProvider m_enabledChanged;
};
} // namespace Korva::DataModel
