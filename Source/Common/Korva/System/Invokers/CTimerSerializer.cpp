/*
 * Adds the base period to each entry's counter on every tick and runs the entries whose counter
 * reaches their period. Adding or removing entries recomputes the base period, and a changed one
 * is passed on by switching this object off and on at the provider. The cursor is shared between
 * the tick and removal, so the list may change while commands run.
 */
#include "Korva/System/Invokers/CTimerSerializer.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace Korva::System {

CTimerSerializer::CTimerSerializer(ITimerProvider* provider, bool enabled)
    : m_cursor(m_entries.end()), m_provider(provider), m_enabled(enabled)
{}

CTimerSerializer::~CTimerSerializer() = default;

int CTimerSerializer::RoundPeriod(int periodMs)
{
  if (periodMs <= 10)
    return 10;
  // The longest periods would round up past the int range and wrap to a
  // negative period, which every tick reaches; they keep the largest
  // multiple of 10 instead.
  constexpr int kLongestPeriod = std::numeric_limits<int>::max() / 10 * 10;
  if (periodMs > kLongestPeriod)
    return kLongestPeriod;
  // Adding 9 before the division rounds up: 41 gives 50 / 10 * 10 = 50, while 40 gives 49 / 10 *
  // 10 = 40.
  return static_cast<int>((static_cast<unsigned>(periodMs) + 9u) / 10u * 10u);
}

int CTimerSerializer::CommonPeriod() const
{
  // gcd(0, x) is x, so the first entry sets the start value; periods 40 and 100 then give 20.
  int common = 0;
  for (const CEntry& entry : m_entries)
    common = std::gcd(common, entry.period);
  return std::max(common, 10);
}

void CTimerSerializer::ChangeBasePeriod(int basePeriod)
{
  if (basePeriod == m_basePeriod)
    return;
  m_basePeriod = basePeriod;
  // Re-registering is the one way every provider takes a new period.
  if (m_enabled)
  {
    SetEnabled(false);
    SetEnabled(true);
  }
}

void CTimerSerializer::AddTimer(int periodMs, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  const int period = RoundPeriod(periodMs);
  m_entries.push_back(CEntry{command, 0, period});
  ChangeBasePeriod(m_basePeriod < 0 ? period : std::gcd(m_basePeriod, period));
}

void CTimerSerializer::RemoveTimer(Core::ICommand* command, bool deleteIt)
{
  if (command == nullptr)
    return;
  auto found = std::find_if(m_entries.begin(), m_entries.end(),
                            [command](const CEntry& entry) { return entry.command == command; });
  if (found != m_entries.end())
  {
    // A tick in progress would go on from the erased node, so the cursor steps past it first.
    if (found == m_cursor)
      ++m_cursor;
    m_entries.erase(found);
  }
  if (deleteIt)
    delete command;

  if (m_entries.empty())
  {
    if (m_provider != nullptr)
      m_provider->RemoveTimer(this, false);
    // Differs from every real period, so the next AddTimer registers with the provider again.
    m_basePeriod = -1;
    return;
  }
  ChangeBasePeriod(CommonPeriod());
}

void CTimerSerializer::Execute()
{
  // Read once, since a command may change the base period by adding or removing timers during this
  // tick.
  const int step = m_basePeriod;
  m_cursor = m_entries.begin();
  while (m_cursor != m_entries.end())
  {
    CEntry& entry = *m_cursor;
    // Advanced first, so that the command may remove itself or the next entry.
    ++m_cursor;
    entry.counter += step;
    if (entry.counter >= entry.period)
    {
      // Reset before the run, because the command may remove its own entry and leave this
      // reference dangling.
      entry.counter = 0;
      entry.command->Execute();
    }
  }
}

void CTimerSerializer::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  if (m_provider != nullptr)
  {
    if (enabled && m_basePeriod > 0)
      m_provider->AddTimer(m_basePeriod, this);
    else
      m_provider->RemoveTimer(this, false);
  }
  m_enabledChanged.Notify();
}

void CTimerSerializer::ResetCounters()
{
  for (CEntry& entry : m_entries)
    entry.counter = 0;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
  const bool wasEnabled = m_enabled;
  // Disabling first takes the registration off the old provider while m_provider still points to
  // it.
  SetEnabled(false);
  m_provider = provider;
  if (wasEnabled)
    SetEnabled(true);
}

} // namespace Korva::System
