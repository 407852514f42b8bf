/*
 * Turns macro values into hosted parameter calls through a flat list of mappings resolved
 * beforehand. Update compares the last build with the given table and places and, on a difference,
 * has Rebuild resolve the named places first and then lay the mappings of each macro in one
 * contiguous run. ApplyMacro walks that run, or resolves the entries from the table when the run
 * did not fit. Update has to come before ApplyMacro, with the same table, because the stored
 * pointers hold only for what it last checked.
 */
#include "Korva/Audio/PluginHost/Macros/CHostMacroMappingsCache.h"

#include "Korva/Audio/PluginHost/Macros/IHostMacroPlaces.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>

namespace Korva::Audio::PluginHost {

namespace {

using DataModel::Objects::CLinearPositionMapper;

// The mapper itself when it is exactly the linear one (a subclass may map
// otherwise).
const CLinearPositionMapper* AsPlainLinear(const DataModel::Objects::IParamPositionMapper& mapper)
{
  return typeid(mapper) == typeid(CLinearPositionMapper) ? dynamic_cast<const CLinearPositionMapper*>(&mapper)
                                                         : nullptr;
}

} // namespace

CHostMacroMappingsCache::CHostMacroMappingsCache(int macrosCount, int placesCount)
    : m_macrosCount(std::max(macrosCount, 0)), m_places(static_cast<size_t>(std::max(placesCount, 0))),
      m_placeNamed(m_places.size(), false), m_macros(static_cast<size_t>(m_macrosCount))
{
  m_namedPlaces.reserve(m_places.size());
  // This capacity is the limit AddMapping tests. It is shared by the macros: 8 of them reserve 128
  // mappings, so one may use 40 as long as the others leave room.
  m_mappings.reserve(static_cast<size_t>(m_macrosCount) * kMappingsPerMacro);
}

void CHostMacroMappingsCache::Update(const CParamsMappingTable& table, const IHostMacroPlaces& places)
{
  // The smaller count keeps indexes within m_places even when the host offers more places than
  // were sized at construction.
  const int placesCount = std::min(static_cast<int>(m_places.size()), places.GetPlacesCount());
  // The stale flag is tested first: after Invalidate the stored pointers may belong to a plug-in
  // that is gone, and PlacesHold is then not run on them.
  if (m_stale || &table != m_table || !PlacesHold(places, placesCount))
    Rebuild(table, places, placesCount);
}

bool CHostMacroMappingsCache::PlacesHold(const IHostMacroPlaces& places, int placesCount) const
{
  if (placesCount != m_placesCount)
    return false;
  for (const int index : m_namedPlaces)
  {
    const SPlace& place = m_places[static_cast<size_t>(index)];
    Plugin::IAudioProcessor* processor = places.GetProcessorAt(index);
    if (processor != place.processor)
      return false;
    // The list's address is compared before its count is read, so the stored pointer is followed
    // only when it equals the live list.
    if (processor != nullptr &&
        (&processor->GetParameters() != place.params || place.params->GetCount() != place.count))
      return false;
  }
  return true;
}

void CHostMacroMappingsCache::Rebuild(const CParamsMappingTable& table, const IHostMacroPlaces& places, int placesCount)
{
  m_stale = false;
  m_table = &table;
  m_placesCount = placesCount;
  m_macrosInTable = std::min(m_macrosCount, table.GetCount());
  // Needs m_placesCount and m_macrosInTable set above, and has to run before AddMapping, which
  // looks entries up in the resolved places.
  ResolvePlaces(table, places);
  // Keeps the capacity, so refilling the list does not allocate.
  m_mappings.clear();
  for (int index = 0; index < m_macrosInTable; ++index)
  {
    SMacro& macro = m_macros[static_cast<size_t>(index)];
    const auto first = static_cast<std::ptrdiff_t>(m_mappings.size());
    macro.first = static_cast<int>(first);
    macro.fits = true;
    for (const CParamsMappingTable::PluginParamIndex& entry : table.GetAt(index).entries)
      if (!AddMapping(entry))
      {
        macro.fits = false;
        // A macro is cached whole or not at all. With room for 32, a first macro of 20 mappings
        // and a second of 15, the second fails at its 13th; its 12 are taken out again, its count
        // becomes 0 and a later, shorter macro may use the room.
        m_mappings.erase(m_mappings.begin() + first, m_mappings.end());
        break;
      }
    macro.count = static_cast<int>(m_mappings.size()) - macro.first;
  }
}

void CHostMacroMappingsCache::ResolvePlaces(const CParamsMappingTable& table, const IHostMacroPlaces& places)
{
  // Clears just the marks the last build set, so the cost follows the named places and not all of
  // them.
  for (const int index : m_namedPlaces)
    m_placeNamed[static_cast<size_t>(index)] = false;
  m_namedPlaces.clear();
  for (int macro = 0; macro < m_macrosInTable; ++macro)
    for (const CParamsMappingTable::PluginParamIndex& entry : table.GetAt(macro).entries)
    {
      const int index = entry.pluginPropIndex;
      if (index < 0 || index >= m_placesCount || m_placeNamed[static_cast<size_t>(index)])
        continue;
      m_placeNamed[static_cast<size_t>(index)] = true;
      m_namedPlaces.push_back(index);
      SPlace& place = m_places[static_cast<size_t>(index)];
      place.processor = places.GetProcessorAt(index);
      // An empty place gets count 0, which makes PlaceOf turn down each entry that names it.
      place.params = place.processor != nullptr ? &place.processor->GetParameters() : nullptr;
      place.count = place.params != nullptr ? place.params->GetCount() : 0;
    }
}

const CHostMacroMappingsCache::SPlace*
CHostMacroMappingsCache::PlaceOf(const CParamsMappingTable::PluginParamIndex& entry) const
{
  // Entries naming no place, an empty one or no parameter of its plug-in are
  // skipped; the rest of the list still applies.
  if (entry.pluginPropIndex < 0 || entry.pluginPropIndex >= m_placesCount || entry.paramIndex < 0)
    return nullptr;
  const SPlace& place = m_places[static_cast<size_t>(entry.pluginPropIndex)];
  return entry.paramIndex < place.count ? &place : nullptr;
}

bool CHostMacroMappingsCache::AddMapping(const CParamsMappingTable::PluginParamIndex& entry)
{
  const SPlace* place = PlaceOf(entry);
  Plugin::IAudioProcessor::CParam* param = place != nullptr ? place->params->GetAt(entry.paramIndex) : nullptr;
  // A skipped entry is not a full cache: true lets Rebuild go on with the rest of the macro's
  // list.
  if (param == nullptr)
    return true;
  // Stopping at the capacity keeps push_back from reallocating on the audio thread.
  if (m_mappings.size() == m_mappings.capacity())
    return false;
  const DataModel::Objects::IParamPositionMapper& mapper = *param->GetInfo().GetPositionMapper();
  m_mappings.push_back({place->processor, param, &mapper, AsPlainLinear(mapper), GetMappingCurveFunction(entry.curve),
                        entry.min, entry.max, entry.paramIndex});
  return true;
}

void CHostMacroMappingsCache::ApplyMacro(const CParamsMappingTable& table, int macro, double value) const
{
  const SMacro& cached = m_macros[static_cast<size_t>(macro)];
  if (!cached.fits)
  {
    ApplyFromTable(table.GetAt(macro), value);
    return;
  }
  // The curve takes 0 to 1, so a macro at 50 enters it as 0.5.
  const double x = value * 0.01;
  const SMapping* mapping = m_mappings.data() + cached.first;
  for (const SMapping* end = mapping + cached.count; mapping != end; ++mapping)
  {
    // The user moving the parameter wins over the macro.
    if (mapping->capture->IsCapturing())
      continue;
    const double position = HostedPositionAlong(mapping->min, mapping->max, mapping->curve(x));
    if (std::isnan(position))
      continue;
    const double hosted = mapping->linearMapper != nullptr ? mapping->linearMapper->MapPositionToValue(position)
                                                           : mapping->mapper->PositionToValue(position);
    mapping->processor->SetParameterValueAt(mapping->paramIndex, 0, hosted);
  }
}

// The slow path for a macro that did not fit, with the same skips as ApplyMacro. It still relies
// on the places resolved by the last Update, and value stays in 0 to 100 here because
// MacroToHostedPosition is given it unscaled.
void CHostMacroMappingsCache::ApplyFromTable(const CParamsMappingTable::PluginParamIndexes& list, double value) const
{
  for (const CParamsMappingTable::PluginParamIndex& entry : list.entries)
  {
    const SPlace* place = PlaceOf(entry);
    Plugin::IAudioProcessor::CParam* param = place != nullptr ? place->params->GetAt(entry.paramIndex) : nullptr;
    if (param == nullptr || param->IsCapturing())
      continue;
    const double position = entry.MacroToHostedPosition(value);
    if (std::isnan(position))
      continue;
    place->processor->SetParameterValueAt(entry.paramIndex, 0,
                                          param->GetInfo().GetPositionMapper()->PositionToValue(position));
  }
}

} // namespace Korva::Audio::PluginHost
