#include "Korva/DataModel/Objects/Actions/CConstCaptureParamTimerProxy.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Objects/Params/IPublishedValue.h"

#include <algorithm>
#include <cmath>

namespace Korva::DataModel::Objects {

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstCaptureParam& source,
                                                           System::ITimerProvider* timers)
    : m_source(source), m_timers(timers), m_value(source.GetValue()), m_capturing(source.IsCapturing()),
      m_sourceCapturing(source.IsCapturing())
{
  if (const auto* published = dynamic_cast<const IPublishedValue*>(&source))
  {
    m_published = &published->GetPublishedValues();
    m_publishedIndex = published->GetPublishedIndex();
    // The generation first: a block landing before the value is read is
    // read once more at the next tick, and changes nothing then.
    m_seenGeneration = m_published->GetGeneration();
    SetCachedValue(m_published->Load(m_publishedIndex));
  }
  else
    m_source.GetValueChangedEvent().AddListener(m_valueListener);
  m_source.GetBeginCaptureEvent().AddListener(m_beginListener);
  m_source.GetEndCaptureEvent().AddListener(m_endListener);
  AddTimer();
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
  if (m_published == nullptr)
    m_source.GetValueChangedEvent().RemoveListener(&m_valueListener);
  m_source.GetBeginCaptureEvent().RemoveListener(&m_beginListener);
  m_source.GetEndCaptureEvent().RemoveListener(&m_endListener);
  RemoveTimer();
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int ms)
{
  RemoveTimer();
  m_refreshTime = std::max(ms, kMinRefreshMs);
  AddTimer();
}

void CConstCaptureParamTimerProxy::EnableValueUpdate(bool enable)
{
  const Core::CScopedLock guard(m_lock);
  m_updateEnabled = enable;
}

void CConstCaptureParamTimerProxy::UpdateValue()
{
  const Core::CScopedLock guard(m_lock);
  if (!m_updateEnabled)
    return;
  const bool capturing = m_sourceCapturing.load();
  // Only this thread writes the published capture state.
  const bool was = m_capturing.load(std::memory_order_relaxed);
  if (was != capturing)
    m_capturing.store(capturing);
  if (capturing && !was)
    m_beginCapture.Notify();
  const bool polling = m_polling.load();
  if (m_published != nullptr)
    UpdatePublishedValue(polling);
  else if (m_sourceChanged.exchange(false) || polling)
  {
    const double value = m_source.GetValue();
    const double cached = GetValue();
    // Without polling every signalled change is announced again.
    if (value != cached || std::isnan(value) || !polling)
    {
      SetCachedValue(value);
      m_valueChanged.Notify();
    }
  }
  if (was && !capturing)
    m_endCapture.Notify();
}

void CConstCaptureParamTimerProxy::UpdatePublishedValue(bool polling)
{
  const std::uint64_t generation = m_published->GetGeneration();
  if (generation == m_seenGeneration && !polling)
    return;
  m_seenGeneration = generation;
  const double value = m_published->Load(m_publishedIndex);
  if (CPublishedValues::SameBits(value, GetValue()))
    return;
  SetCachedValue(value);
  m_valueChanged.Notify();
}

// Another block that left this value as it was, with no capture change, is
// no news: noting its generation here spares the lock. The update still
// compares under the lock, as the pause, polling and disabled updates want.
bool CConstCaptureParamTimerProxy::TakePublishedNews()
{
  if (m_polling.load() || m_sourceCapturing.load() != m_capturing.load())
    return true;
  const std::uint64_t generation = m_published->GetGeneration();
  if (generation == m_seenGeneration)
    return false;
  if (!CPublishedValues::SameBits(m_published->Load(m_publishedIndex), GetValue()))
    return true;
  m_seenGeneration = generation;
  return false;
}

void CConstCaptureParamTimerProxy::OnTimer()
{
  if (!m_timerRefresh.load())
    return;
  if (m_published != nullptr && !TakePublishedNews())
    return;
  UpdateValue();
}

void CConstCaptureParamTimerProxy::AddTimer()
{
  if (m_timers == nullptr)
    return;
  m_timerCommand = new CCommand(this, &CConstCaptureParamTimerProxy::OnTimer);
  m_timers->AddTimer(m_refreshTime, m_timerCommand);
}

void CConstCaptureParamTimerProxy::RemoveTimer()
{
  if (m_timers == nullptr || m_timerCommand == nullptr)
    return;
  m_timers->RemoveTimer(m_timerCommand, /*deleteIt=*/true);
  m_timerCommand = nullptr;
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ICaptureParam& source, System::ITimerProvider* timers)
    : CConstCaptureParamTimerProxy(source, timers), m_writableSource(source)
{}

void CCaptureParamTimerProxy::BeginCapture()
{
  const bool was = ExchangeCapturing(true);
  m_writableSource.BeginCapture();
  if (!was)
    FireBeginCapture();
}

void CCaptureParamTimerProxy::EndCapture()
{
  const bool was = ExchangeCapturing(false);
  m_writableSource.EndCapture();
  if (was)
    FireEndCapture();
}

// The write's own notification is no news, so the flag is taken after the
// write; the source is read after that, so a change the other thread makes
// until then is in the copy, and one made later sets the flag again for the
// next tick. The copy is the source's value, so a clamping source shows its
// own.
void CCaptureParamTimerProxy::SetValue(double value)
{
  const double old = GetValue();
  const bool pending = TakeSourceChanged();
  m_writableSource.SetValue(value);
  (void)TakeSourceChanged();
  const double written = GetSourceParam().GetValue();
  SetCachedValue(written);
  if (written != old || std::isnan(written) || std::isnan(value) || pending)
    FireValueChanged();
}

void CCaptureParamTimerProxy::SetValueFromText(const char* text)
{
  m_writableSource.SetValueFromText(text);
  OnTimer();
}

} // namespace Korva::DataModel::Objects
