/*
 * Puts a touch learner on the eligible parameters of a cell's plug-in and takes them off again.
 * Start gets the plug-in's holder from the cell's value, takes a reference to it and fills a
 * vector of slots; Stop disables and disconnects the learners, then lets the holder go. A held
 * plug-in blocks a further Start, so moving to another cell needs a Stop first.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParamLearning.h"

#include "Korva/AppEngine/HostingActions/Cells/CellPluginIndex.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/DataModel/MetadataItems.h"

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::PluginHost::IAudioPluginPropertyValue;

// The mark may sit in the metadata of the parameter's info or of its object info; a nonzero value
// in either counts.
bool IsProductMacro(const DataModel::ICaptureParam& param)
{
  double isMacro = 0.0;
  return (DataModel::ReadMetadataParam(param.GetInfo().GetMetadata(), "is_macro", isMacro) && isMacro != 0.0) ||
         (DataModel::ReadMetadataParam(param.GetObjectInfo().GetMetadata(), "is_macro", isMacro) && isMacro != 0.0);
}

} // namespace

void CPluginParamLearning::Start(const DataModel::IConstCaptureCustomProperty* cell, int pluginIndex,
                                 System::IThreadInvoker* invoker, IParamTouchHandler* handler)
{
  if (m_plugin != nullptr || cell == nullptr || pluginIndex == -1)
    return;
  const auto* value = static_cast<const IAudioPluginPropertyValue*>(
      cell->GetValue().GetInterface(IAudioPluginPropertyValue::GetInterfaceId()));
  if (value == nullptr)
    return;
  Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>* holder = value->GetPlugin();
  if (holder == nullptr)
    return;
  holder->AddRef();
  m_plugin = holder;
  m_invoker = invoker;
  Audio::Plugin::IAudioPlugin* plugin = holder->Get();
  if (plugin == nullptr)
    return;
  const bool selfPlugin = IsSelfPluginProperty(cell->GetInfo().GetMetadata());
  auto& params = plugin->GetAudioProcessor().GetParameters();
  // Slot i belongs to parameter i: with parameter 1 of 3 skipped, the vector holds learner, null,
  // learner.
  m_learners.assign(static_cast<size_t>(params.GetCount()), nullptr);
  for (int i = 0; i < params.GetCount(); ++i)
  {
    DataModel::ICaptureParam* param = params.GetAt(i);
    if (param == nullptr || (selfPlugin && IsProductMacro(*param)))
      continue;
    m_learners[static_cast<size_t>(i)] = new CTouchedParamLearner(param, invoker, handler, i);
  }
}

void CPluginParamLearning::Stop()
{
  for (CTouchedParamLearner* learner : m_learners)
  {
    if (learner == nullptr)
      continue;
    learner->SetEnabled(false);
    Audio::PluginHost::CParameterListener::DisconnectAndDelete(learner, m_invoker);
  }
  m_learners.clear();
  // Released only after the learners are disconnected, since the parameters they listen to belong
  // to this plug-in.
  if (m_plugin != nullptr)
    m_plugin->Release();
  m_plugin = nullptr;
  m_invoker = nullptr;
}

} // namespace Korva::AppEngine::HostingActions
