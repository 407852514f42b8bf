#pragma once

#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/PluginHost/Macros/CHostMacroMappingsCache.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Macros/PluginParamData.h"
#include "Korva/Core/Events/TCommand.h"

#include <atomic>
#include <vector>

namespace Korva::Audio::PluginHost {

class IHostMacroPlaces;

// The macros of the grid ("Control 01" to "Control 40"): each drives the
// hosted parameters its list of the "Params Map" table maps it to, and
// shows itself as its reference parameter (text, unit, positions).
//
// Input parameter i is macro i (0 to 100 %); custom property 0 is the
// "Params Map" table, 1 to M the plug-in values of the places ("Plugin"),
// place p being custom property p + 1.
//
// Two sides:
// - The audio thread (SetProperties, DoProcess): each macro whose value is
//   dirty in a property set is applied at once, through its mappings, to
//   the processors of the places (IHostMacroPlaces). Allocates nothing,
//   takes no blocking lock; changed table and plug-in values are handed to
//   the worker through the background buffer, never waited for. The
//   mappings are applied through a cache of them resolved against the
//   places (CHostMacroMappingsCache), built again when the table or a
//   place changes.
// - The background worker: follows the table and the plug-in values and
//   keeps each macro's record (PluginParamData) on its reference mapping,
//   under the record's writer lock, so that the macro's converter and
//   metadata read it from any thread.
//
// A hosted parameter that reports a display change sets an atomic flag; the
// worker is woken with the next property set or output update.
class CHostMacroParamsFilter : public DSP::CBaseCoreDSPFilter
{
public:
  CHostMacroParamsFilter(int macrosCount, int placesCount);
  CHostMacroParamsFilter(const CHostMacroParamsFilter&) = delete;
  CHostMacroParamsFilter& operator=(const CHostMacroParamsFilter&) = delete;
  ~CHostMacroParamsFilter() override;

  // Same counts, fresh descriptions; no places, table or values.
  IFilter* Clone() const override { return new CHostMacroParamsFilter(m_macrosCount, m_placesCount); }
  const DSP::IConstFilterProductInfo& GetProductInfo() const override;
  const DSP::IProcessInfo& GetProcessInfo() const override;
  void SetProperties(const DSP::IConstFilterProperties& properties) override;
  void DoProcess(const DSP::FilterProcessRecord& record) override;
  bool UpdateOutputParams() override;
  // The audio thread, once a block that hands the filter no property set:
  // values a busy worker could not take yet go over now, and the worker is
  // woken until it has them. Costs a flag test when nothing waits.
  void RetryHandOver();

  // Set-up, before processing: the audio side then wakes its worker through
  // the owner instead of a system call of its own. After a call of the
  // audio side, TakeDeferredWake answers whether the worker is due; the
  // owner then has WakeDeferred called soon on a thread of its choice
  // (never the audio thread).
  void DeferWakes(bool deferred) { m_deferWakes = deferred; }
  bool TakeDeferredWake()
  {
    const bool due = m_deferredWakeDue;
    m_deferredWakeDue = false;
    return due;
  }
  // Any thread but the audio thread.
  void WakeDeferred() { m_background.WakeWorkerIfDue(); }

  // Not owned; set by the owner right after construction.
  void SetPlaces(const IHostMacroPlaces* places)
  {
    m_places = places;
    m_mappings.Invalidate();
  }
  int GetMacrosCount() const { return m_macrosCount; }
  int GetPlacesCount() const { return m_placesCount; }
  // The shared record of a macro, for checks and for the owner's copies of
  // the macro descriptions.
  PluginParamDataItem& GetRecord(int macro) { return *m_records[macro]; }

private:
  using CustomPropertyItem = DSP::CustomPropertyItem;

  void DeclareMacros();
  void DeclareProperties();
  // Answers whether the worker has something to do.
  bool ApplyPropertySet(const DSP::IConstFilterProperties& set);
  bool HandOverValues(const DSP::IConstFilterProperties& set);
  // Keeps the audio side's reference to the offered value; answers whether
  // it differs from the one held.
  bool HoldHandedValue(CustomPropertyItem*& held, CustomPropertyItem* offered);
  void PostReleases();
  static void ReleaseOnWorker(void* item);
  void ApplyMacros(const DSP::IConstFilterProperties& set);
  void OnRecordDisplayChanged() { m_notifyPending.store(true); }
  // The audio side's wake of the worker, deferred to the owner when asked.
  void WakeWorker();
  void RunWorkerPass();
  bool TakeWorkerValues(std::vector<CustomPropertyItem*>& replaced);
  void UpdateRecord(int macro);

  int m_macrosCount;
  int m_placesCount;
  const IHostMacroPlaces* m_places = nullptr;
  // The table in force on the audio side, and the places' values as last
  // handed over (one reference each). Audio thread only. A replaced value
  // is released by the worker, after the exchange has let go of its own
  // copies: released here, it could be the last reference when its owner
  // has retired it already, and be freed on the audio thread.
  CustomPropertyItem* m_map = nullptr;
  std::vector<CustomPropertyItem*> m_placeValues;
  // The values one set replaced, posted to the worker once the set is
  // staged; reserved, so the audio thread allocates nothing.
  std::vector<CustomPropertyItem*> m_toRelease;
  // Values were handed to the background buffer and may still wait in its
  // staging area. Audio thread only.
  bool m_handOverPending = false;
  // Set-up field, and the audio side's note that a deferred wake is due.
  bool m_deferWakes = false;
  bool m_deferredWakeDue = false;
  // The table in m_map, or null. Audio thread only.
  const CParamsMappingTable* m_table = nullptr;
  // Audio thread only; sized at construction.
  CHostMacroMappingsCache m_mappings;
  std::vector<PluginParamDataImpl*> m_recordImpls;
  std::vector<PluginParamDataRecord*> m_records;
  Core::TCommand<CHostMacroParamsFilter> m_notifyCommand{this, &CHostMacroParamsFilter::OnRecordDisplayChanged};
  std::atomic<bool> m_notifyPending{false};
  DSP::CBackgroundProcessBuffer m_background;
  Core::TCommand<CHostMacroParamsFilter> m_workerCommand{this, &CHostMacroParamsFilter::RunWorkerPass};
  // The worker's own references to the table and the places' values.
  CustomPropertyItem* m_workerMap = nullptr;
  std::vector<CustomPropertyItem*> m_workerPlugins;
  // The values a pass replaced, released at its end; reserved so that a
  // pass allocates nothing.
  std::vector<CustomPropertyItem*> m_replaced;
};

} // namespace Korva::Audio::PluginHost
