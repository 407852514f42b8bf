#pragma once

#include "Korva/Audio/PluginHost/Macros/IHostMacroPlaces.h"
#include "Products/Trellion/CCellSlot.h"

namespace PluginsFilters {

// The grid's plug-in places as the host macros reach them: place k is cell
// slot k, so the 64 cells by property index, then the product's own plug-in
// at place 64 (its custom property is 66, its slot 64).
class CTrellionMacroPlaces : public Korva::Audio::PluginHost::IHostMacroPlaces
{
public:
  CTrellionMacroPlaces(const CCellSlot* slots, int count) : m_slots(slots), m_count(count) {}

  int GetPlacesCount() const override { return m_count; }
  Korva::Audio::Plugin::IAudioProcessor* GetProcessorAt(int place) const override
  {
    return place >= 0 && place < m_count ? m_slots[place].GetProcessor() : nullptr;
  }

private:
  const CCellSlot* m_slots;
  int m_count;
};

} // namespace PluginsFilters
