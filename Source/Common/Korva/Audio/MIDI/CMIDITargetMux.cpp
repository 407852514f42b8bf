/*
 * Passes each event or batch to every non-null target in a fixed-capacity array and combines their
 * answers.
 */
#include "Korva/Audio/MIDI/CMIDITargetMux.h"

#include <algorithm>

namespace Korva::Audio::MIDI {

bool CMIDITargetMux::AddEvent(const IConstMIDIEvent& event)
{
  bool taken = true;
  // The call stands before &&, so a target that refuses the event does not keep later ones from
  // getting it.
  for (IMIDITarget* target : m_targets)
    if (target != nullptr)
      taken = target->AddEvent(event) && taken;
  return taken;
}

bool CMIDITargetMux::AddEvents(const Containers::IConstVector<IConstMIDIEvent>& events)
{
  bool taken = true;
  // Each target receives the whole batch before the next target sees any of it.
  for (IMIDITarget* target : m_targets)
    if (target != nullptr)
      taken = target->AddEvents(events) && taken;
  return taken;
}

void CMIDITargetMux::SetCapacity(int capacity)
{
  if (capacity > m_targets.GetCapacity())
    m_targets.SetCapacity(capacity);
}

bool CMIDITargetMux::AddTarget(IMIDITarget* target)
{
  const int count = m_targets.GetSize();
  // Growing only within the capacity avoids allocation. A null target also takes up a place.
  if (count >= m_targets.GetCapacity())
    return false;
  m_targets.SetSize(count + 1);
  m_targets[count] = target;
  return true;
}

bool CMIDITargetMux::HasTarget(const IMIDITarget* target) const
{
  return std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end();
}

} // namespace Korva::Audio::MIDI
