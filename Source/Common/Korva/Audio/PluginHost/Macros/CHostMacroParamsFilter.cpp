/*
 * Moves hosted plug-in parameters from macro values on the audio side, and keeps one record per
 * macro in step with the parameter it refers to on a worker. A property set passes through
 * ApplyPropertySet: HandOver takes new table and place values and stages them for the worker, then
 * ApplyMacros applies the macros marked dirty. RunWorkerPass pulls the staged values, updates the
 * records and sends their notifications. Each side keeps its own references to the values; those
 * the audio side replaces wait in m_heldBack until they can be posted for release in a worker
 * pass.
 */
#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Macros/CSharedPluginParamMetadataFactory.h"
#include "Korva/Audio/PluginHost/Macros/CSharedPluginParamToText.h"
#include "Korva/Audio/PluginHost/Macros/IHostMacroPlaces.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"

#include <algorithm>
#include <cstdio>

namespace Korva::Audio::PluginHost {

namespace {

using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DirtyFlags = DSP::IFilter::DirtyFlags;

// Property 0 is the table, so place 0 is property 1 and place n is property n + 1.
constexpr int kMapProperty = 0;
constexpr int kReleasesReserved = 8;

bool IsDirty(const DirtyFlags& flags, int index)
{
  return index < flags.GetCount() && flags.GetAt(index)->IsDirty();
}

DSP::CustomPropertyItem* ValueAt(const DSP::IConstFilterProperties& set, int index)
{
  const auto& values = set.GetInputCustomProperties();
  return index < values.GetCount() ? values.GetValue(index) : nullptr;
}

const DataModel::Objects::IDynamicPropertyValue* Held(DSP::CustomPropertyItem* item)
{
  return item != nullptr ? item->Get() : nullptr;
}

// Two items stand for the same value when they are one item or hold one
// value.
bool SameValue(DSP::CustomPropertyItem* left, DSP::CustomPropertyItem* right)
{
  // An item that holds no value equals only itself, so going from null to an empty item counts as
  // a change.
  return left == right || (Held(left) != nullptr && Held(left) == Held(right));
}

void Retain(DSP::CustomPropertyItem* item)
{
  if (item != nullptr)
    item->AddRef();
}

void Drop(DSP::CustomPropertyItem*& item)
{
  if (item != nullptr)
    item->Release();
  item = nullptr;
}

CParamValueToText MacroText()
{
  return CParamValueToText("%.1f", false, "{value}");
}

CParamInfo MacroInfo(const char* name)
{
  return CParamInfo(DataModel::Objects::kReal, name, "%", nullptr, nullptr, 0.0, 100.0, 0.0);
}

} // namespace

CHostMacroParamsFilter::CHostMacroParamsFilter(int macrosCount, int placesCount)
    : m_macrosCount(std::max(macrosCount, 0)), m_placesCount(std::max(placesCount, 0)),
      m_placeValues(m_placesCount, nullptr), m_mappings(m_macrosCount, m_placesCount),
      m_workerPlugins(m_placesCount, nullptr)
{
  // The table and every place may change in one pass.
  m_replaced.reserve(static_cast<size_t>(m_placesCount) + 1);
  // Room for the releases of as many sets again as the worker's calls
  // hold, on this side.
  m_heldBackRoom = static_cast<size_t>(kReleasesReserved) * (static_cast<size_t>(m_placesCount) + 1);
  // HoldHandedValue keeps the list within this room, so the audio side never makes it grow. With 4
  // places that is 8 * 5 = 40 references.
  m_heldBack.reserve(m_heldBackRoom);
  m_behind.assign(static_cast<size_t>(m_placesCount) + 1, 0);
  for (int macro = 0; macro < m_macrosCount; ++macro)
  {
    auto* impl = new PluginParamDataImpl(&m_notifyCommand);
    m_recordImpls.push_back(impl);
    m_records.push_back(new PluginParamDataRecord(impl));
  }
  // The records have to exist by now, as the texts and metadata refer to them. The worker is
  // started last, since its pass uses everything set up here.
  DeclareMacros();
  DeclareProperties();
  m_background.Prepare(0, 0, 0);
  m_background.InitProperties(*this);
  // Room for the releases of a good many sets that replace every value
  // while the worker is busy.
  m_background.ReserveNotifications(kReleasesReserved * (m_placesCount + 1));
  m_background.StartWorkerTask(&m_workerCommand, nullptr);
}

CHostMacroParamsFilter::~CHostMacroParamsFilter()
{
  // Has to come first: the code below touches the records and the worker's values without any
  // lock.
  m_background.StopWorkerTask();
  for (int macro = 0; macro < m_macrosCount; ++macro)
  {
    // The records refer to parameters of the held plug-ins, so they are cleared before the
    // references to those plug-ins are dropped.
    m_recordImpls[macro]->Clear();
    m_records[macro]->Release();
  }
  Drop(m_map);
  for (CustomPropertyItem*& item : m_placeValues)
    Drop(item);
  for (CustomPropertyItem*& item : m_heldBack)
    Drop(item);
  m_heldBack.clear();
  Drop(m_workerMap);
  for (CustomPropertyItem*& item : m_workerPlugins)
    Drop(item);
}

void CHostMacroParamsFilter::DeclareMacros()
{
  m_inputParams.SetSize(m_macrosCount);
  for (int macro = 0; macro < m_macrosCount; ++macro)
  {
    char name[32];
    // Names count from one: macro 0 is "Control 01".
    std::snprintf(name, sizeof(name), "Control %02d", macro + 1);
    PluginParamDataItem& record = *m_records[macro];
    CParamInfo& info = m_inputParams.GetItem(macro);
    info = MacroInfo(name);
    info.SetValueToText(new CSharedPluginParamToText(record, MacroText(), *info.GetPositionMapper()), true);

    CParamInfo defaultValue(DataModel::Objects::kReal, "Default Value", "%", nullptr, nullptr, 0.0, 100.0, 0.0);
    defaultValue.SetValueToText(new CSharedPluginParamToText(record, MacroText(), *defaultValue.GetPositionMapper()),
                                true);
    CMTSharedMetadata defaultValueMetadata;
    defaultValueMetadata.AddFactory(CSharedPluginParamMetadataFactory(record, defaultValue));
    defaultValue.SetMetadata(&defaultValueMetadata);

    CMTSharedMetadata metadata;
    (void)metadata.AddString("display_name", DataModel::Objects::CStringInfo("Display Name", nullptr, name));
    (void)metadata.AddParam("is_macro",
                            CParamInfo(DataModel::Objects::kBoolean, nullptr, nullptr, nullptr, nullptr, 1.0, 1.0, 1.0));
    (void)metadata.AddParam("default_value", defaultValue);
    (void)metadata.AddParam("control_type",
                            CParamInfo(DataModel::Objects::kInteger, "Control Type", nullptr, nullptr,
                                       new DataModel::Objects::CEnumToText("Knob;Switch", 0, false), 0.0, 1.0, 0.0));
    metadata.AddFactory(CSharedPluginParamMetadataFactory(record, info));
    info.SetMetadata(&metadata);
  }
}

void CHostMacroParamsFilter::DeclareProperties()
{
  // One more than the places, for the table at index 0.
  m_inputCustomProperties.SetSize(m_placesCount + 1);
  m_inputCustomProperties.GetItem(kMapProperty).SetName("Params Map");
  for (int place = 1; place <= m_placesCount; ++place)
    m_inputCustomProperties.GetItem(place).SetName("Plugin");
}

const DSP::IConstFilterProductInfo& CHostMacroParamsFilter::GetProductInfo() const
{
  static const DSP::CFilterProductInfo info("Vantrel Audio", "Host Macros Filter", "1.0", "", "", 13);
  return info;
}

const DSP::IProcessInfo& CHostMacroParamsFilter::GetProcessInfo() const
{
  static const DSP::CProcessInfo info(0, 0);
  return info;
}

// ---------------------------------------------------------------------------
// Audio side

void CHostMacroParamsFilter::SetProperties(const DSP::IConstFilterProperties& properties)
{
  if (ApplyPropertySet(properties))
    WakeWorker();
}

void CHostMacroParamsFilter::WakeWorker()
{
  // While wakes are deferred the worker is only marked due, and m_deferredWakeDue notes that the
  // wake itself is still owed.
  if (!m_deferWakes)
  {
    m_background.WakeWorkerTask();
    return;
  }
  m_background.MarkWorkerDue();
  m_deferredWakeDue = true;
}

void CHostMacroParamsFilter::DoProcess(const DSP::FilterProcessRecord& record)
{
  // Taking the flag and clearing it in one step means a request raised meanwhile is either seen
  // here or kept for the next block.
  bool wake = m_notifyPending.exchange(false);
  if (record.variations != nullptr)
  {
    // The call stands left of ||, so the set is applied even when wake is already true. The end
    // set follows the start set, so its values are the ones that remain, and one wake serves both.
    wake = ApplyPropertySet(record.variations->GetStartProperties()) || wake;
    wake = ApplyPropertySet(record.variations->GetEndProperties()) || wake;
  }
  else
    RetryHandOver();
  if (wake)
    WakeWorker();
}

void CHostMacroParamsFilter::RetryHandOver(const DSP::IConstFilterProperties* current)
{
  // The set is looked at only when some property is behind; otherwise this just pushes on what
  // already waits.
  const bool catchUp = m_anyBehind && current != nullptr;
  if (!m_handOverPending && m_heldBack.empty() && !catchUp && !m_background.HasStagedCalls())
    return;
  if (HandOver(catchUp ? current : nullptr))
    WakeWorker();
}

bool CHostMacroParamsFilter::UpdateOutputParams()
{
  // The flag is tested second, so without a worker task the request stays pending instead of being
  // lost.
  if (m_background.HasWorkerTask() && m_notifyPending.exchange(false))
    m_background.WakeWorkerTask();
  return false;
}

bool CHostMacroParamsFilter::ApplyPropertySet(const DSP::IConstFilterProperties& set)
{
  // Goes before ApplyMacros, so macro values that arrive together with a new table or plug-in
  // already act on the new one.
  const bool pushed = HandOver(&set);
  ApplyMacros(set);
  // Read after the macros were applied, so a notification they give rise to is reported with this
  // same set.
  const bool notified = m_notifyPending.exchange(false);
  return pushed || notified;
}

bool CHostMacroParamsFilter::HandOver(const DSP::IConstFilterProperties* set)
{
  // Calls the worker's full queue left staged go over with any hand-over
  // below, whichever makes it: the worker is due for them.
  bool due = m_background.HasStagedCalls();
  // What earlier sets held back goes first: it leaves room for this set's.
  due = PostHeldBackReleases() || due;
  // Without a set nothing new is taken, and the call only retries earlier hand-overs and releases.
  const SHandedValues handed = set != nullptr ? TakeHandedValues(*set) : SHandedValues{};
  // A new plug-in may sit where the old one was: the cache is built again
  // even when the places' processors compare equal.
  if (handed.changed || handed.placeMarked)
    m_mappings.Invalidate();
  if (handed.changed)
  {
    (void)m_background.OfferStaged();
    // Set whatever the offer returned, so the next hand-over without changes offers once more; an
    // offer that returns false then ends the retries.
    m_handOverPending = true;
    due = true;
  }
  else if (m_handOverPending)
  {
    // A hand-over that found the worker busy is tried again with the next
    // sets and blocks until it went through, so the worker sees the values
    // at most one set late.
    m_handOverPending = m_background.OfferStaged();
    due = due || m_handOverPending;
  }
  // Posted after the set that replaced the values was staged, so the calls
  // go over with it or after it.
  due = PostHeldBackReleases() || due;
  // Calls still staged go over once the worker's queue has room, and the
  // worker runs until they have.
  if (m_background.HasStagedCalls())
  {
    (void)m_background.OfferStaged();
    due = true;
  }
  return due;
}

CHostMacroParamsFilter::SHandedValues CHostMacroParamsFilter::TakeHandedValues(const DSP::IConstFilterProperties& set)
{
  SHandedValues handed;
  // The usual way out: no property is marked and none is behind.
  if (!set.IsGroupDirty(DSP::kInputCustomPropertiesGroup) && !m_anyBehind)
    return handed;
  const DirtyFlags& flags = set.GetDirtyFlags(DSP::kInputCustomPropertiesGroup);
  const int valuesCount = set.GetInputCustomProperties().GetCount();
  // Worked out afresh by the loop, which has to visit every property for that.
  m_anyBehind = false;
  for (int property = 0; property <= m_placesCount; ++property)
  {
    const bool marked = IsDirty(flags, property) && property < valuesCount;
    char& behind = m_behind[static_cast<size_t>(property)];
    // An unmarked property is still taken when it is behind and the set carries a value for it.
    // When the set is too short for it, it stays behind for a later set.
    if (!marked && (behind == 0 || property >= valuesCount))
    {
      m_anyBehind = m_anyBehind || behind != 0;
      continue;
    }
    // Counts a marked place even if its value proves to be the same, so HandOver invalidates the
    // mappings in that case too.
    handed.placeMarked = handed.placeMarked || (marked && property != kMapProperty);
    CustomPropertyItem*& held = HeldValue(property);
    const EHold hold = HoldHandedValue(held, ValueAt(set, property));
    if (hold == EHold::kTaken)
    {
      if (property == kMapProperty)
        m_table = CParamsMappingTable::From(Held(m_map));
      // Only values this side holds enter the exchange: the exchange's
      // copies, released on this thread as newer values replace them, are
      // then never the last references. A value left for want of room
      // waits for the later set that brings the value in force.
      m_background.StageProperty(set, DSP::kInputCustomPropertiesGroup, property);
      handed.changed = true;
    }
    const bool nowBehind = hold == EHold::kKeptOld;
    // Counted only when a property falls behind, so one that waits through ten sets adds 1 and not
    // 10.
    if (nowBehind && behind == 0)
      m_deferredChanges.store(m_deferredChanges.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    behind = nowBehind ? 1 : 0;
    m_anyBehind = m_anyBehind || nowBehind;
  }
  return handed;
}

// Returns the slot itself, so the caller can replace what it holds. Property 3 gives
// m_placeValues[2]; property must lie between 0 and m_placesCount.
DSP::CustomPropertyItem*& CHostMacroParamsFilter::HeldValue(int property)
{
  return property == kMapProperty ? m_map : m_placeValues[static_cast<size_t>(property - 1)];
}

CHostMacroParamsFilter::EHold CHostMacroParamsFilter::HoldHandedValue(CustomPropertyItem*& held,
                                                                      CustomPropertyItem* offered)
{
  if (SameValue(offered, held))
    return EHold::kSame;
  if (held != nullptr)
  {
    // Tested before anything changes: without room the old value stays in force whole, and the
    // caller marks the property as behind. An empty slot needs no room and is always filled.
    if (m_heldBack.size() >= m_heldBackRoom)
      return EHold::kKeptOld;
    // The slot's reference moves into the list, so its count does not change here. Releasing it
    // instead could destroy a plug-in on the audio thread.
    m_heldBack.push_back(held);
  }
  held = offered;
  Retain(held);
  return EHold::kTaken;
}

bool CHostMacroParamsFilter::PostHeldBackReleases()
{
  size_t posted = 0;
  // Oldest first, and only as many as the queue has room for; the rest keep their order for the
  // next call. Each posted item carries one reference, which ReleaseOnWorker gives back.
  while (posted < m_heldBack.size() && m_background.HasRoomForNotifications(1))
  {
    (void)m_background.PostNotificationFromProcessing(m_heldBack[posted], &CHostMacroParamsFilter::ReleaseOnWorker);
    ++posted;
  }
  // Moves the rest to the front; within the reserve, so nothing allocates.
  m_heldBack.erase(m_heldBack.begin(), m_heldBack.begin() + static_cast<std::ptrdiff_t>(posted));
  return posted > 0;
}

void CHostMacroParamsFilter::ReleaseOnWorker(void* item)
{
  static_cast<CustomPropertyItem*>(item)->Release();
}

void CHostMacroParamsFilter::ApplyMacros(const DSP::IConstFilterProperties& set)
{
  if (m_table == nullptr || m_places == nullptr)
    return;
  // Runs for each set, before any macro is applied, because ApplyMacro trusts the places as last
  // checked.
  m_mappings.Update(*m_table, *m_places);
  const auto& values = set.GetInputParamsValues();
  const DirtyFlags& flags = set.GetDirtyFlags(DSP::kInputParamsGroup);
  // The smallest count bounds all three lookups: a table of 6 lists with 8 values and 8 flags
  // serves 6 macros.
  const int macros = std::min({m_mappings.GetMacrosCount(), values.GetCount(), flags.GetCount()});
  // Macros not marked dirty are left out, so a parameter changed by other means is not pulled back
  // by a macro that did not move.
  for (int macro = 0; macro < macros; ++macro)
    if (flags.GetAt(macro)->IsDirty())
      m_mappings.ApplyMacro(*m_table, macro, values.GetValue(macro));
}

// ---------------------------------------------------------------------------
// Worker

void CHostMacroParamsFilter::RunWorkerPass()
{
  m_background.PullBlock(0);
  // Values replaced here are kept in m_replaced for now, as the records may still point at their
  // parameters until UpdateRecord has run for every macro.
  if (TakeWorkerValues(m_replaced))
    for (int macro = 0; macro < m_macrosCount; ++macro)
      UpdateRecord(macro);
  // Cleared before notifying, not after: a request raised during the loop then stays set and leads
  // to another pass.
  m_notifyPending.store(false);
  for (PluginParamDataImpl* impl : m_recordImpls)
    impl->NotifyIfChanged();
  m_background.ReleaseWorkerPropertyReferences();
  // Only now that no record refers to their parameters.
  for (CustomPropertyItem*& item : m_replaced)
    Drop(item);
  m_replaced.clear();
  // The audio side's references to values it has replaced since.
  m_background.DispatchNotifications();
}

bool CHostMacroParamsFilter::TakeWorkerValues(std::vector<CustomPropertyItem*>& replaced)
{
  const DSP::CFilterProperties& set = m_background.GetWorkerProperties();
  const DirtyFlags& flags = set.GetDirtyFlags(DSP::kInputCustomPropertiesGroup);
  bool changed = false;
  auto take = [&](CustomPropertyItem*& held, CustomPropertyItem* offered) {
    if (SameValue(offered, held))
      return;
    Retain(offered);
    // The old reference moves to the list, null included, which Drop accepts. Each property adds
    // at most one entry per pass, so the reserve of places + 1 suffices.
    replaced.push_back(held);
    held = offered;
    changed = true;
  };
  if (IsDirty(flags, kMapProperty))
    take(m_workerMap, ValueAt(set, kMapProperty));
  for (int place = 0; place < m_placesCount; ++place)
    if (IsDirty(flags, place + 1))
      take(m_workerPlugins[place], ValueAt(set, place + 1));
  return changed;
}

// Points the macro's record at the table's reference parameter, reading only the worker's own
// references, so the audio side may replace its values meanwhile.
void CHostMacroParamsFilter::UpdateRecord(int macro)
{
  const PluginParamData::CParams* params = nullptr;
  int paramIndex = -1;
  double min = 0.0;
  double max = 0.0;
  int curve = 0;
  const CParamsMappingTable* table = CParamsMappingTable::From(Held(m_workerMap));
  const CParamsMappingTable::PluginParamIndex* reference =
      table != nullptr && macro < table->GetCount() ? table->GetAt(macro).GetReference() : nullptr;
  if (reference != nullptr && reference->pluginPropIndex >= 0 && reference->pluginPropIndex < m_placesCount)
  {
    const DataModel::Objects::IDynamicPropertyValue* value = Held(m_workerPlugins[reference->pluginPropIndex]);
    auto* plugin = value != nullptr ? static_cast<Plugin::IAudioPlugin*>(const_cast<void*>(
                                          value->GetInterface(Plugin::IAudioPlugin::GetInterfaceId())))
                                    : nullptr;
    if (plugin != nullptr)
      params = &plugin->GetAudioProcessor().GetConstParameters();
    paramIndex = reference->paramIndex;
    min = reference->min;
    max = reference->max;
    curve = reference->curve;
  }
  // With no table, reference or plug-in the record gets one fixed empty state. A reference to
  // parameter 5 of an empty place thus ends as index -1 with range 0 to 0, not as a 5 without a
  // list.
  if (params == nullptr)
  {
    paramIndex = -1;
    min = max = 0.0;
    curve = 0;
  }
  (void)m_recordImpls[macro]->Assign(params, paramIndex, min, max, curve);
}

} // namespace Korva::Audio::PluginHost
