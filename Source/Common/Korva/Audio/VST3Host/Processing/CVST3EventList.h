#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include <vector>

namespace Korva::Audio::VST3Host {
// The events of one block for the plug-in, or those it sends back. Its room
// is fixed at construction, so adding never allocates (the audio thread adds);
// an event beyond the room is refused.
class CVST3EventList final : public TVST3Object<Steinberg::Vst::IEventList>
{
public:
  explicit CVST3EventList(int capacity);

  Steinberg::int32 PLUGIN_API getEventCount() override { return m_count; }
  Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& event) override;
  Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& event) override;

  void Clear() { m_count = 0; }
  const Steinberg::Vst::Event& GetAt(int index) const { return m_events[static_cast<size_t>(index)]; }

private:
  ~CVST3EventList() override = default;

  std::vector<Steinberg::Vst::Event> m_events;
  int m_count = 0;
};
} // namespace Korva::Audio::VST3Host
