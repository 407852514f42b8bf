/*
 * Keeps a controller's parameters and an array of atomic normalised values in step. Plug-in edits
 * enter through OnPerformEdit, which stores the value and marks it as changed; host values wait in
 * the parameter objects until ApplyPendingValues hands them to the controller. A refresh goes the
 * other way: RereadValues lets each parameter take over the controller's value and marks those
 * that moved. The parameter objects point into the array and the marks, so both are set up before
 * them.
 */
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamsAdapter.h"

#include "Korva/Audio/Plugin/Internals/IThreadUpdateNotifier.h"

namespace Korva::Audio::VST3Host {
CVST3HostParamsAdapter::CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller)
    : m_controller(controller)
{
  if (controller == nullptr)
    return;
  // This reference is given back in ReleaseController.
  controller->addRef();
  // A negative count becomes 0, since the cast to size_t would otherwise turn it into a huge
  // allocation.
  const int count = std::max(0, static_cast<int>(controller->getParameterCount()));
  m_values.reset(new std::atomic<double>[static_cast<size_t>(count)]);
  m_changed = CParamDirtyBits(count);
  m_reread = CParamDirtyBits(count);
  m_ids.assign(static_cast<size_t>(count), Steinberg::Vst::kNoParamId);
  int lastAutomatable = -1;
  for (int i = 0; i < count; ++i)
  {
    // A parameter whose info cannot be read keeps 0.0, kNoParamId and no map entry, yet holds its
    // place so that later indexes still match the controller's.
    m_values[static_cast<size_t>(i)].store(0.0);
    Steinberg::Vst::ParameterInfo info{};
    if (controller->getParameterInfo(i, info) != Steinberg::kResultOk)
      continue;
    if ((info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0)
    {
      m_automatable[info.id] = i;
      lastAutomatable = i;
    }
    m_all[info.id] = i;
    m_ids[static_cast<size_t>(i)] = info.id;
    m_values[static_cast<size_t>(i)].store(controller->getParamNormalized(info.id));
  }
  // With automatable parameters at 0 and 2 out of five, this gives 3: index 1 is exposed too, 3
  // and 4 are not. With none it gives -1 + 1 = 0.
  m_exposedCount = lastAutomatable + 1;
  m_params.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    m_params.push_back(std::make_unique<CVST3HostParamAdapter>(controller, i, &m_values[static_cast<size_t>(i)],
                                                               &m_changed, &m_refresh));
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter()
{
  ReleaseController();
}

int CVST3HostParamsAdapter::FindIndex(Steinberg::Vst::ParamID id) const
{
  const auto found = m_all.find(id);
  return found != m_all.end() ? found->second : -1;
}

int CVST3HostParamsAdapter::FindAutomatableIndex(Steinberg::Vst::ParamID id) const
{
  const auto found = m_automatable.find(id);
  return found != m_automatable.end() ? found->second : -1;
}

void CVST3HostParamsAdapter::OnPerformEdit(Steinberg::Vst::ParamID id, double normalized)
{
  // Looked up among all parameters, so an edit of one that is not automatable still reaches the
  // processing side; an unknown id is dropped.
  const int index = FindIndex(id);
  if (index < 0 || m_controller == nullptr)
    return;
  // The value goes in before the mark: the other way round, the mark could be taken while the slot
  // still held the old value.
  m_values[static_cast<size_t>(index)].store(normalized);
  m_changed.Mark(index);
  if (FindAutomatableIndex(id) >= 0)
    m_params[static_cast<size_t>(index)]->NotifyValueChangedOutsideCalls();
}

void CVST3HostParamsAdapter::RefreshAllDisplays()
{
  for (auto& param : m_params)
    param->RefreshDisplay();
}

// Without a notifier the caller's thread may call the controller, as for
// the parameters themselves.
void CVST3HostParamsAdapter::RequestValuesRefresh()
{
  NoteStateChange();
  // Recorded before a pass is run or asked for, so that the pass finds it.
  m_refresh.Request();
  Plugin::IThreadUpdateNotifier* notifier = m_notifier.load();
  if (notifier == nullptr || notifier->IsUpdateThread())
    RunUpdatePass();
  else
    notifier->RequestUpdate();
}

void CVST3HostParamsAdapter::SetUpdateNotifier(Plugin::IThreadUpdateNotifier* notifier)
{
  for (auto& param : m_params)
    param->SetUpdateNotifier(notifier);
  m_notifier.store(notifier);
}

void CVST3HostParamsAdapter::ApplyPendingValues()
{
  for (auto& param : m_params)
    param->ApplyPendingValue();
}

// Host values set before the pass reach the controller first, so that the
// values read back are the plug-in's own answer to them.
void CVST3HostParamsAdapter::RunUpdatePass()
{
  ApplyPendingValues();
  m_refresh.Serve([this] { RereadValues(); });
}

// The thread that handed the state over called the controller already: it
// serves the request itself (and any the plug-in's notice made meanwhile),
// instead of leaving the copies stale until the update pass.
void CVST3HostParamsAdapter::RefreshValuesAfterLoad()
{
  NoteStateChange();
  m_refresh.Request();
  m_refresh.Serve([this] { RereadValues(); });
}

void CVST3HostParamsAdapter::RereadValues()
{
  for (size_t i = 0; i < m_params.size(); ++i)
    if (m_params[i]->RefreshValue())
    {
      m_reread.Mark(static_cast<int>(i));
      m_params[i]->NotifyValueChangedOutsideCalls();
    }
}

// The parameters let go first, so none still points to the controller when its reference is
// released. A second call, such as the destructor's after an explicit one, finds null and releases
// nothing.
void CVST3HostParamsAdapter::ReleaseController()
{
  for (auto& param : m_params)
    param->ReleaseController();
  m_notifier.store(nullptr);
  if (m_controller != nullptr)
    m_controller->release();
  m_controller = nullptr;
}
} // namespace Korva::Audio::VST3Host
