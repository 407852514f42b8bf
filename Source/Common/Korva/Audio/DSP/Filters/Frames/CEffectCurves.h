#pragma once

#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"
#include "Korva/Math/Functions/IFunction.h"

#include <array>

namespace Korva::Audio::DSP::Filters {

// The published response curves of an effect: Count functions that the
// effect owns, seen as the filter's curve vector, and one dirty flag each.
template <int Count>
class TEffectCurves : public virtual Containers::IConstValueVector<const Math::IFunction&>
{
public:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  TEffectCurves() { m_dirty.SetSize(Count); }
  // A copy points nowhere until its owner binds its own functions.
  TEffectCurves(const TEffectCurves&) : TEffectCurves() {}
  TEffectCurves& operator=(const TEffectCurves&) = delete;

  void Bind(int index, const Math::IFunction& function) { m_functions[index] = &function; }
  int GetCount() const override { return Count; }
  const Math::IFunction& GetValue(int index) const override { return *m_functions[index]; }
  const CDirtyFlags& GetDirtyFlags() const { return m_dirty; }
  void SetDirty(int index) { m_dirty.GetItem(index).SetDirty(); }
  void SetAllDirty()
  {
    for (int index = 0; index < Count; ++index)
      m_dirty.GetItem(index).SetDirty();
  }

private:
  std::array<const Math::IFunction*, Count> m_functions{};
  CDirtyFlags m_dirty;
};

} // namespace Korva::Audio::DSP::Filters
