#pragma once

#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/PluginHost/Macros/CHostMacroMappingsCache.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Macros/PluginParamData.h"
#include "Korva/Core/Events/TCommand.h"

#include <atomic>
#include <cstdint>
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
//   A value the audio side replaces is released by the worker, never here
//   (it may be the last reference to a plug-in). The worker's call room is
//   fixed; what it cannot take yet waits in a fixed room of this side, and
//   goes over with later sets or blocks. With that room full too, the audio
//   side keeps the value it holds, and it and the worker take the value in
//   force from a later set or block once there is room; each such change
//   is counted (GetDeferredValueChangesCount). Until then the macros apply
//   the table this side holds. Values and release calls cross under the
//   exchange's lock (only tried here), whose release and acquire order each
//   release after the hand-over that dropped the exchange's copy of the
//   value; no other state is shared with the worker.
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
  // woken until it has them. current, when given, holds the values in force
  // (its marks are not read): a value the audio side had to leave for want
  // of room is taken from it. Costs a few flag tests when nothing waits.
  void RetryHandOver(const DSP::IConstFilterProperties* current = nullptr);
  // The value changes the audio side could not take at once because the
  // worker had not released enough of the values it replaced before; any
  // thread.
  std::int64_t GetDeferredValueChangesCount() const { return m_deferredChanges.load(std::memory_order_relaxed); }
  // The replaced values waiting on the audio side for room in the worker's
  // calls; the audio thread.
  int GetHeldBackValuesCount() const { return static_cast<int>(m_heldBack.size()); }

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
  struct SHandedValues
  {
    // The audio side took a value (staged for the worker).
    bool changed = false;
    bool placeMarked = false;
  };
  enum class EHold
  {
    kSame,
    kTaken,
    // No room to hand the held value to the worker: still held.
    kKeptOld,
  };

  // Answers whether the worker has something to do.
  bool ApplyPropertySet(const DSP::IConstFilterProperties& set);
  // Null set: only what waits from earlier sets goes over.
  bool HandOver(const DSP::IConstFilterProperties* set);
  SHandedValues TakeHandedValues(const DSP::IConstFilterProperties& set);
  // The audio side's reference for a custom property.
  CustomPropertyItem*& HeldValue(int property);
  // Keeps the audio side's reference to the offered value, the one it
  // replaces held back for the worker.
  EHold HoldHandedValue(CustomPropertyItem*& held, CustomPropertyItem* offered);
  // Posts the held-back values' releases, oldest first, while the worker's
  // room takes them; answers whether any went.
  bool PostHeldBackReleases();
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
  // Replaced values whose release waits for room in the worker's calls,
  // oldest first; posted only after the set that replaced them was staged,
  // so the worker releases each after the exchange dropped its copies.
  // Reserved at construction, never grown (m_heldBackRoom). Audio thread
  // only.
  std::vector<CustomPropertyItem*> m_heldBack;
  size_t m_heldBackRoom = 0;
  // Per custom property: a value the audio side could not take yet (no
  // held-back room), taken from a later set. Audio thread only.
  std::vector<char> m_behind;
  bool m_anyBehind = false;
  // Written by the audio thread only.
  std::atomic<std::int64_t> m_deferredChanges{0};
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
