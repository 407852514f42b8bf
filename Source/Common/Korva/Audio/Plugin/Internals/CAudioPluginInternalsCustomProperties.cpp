// CAudioPluginInternalsBase: the preparation of new custom-property values,
// the selectable I/O configuration and the changes of the global output
// refresh rate.
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/Plugin/Internals/CAudioCustomPropInitFactory.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CustomPropertyValueInit.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Internals/IModelObjectProvider.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <cmath>

namespace Korva::Audio::Plugin {

// The input strings, curves and surfaces start from their defaults, so a
// state written before any edit reads back to the same state.
void CAudioPluginInternalsBase::SetInputDefaults()
{
  for (int i = 0; i < m_inputStrings.GetCount(); ++i)
    m_inputStrings.GetItem(i).SetValue(m_inputStrings.GetItem(i).GetInfo().GetDefault());
  for (int i = 0; i < m_inputCurves.GetCount(); ++i)
    m_inputCurves.GetItem(i).SetValueAdopt(m_inputCurves.GetItem(i).GetInfo().GetDefaultFunction().Clone());
  for (int i = 0; i < m_inputSurfaces.GetCount(); ++i)
    m_inputSurfaces.GetItem(i).SetValueAdopt(m_inputSurfaces.GetItem(i).GetInfo().GetDefaultFunction().Clone());
}

// Every input custom property starts from a copy of its default prepared
// for the model, and every value its factory makes later is prepared by an
// initialiser of this plug-in; one delay-load handler per property sets the
// values that finish loading.
void CAudioPluginInternalsBase::SetUpCustomPropertyInit()
{
  SetInputDefaults();
  m_customPropInitFactory = std::make_unique<CAudioCustomPropInitFactory>(*this);
  const int count = m_inputCustomProperties.GetCount();
  for (int i = 0; i < count; ++i)
  {
    auto& factory = m_inputCustomProperties.GetItem(i);
    SetPreparedDefault(i, /*audio=*/nullptr);
    DataModel::Objects::ICustomPropertyInit* init = m_customPropInitFactory->CreateInit();
    init->SetInfo(factory.GetInfo());
    factory.SetPostCreateCommand(init);
    m_delayLoadHandlers.push_back(std::make_unique<DataModel::Objects::CCustomPropertyDelayLoadHandler>(&factory));
  }
}

void CAudioPluginInternalsBase::SetPreparedDefault(int index, const DSP::AudioInitSettings* audio)
{
  auto& factory = m_inputCustomProperties.GetItem(index);
  DataModel::Objects::IDynamicPropertyValue* value = factory.GetInfo().GetDefaultValue().Clone();
  InitCustomPropertyValue(value, &factory.GetInfo(), GetModelObjectProvider(), audio);
  factory.SetValueAdopt(value);
}

void CAudioPluginInternalsBase::SetModelObjectProvider(IModelObjectProvider* provider)
{
  m_modelProvider.store(provider);
  System::IThreadInvoker* invoker = provider != nullptr ? provider->GetThreadInvoker() : nullptr;
  for (auto& handler : m_delayLoadHandlers)
  {
    handler->Disconnect();
    handler->SetThreadInvoker(invoker);
  }
}

DataModel::Objects::ICustomPropertyInitFactory& CAudioPluginInternalsBase::GetCustomPropertyInitFactory()
{
  return *m_customPropInitFactory;
}

DataModel::Objects::CCustomPropertyDelayLoadHandler& CAudioPluginInternalsBase::GetDelayLoadHandler(int index)
{
  return *m_delayLoadHandlers.at(static_cast<size_t>(index));
}

void CAudioPluginInternalsBase::ReleaseDelayLoadConnections()
{
  for (auto& handler : m_delayLoadHandlers)
    handler->Disconnect();
}

DSP::AudioInitSettings CAudioPluginInternalsBase::GetAudioInitSettings() const
{
  const Core::CScopedLock guard(m_audioInitLock);
  return m_audioInit;
}

// Called by Prepare under the processing lock, once the channels are known.
void CAudioPluginInternalsBase::StoreAudioInitSettings(const ProcessingSettings& settings)
{
  const DSP::IProcessInfo& info = m_core->GetProcessInfo();
  const int index = settings.ioConfigurationIndex;
  const bool valid = index >= 0 && index < info.GetIOConfigurations().GetCount();
  const DSP::IIOConfiguration& configuration = valid ? *info.GetIOConfigurations().GetAt(index) : info;
  DSP::AudioInitSettings audio;
  audio.sampleRate = m_sampleRate;
  audio.maxBlockSize = m_maxBlockSize;
  audio.inputsCount = m_inputChannels;
  audio.outputsCount = m_outputChannels;
  audio.inputBusesCount = configuration.GetInputBusesInfo().GetCount();
  audio.outputBusesCount = configuration.GetOutputBusesInfo().GetCount();
  audio.offline = settings.final;
  const Core::CScopedLock guard(m_audioInitLock);
  m_audioInit = audio;
}

// Without this a new rate or block size reached only the values made after
// it: a cell's plug-in kept running at the rate it was loaded with. The
// values that hold this very plug-in are left out: they are the core being
// prepared.
void CAudioPluginInternalsBase::InitializeHeldCustomPropertyValues()
{
  const DSP::AudioInitSettings audio = GetAudioInitSettings();
  for (int i = 0; i < m_inputCustomProperties.GetCount(); ++i)
  {
    auto& property = m_inputCustomProperties.GetItem(i);
    const Runtime::IClonableNamedObjectsFactory* metadata = property.GetObjectInfo().GetMetadata();
    double selfPlugin = 0.0;
    if (metadata != nullptr && DataModel::ReadMetadataParam(metadata, "self_plugin", selfPlugin) && selfPlugin != 0.0)
      continue;
    property.ChangeCurrentValue([&audio](DataModel::Objects::IDynamicPropertyValue& value) {
      ConnectCustomPropertyValue(&value, nullptr, nullptr, &audio);
    });
  }
}

ProcessingSettings CAudioPluginInternalsBase::WithSelectedIOConfiguration(const ProcessingSettings& settings) const
{
  ProcessingSettings result = settings;
  if (m_selectableIOConfig.load())
    result.ioConfigurationIndex = m_selectedIOConfig.load();
  return result;
}

bool CAudioPluginInternalsBase::SetSelectedIOConfiguration(int index)
{
  KORVA_ASSERT_NOT_REALTIME("CAudioPluginInternalsBase::SetSelectedIOConfiguration");
  const int count = m_core->GetProcessInfo().GetIOConfigurations().GetCount();
  if (index < -1 || index >= count)
    return false;
  if (m_selectedIOConfig.exchange(index) == index)
    return true;
  m_ioConfigChanged.Notify();
  m_prepareAgain.store(true);
  // The processing lock comes before the state lock: a thread inside a
  // state change prepares again once its last one ends. Getting the
  // (recursive) lock while a change is counted means this thread is in it.
  if (m_transfer.GetLock().TryLock())
  {
    const bool inStateChange = m_stateNesting > 0;
    m_transfer.GetLock().Unlock();
    if (inStateChange)
      return true;
  }
  PrepareAgainIfDue();
  return true;
}

// Prepares again with the settings of the last preparation, when there was
// one, and tells the listeners of the re-initialisation.
void CAudioPluginInternalsBase::PrepareAgainIfDue()
{
  if (!m_prepareAgain.exchange(false) || !m_prepared.load())
    return;
  m_processingLock.Lock();
  const ProcessingSettings settings = m_settings;
  const double sampleRate = m_sampleRate;
  Prepare(settings, sampleRate);
  // Still under the processing lock: the listeners (the processor's channel
  // maps) follow the new configuration before the next block runs with it.
  m_reinitialized.Notify();
  m_processingLock.Unlock();
}

Core::IEventProvider& CSelectedIOConfigurationValue::GetValueChangedEvent()
{
  return m_internals.GetIOConfigurationChangedEvent();
}

int CSelectedIOConfigurationValue::GetValue() const
{
  return m_internals.GetSelectedIOConfiguration();
}

void CSelectedIOConfigurationValue::SetValue(int index)
{
  m_internals.SetSelectedIOConfiguration(index);
}

void CAudioPluginInternalsBase::OnRefreshRateChanged()
{
  if (m_defaults == nullptr)
    return;
  m_pendingRefreshRate.store(m_defaults->GetOutputRefreshRate(), std::memory_order_release);
  m_changes.Raise();
}

// On the processing thread (or under the processing lock): the syncs are
// read there without a lock, so only this thread changes them.
void CAudioPluginInternalsBase::TakeRefreshRate()
{
  if (std::isnan(m_pendingRefreshRate.load(std::memory_order_relaxed)))
    return;
  const double rate =
      m_pendingRefreshRate.exchange(std::numeric_limits<double>::quiet_NaN(), std::memory_order_acq_rel);
  if (std::isnan(rate))
    return;
  m_outputSync.SetRefreshRate(rate);
  if (DSP::IOutputDataSync* coreSync = m_core->GetOutputDataSync())
    coreSync->SetRefreshRate(rate);
}

} // namespace Korva::Audio::Plugin
