/*
 * Hands events between host and plug-in through slots allocated up front: m_count marks the filled
 * part, addEvent copies into the next slot, and getEvent copies out only what was added since the
 * last Clear.
 */
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"

namespace Korva::Audio::VST3Host {
CVST3EventList::CVST3EventList(int capacity) : m_events(static_cast<size_t>(capacity > 0 ? capacity : 0)) {}

Steinberg::tresult PLUGIN_API CVST3EventList::getEvent(Steinberg::int32 index, Steinberg::Vst::Event& event)
{
  if (index < 0 || index >= m_count)
    return Steinberg::kInvalidArgument;
  event = m_events[static_cast<size_t>(index)];
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3EventList::addEvent(Steinberg::Vst::Event& event)
{
  if (m_count >= static_cast<int>(m_events.size()))
    return Steinberg::kOutOfMemory;
  m_events[static_cast<size_t>(m_count++)] = event;
  return Steinberg::kResultOk;
}
} // namespace Korva::Audio::VST3Host
