#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Macros/MappingCurves.h"

#include <vector>

namespace Korva::DataModel::Objects {
class CLinearPositionMapper;
class IParamPositionMapper;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::PluginHost {

class IHostMacroPlaces;

// The host macros' "Params Map" table resolved against the plug-in places:
// per mapping the processor, the parameter, its position mapper and the
// curve, so that applying a macro asks the plug-in for nothing but the
// parameter's capture state and the parameter call (and the position
// mapper's, unless it is the plain linear one, which runs inline).
//
// Built again when told (a new table or place value: a new plug-in may sit
// at the old one's address), for another table, and when a place the table
// names no longer holds the processor, parameter list or parameter count it
// was built against, which Update checks with a few calls per named place. Hosted
// plug-ins keep their parameter list and each parameter its position
// mapper for their lifetime.
//
// Audio thread only. Sized at construction, it allocates nothing after:
// the mappings of a macro that find the cache full (beyond
// kMappingsPerMacro a macro on average) are applied from the table,
// resolved each time. A macro usually moves a few parameters: 16 on
// average holds twice the 8 each macro of the host macros benchmark maps,
// for a quarter of the memory 64 took in every instance.
class CHostMacroMappingsCache
{
public:
  static constexpr int kMappingsPerMacro = 16;

  CHostMacroMappingsCache(int macrosCount, int placesCount);

  // The next Update builds the cache again: a new table may sit at the old
  // one's address, as a new plug-in at the old one's.
  void Invalidate() { m_stale = true; }
  // Makes the cache follow table over places. Tables are never changed in
  // place; the one given here is the one ApplyMacro takes until the next
  // Update.
  void Update(const CParamsMappingTable& table, const IHostMacroPlaces& places);
  // The macros the table serves (lists below the macros count).
  int GetMacrosCount() const { return m_macrosInTable; }
  // Macro (below GetMacrosCount) at value (0 to 100) onto its hosted
  // parameters, skipping those the user is moving and, for a NaN value,
  // all of them (each keeps its value).
  void ApplyMacro(const CParamsMappingTable& table, int macro, double value) const;

private:
  struct SPlace
  {
    Plugin::IAudioProcessor* processor = nullptr;
    Plugin::IAudioProcessor::CParams* params = nullptr;
    int count = 0;
  };
  // One entry that names an existing parameter.
  struct SMapping
  {
    Plugin::IAudioProcessor* processor;
    const Core::IConstCapture* capture;
    const DataModel::Objects::IParamPositionMapper* mapper;
    // The same mapper when it is exactly the linear one.
    const DataModel::Objects::CLinearPositionMapper* linearMapper;
    MappingCurveFunction curve;
    double min;
    double max;
    int paramIndex;
  };
  // [first, first + count) of m_mappings, unless the macro did not fit.
  struct SMacro
  {
    int first = 0;
    int count = 0;
    bool fits = true;
  };

  bool PlacesHold(const IHostMacroPlaces& places, int placesCount) const;
  void Rebuild(const CParamsMappingTable& table, const IHostMacroPlaces& places, int placesCount);
  void ResolvePlaces(const CParamsMappingTable& table, const IHostMacroPlaces& places);
  // False when the cache is full.
  bool AddMapping(const CParamsMappingTable::PluginParamIndex& entry);
  const SPlace* PlaceOf(const CParamsMappingTable::PluginParamIndex& entry) const;
  void ApplyFromTable(const CParamsMappingTable::PluginParamIndexes& list, double value) const;

  int m_macrosCount;
  bool m_stale = true;
  // The table the cache was built from.
  const CParamsMappingTable* m_table = nullptr;
  int m_macrosInTable = 0;
  // The places count the cache was built with.
  int m_placesCount = 0;
  std::vector<SPlace> m_places;
  // The places some entry names, each once; the ones Update checks.
  std::vector<int> m_namedPlaces;
  std::vector<bool> m_placeNamed;
  std::vector<SMapping> m_mappings;
  std::vector<SMacro> m_macros;
};

} // namespace Korva::Audio::PluginHost
