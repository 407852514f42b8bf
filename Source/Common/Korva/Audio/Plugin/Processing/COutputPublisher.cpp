#include "Korva/Audio/Plugin/Processing/COutputPublisher.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Factories/SetUpFactories.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>

namespace Korva::Audio::Plugin {
namespace {
// Copies the core's dirty items of one kind into their factories (the
// output lock is held) and clears the marks the core set.
template <class Factories, class Values>
void PublishItems(Factories& factories, const Values& values, const DSP::IFilter::DirtyFlags& flags)
{
  const int count = std::min({factories.GetCount(), values.GetCount(), flags.GetCount()});
  for (int i = 0; i < count; ++i)
  {
    // The marks belong to the core but are the reader's to clear.
    auto* flag = const_cast<Core::IDirty*>(flags.GetAt(i));
    if (flag == nullptr || !flag->IsDirty())
      continue;
    flag->ClearDirty();
    factories.GetItem(i).PublishValue(values.GetValue(i));
  }
}

template <class Factories>
void NotifyChanged(Factories& factories)
{
  for (int i = 0; i < factories.GetCount(); ++i)
    factories.GetItem(i).NotifyIfChanged();
}
} // namespace

COutputPublisher::COutputPublisher(DSP::IFilter& core) : m_core(core)
{
  const auto& privateInfos = core.GetPrivateOutputParamsInfo();
  for (int i = 0; i < privateInfos.GetCount(); ++i)
  {
    auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>(&m_lock);
    param->GetWritableInfo() = DataModel::Objects::CParamInfo(*privateInfos.GetAt(i));
    param->SetValue(privateInfos.GetAt(i)->GetDefault());
    m_privateOutputParams.push_back(std::move(param));
  }
  SetUpFactories(m_strings, core.GetOutputStringsInfo(), m_lock);
  SetUpFactories(m_curves, core.GetOutputCurvesInfo(), m_lock);
  SetUpFactories(m_surfaces, core.GetOutputSurfacesInfo(), m_lock);
  SetUpFactories(m_customProperties, core.GetOutputCustomPropertiesInfo(), m_lock);
  m_hasObjects = m_strings.GetCount() > 0 || m_curves.GetCount() > 0 || m_surfaces.GetCount() > 0 ||
                 m_customProperties.GetCount() > 0;
  m_privateValues.assign(m_privateOutputParams.size(), 0.0);
}

bool COutputPublisher::TakeLock(bool wait)
{
  if (!wait)
    return m_lock.TryLock();
  m_lock.Lock();
  return true;
}

void COutputPublisher::NoteOutputsLocked()
{
  // Without private outputs (most cores) the core is not even asked.
  if (!m_privateValues.empty())
  {
    const Containers::IConstValueVector<double>& values = m_core.GetPrivateOutputParamsValues();
    const int count = std::min(static_cast<int>(m_privateValues.size()), values.GetCount());
    for (int i = 0; i < count; ++i)
      m_privateValues[static_cast<size_t>(i)] = values.GetValue(i);
  }
  if (m_hasObjects && m_core.UpdateOutputData())
    m_dataDue = true;
}

bool COutputPublisher::Update(bool wait)
{
  // Without wait the lock is tried as a block; the try of the lock itself
  // answers for a caller that may hold it already (it is recursive), and
  // costs the mutex only when the gate is busy.
  if (!wait && m_lock.TryEnterBlock())
  {
    NoteOutputsLocked();
    m_lock.LeaveBlock();
  }
  else if (TakeLock(wait))
  {
    NoteOutputsLocked();
    m_lock.Unlock();
  }
  else
    return false;
  m_publishDue.store(true, std::memory_order_release);
  return true;
}

void COutputPublisher::PublishDueItemsLocked()
{
  if (!m_dataDue)
    return;
  m_dataDue = false;
  PublishItems(m_strings, m_core.GetOutputStringsValues(), m_core.GetOutputStringsDirtyFlags());
  PublishItems(m_curves, m_core.GetOutputCurves(), m_core.GetOutputCurvesDirtyFlags());
  PublishItems(m_surfaces, m_core.GetOutputSurfaces(), m_core.GetOutputSurfacesDirtyFlags());
  PublishItems(m_customProperties, m_core.GetOutputCustomProperties(), m_core.GetOutputCustomPropertiesDirtyFlags());
}

bool COutputPublisher::Publish(bool wait)
{
  KORVA_ASSERT_NOT_REALTIME("COutputPublisher::Publish");
  if (!m_publishDue.load(std::memory_order_acquire))
    return true;
  if (!TakeLock(wait))
    return false;
  m_publishDue.store(false, std::memory_order_relaxed);
  const std::vector<double> privateValues = m_privateValues;
  PublishDueItemsLocked();
  m_lock.Unlock();
  // Listeners run outside the publish cycle (the parameters' setters take
  // the output lock again for their own duration).
  for (size_t i = 0; i < privateValues.size(); ++i)
    m_privateOutputParams[i]->SetValue(privateValues[i]);
  NotifyChanged(m_strings);
  NotifyChanged(m_curves);
  NotifyChanged(m_surfaces);
  NotifyChanged(m_customProperties);
  return true;
}

} // namespace Korva::Audio::Plugin
