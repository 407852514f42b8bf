#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"
#include "Products/Trellion/CTrellion.h"
#include "Products/Trellion/TrellionParameters.h"

#include <algorithm>

// The grid's side of the 40 host macros: the filter that applies them, the
// product's "Control" parameters borrowing its descriptions, and the copy of
// each block's changes into the filter's property set.

namespace PluginsFilters {

using namespace Korva::Audio;

namespace {

// The filter's custom property of each of the product's: the table first,
// then the 64 cells, then the product's own plug-in at place 64.
constexpr int kMacroMapProperty = 0;

int HostMacroPropertyOf(int property)
{
  if (property == Property::kMacroMap)
    return kMacroMapProperty;
  if (property == Property::kSelfPlugin)
    return Grid::kSelfPluginSlot + 1;
  return property < Grid::kCells ? property + 1 : -1;
}

bool IsDirtyAt(const DSP::IConstFilterProperties& set, int group, int index)
{
  const auto& flags = set.GetDirtyFlags(group);
  return index < flags.GetCount() && flags.GetAt(index)->IsDirty();
}

} // namespace

void CTrellion::CreateHostMacros()
{
  m_hostMacros = std::make_unique<PluginHost::CHostMacroParamsFilter>(Param::kMacros, Grid::kSlots);
  m_hostMacros->SetPlaces(&m_macroPlaces);
  // The host sees the macros' own texts: a copy of each converter, and the
  // filter's metadata shared (the filter outlives these infos' use).
  const auto& macros = m_hostMacros->GetInputParamsInfo();
  for (int macro = 0; macro < Param::kMacros; ++macro)
  {
    const Korva::DataModel::Objects::IConstParamInfo& source = *macros.GetAt(macro);
    Korva::DataModel::Objects::CParamInfo& info = m_inputParams.GetItem(Param::kControl + macro);
    info.SetValueToText(source.GetValueToText()->Clone(), true);
    info.AttachMetadata(source.GetMetadata(), /*owned=*/false);
  }
  m_hostMacrosProperties.InitFromFilter(*m_hostMacros);
  m_hostMacrosProperties.ClearAllDirty();
  m_hostMacros->DeferWakes(true);
  m_retired.SetVisitor(&m_wakeHostMacrosCommand);
}

void CTrellion::ReleaseHostMacros()
{
  m_retired.SetVisitor(nullptr);
  m_hostMacrosProperties.ReleaseReferences();
  m_hostMacros.reset();
}

// A block that hands the macros' worker something leaves its wake to the
// release task, which costs no system call while that task is still
// watching (a series of grid changes).
void CTrellion::PassOnHostMacrosWake()
{
  if (m_hostMacros->TakeDeferredWake())
    m_retired.RequestRelease();
}

// The release task's thread, never the audio thread.
void CTrellion::WakeHostMacrosWorker()
{
  m_hostMacros->WakeDeferred();
}

void CTrellion::StageHostMacroValues(const DSP::IConstFilterProperties& set)
{
  // Taken before the cells change: a value the set replaces is still held
  // by its slot or the pending set, so releasing the filter's reference here
  // never frees it on the audio thread. A cell left behind takes the value
  // in force from a host's set as the cells do (and gets its held value back
  // if it must wait again).
  const auto& values = set.GetInputCustomProperties();
  auto& staged = m_hostMacrosProperties.GetInputCustomProperties();
  auto& flags = m_hostMacrosProperties.GetFlags(DSP::kInputCustomPropertiesGroup);
  const int count = std::min(values.GetCount(), Property::kCount);
  for (int property = 0; property < count; ++property)
  {
    const int target = HostMacroPropertyOf(property);
    if (target < 0 || target >= staged.GetCount())
      continue;
    if (!IsDirtyAt(set, DSP::kInputCustomPropertiesGroup, property) &&
        (&set == &m_pendingProperties || !IsCellBehind(property)))
      continue;
    staged.SetValue(target, values.GetValue(property));
    flags.GetItem(target).SetDirty();
  }
}

// The set being applied still holds the value staged from it, so dropping
// the staged reference here frees nothing.
void CTrellion::RestoreStagedCell(int property, DSP::CustomPropertyItem* held)
{
  const int target = HostMacroPropertyOf(property);
  auto& staged = m_hostMacrosProperties.GetInputCustomProperties();
  if (target >= 0 && target < staged.GetCount())
    staged.SetValue(target, held);
}

void CTrellion::ApplyHostMacros(const DSP::IConstFilterProperties& set)
{
  const auto& values = set.GetInputParamsValues();
  auto& macros = m_hostMacrosProperties.GetInputParamsValues();
  auto& flags = m_hostMacrosProperties.GetFlags(DSP::kInputParamsGroup);
  const int count = std::min({Param::kMacros, values.GetCount() - Param::kControl, macros.GetCount()});
  for (int macro = 0; macro < count; ++macro)
  {
    if (!IsDirtyAt(set, DSP::kInputParamsGroup, Param::kControl + macro))
      continue;
    macros.SetValue(macro, values.GetValue(Param::kControl + macro));
    flags.GetItem(macro).SetDirty();
  }
  m_hostMacros->SetProperties(m_hostMacrosProperties);
  m_hostMacrosProperties.ClearAllDirty();
  PassOnHostMacrosWake();
}

} // namespace PluginsFilters
