/*
 * Shows a gain one product parameter as its whole input group, either as block variations or as a
 * property set. Both paths test the dirty flag first and retarget adapters held as members, so a
 * narrowed block is valid only until the next one is narrowed.
 */
#include "Products/Trellion/CGainWindow.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/System/Threads/RealtimeScope.h"

namespace PluginsFilters {

using namespace Korva::Audio::DSP;

void CGainWindow::Reserve(int variations)
{
  KORVA_ASSERT_NOT_REALTIME("CGainWindow::Reserve");
  m_variations.ReserveVariations(variations);
}

bool CGainWindow::IsParameterDirty(const IConstFilterProperties& set, int parameter)
{
  const Korva::Containers::IConstVector<Korva::Core::IDirty>& flags = set.GetDirtyFlags(kInputParamsGroup);
  // An index past the flags counts as unchanged; a negative one is not tested, so parameter must
  // be 0 or more.
  return parameter < flags.GetCount() && flags.GetAt(parameter)->IsDirty();
}

const IConstFilterPropertiesVariations* CGainWindow::NarrowBlock(const IConstFilterPropertiesVariations& block,
                                                                 int parameter)
{
  bool moves = IsParameterDirty(block.GetStartProperties(), parameter) ||
               IsParameterDirty(block.GetEndProperties(), parameter);
  const IConstFilterPropertiesVariations::Variations& entries = block.GetVariations(kInputParamsGroup);
  // A nonzero entry counts as movement even when neither end set is marked dirty; the first one
  // found ends the scan.
  for (int entry = 0; entry < entries.GetCount() && !moves; ++entry)
  {
    const Korva::Containers::IConstValueVector<double>& values = *entries.GetAt(entry);
    moves = parameter < values.GetCount() && values.GetValue(parameter) != 0.0;
  }
  if (!moves)
    return nullptr;
  m_variations.Attach(&block);
  m_variations.SetRange(kInputParamsGroup, parameter, 1);
  // The later groups are emptied, so for parameter 12 the gain finds the product's 12 at index 0
  // and nothing else.
  for (int group = kPrivateInputParamsGroup; group < kPropertyGroupsCount; ++group)
    m_variations.SetRange(group, 0, 0);
  return &m_variations;
}

void CGainWindow::GiveProperties(IFilter* gain, const IConstFilterProperties& set, int parameter)
{
  if (gain == nullptr || parameter >= set.GetInputParamsValues().GetCount() || !IsParameterDirty(set, parameter))
    return;
  m_view.SetSource(&set);
  m_view.SetRange(kInputParamsGroup, parameter, 1);
  for (int group = kPrivateInputParamsGroup; group < kPropertyGroupsCount; ++group)
    m_view.SetRange(group, 0, 0);
  gain->SetProperties(m_view);
}

} // namespace PluginsFilters
