#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterBypassManager.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Core/Lifetime/TOwnership.h"

#include <memory>

namespace Korva::Audio::DSP {

class IAudioInitConfig;

// How one sub-filter parameter follows the aggregate: a mapped parameter
// receives value * scale + offset, an unmapped one the offset alone.
struct CFilterParamMapper
{
  // The aggregate's input (or private input) parameter; -1 none.
  int index = -1;
  double scale = 1.0;
  double offset = 0.0;
  // The next property computation hands the value over as dirty.
  bool changed = false;
};

struct CFilterStringMapper
{
  int index = -1;
  bool changed = false;
};

// Which sub-filter output an exposed output shows; (-1, -1) for an output of
// the aggregate itself.
struct MappedFilterItem
{
  int filterIndex = -1;
  int index = -1;
};

// One sub-filter of an aggregate with the tables that translate the
// aggregate's inputs into the sub-filter's. Items are held by pointer, so
// they never move once made.
class CFilterItem
{
public:
  template <class T>
  using TTable = Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TMemoryCopier>;
  // Answers whether the sub-filter is active for a bypass parameter value.
  using BypassConverter = bool (*)(double value);

  CFilterItem() = default;
  // The copy owns a clone of the source's sub-filter and of its bypass
  // manager, bound to the clone when the source's was prepared; the cached
  // configuration is cleared.
  CFilterItem(const CFilterItem& source);
  CFilterItem& operator=(const CFilterItem&) = delete;
  // The bypass manager goes first, then an owned sub-filter.
  ~CFilterItem();

  // Installs a sub-filter and sizes the tables for its lists.
  void SetFilter(IFilter* filter, bool owned);
  IFilter* GetFilter() const { return m_filter.Get(); }
  bool OwnsFilter() const { return m_filter.IsOwned(); }
  void EnsureBypassManager();

  // Through the bypass manager when there is one.
  void Process(const FilterProcessRecord& record);
  bool ProcessIdle(const FilterProcessRecord& record);
  int GetLatency() const;

  int bypassParamIndex = -1;
  std::unique_ptr<CFilterBypassManager> bypassManager;
  TTable<CFilterParamMapper> paramMappings;
  TTable<CFilterParamMapper> privateParamMappings;
  TTable<int> customPropertyMap;
  TTable<CFilterStringMapper> stringMappings;
  bool forceDirty = true;
  bool bypassed = false;
  BypassConverter bypassConverter = nullptr;
  // What the bypass manager was last prepared with; a copy prepares its own
  // manager for its own sub-filter with them.
  int preparedBlockSize = 0;
  double preparedSampleRate = 0.0;
  const IAudioInitConfig* ioAdjuster = nullptr;
  int inputsCount = 0;
  int outputsCount = 0;
  CFilterProperties ownValues;
  const IIOConfiguration* ioConfiguration = nullptr;

private:
  Core::TOwnership<IFilter> m_filter;
};

} // namespace Korva::Audio::DSP
