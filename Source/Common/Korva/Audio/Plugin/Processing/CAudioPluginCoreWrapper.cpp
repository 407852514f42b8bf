/*
 * Presents a plug-in's internals through the hosted plug-in interfaces by forwarding calls to the
 * internals or their core. The inner processor binds to the input parameters at construction and
 * treats parameter 0 as the bypass. A bypass change, whether from SetBypass or from the parameter
 * itself, comes back through the parameter's listener, which updates an atomic flag and raises the
 * bypass event.
 */
#include "Korva/Audio/Plugin/Processing/CAudioPluginCoreWrapper.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/DataModel/Capture/CMTCapture.h"

namespace Korva::Audio::Plugin {
namespace {
// What a wrapper of unconnected internals shows: no parameters.
class CNoParams : public IAudioProcessor::CParams
{
public:
  int GetCount() const override { return 0; }
  const IAudioProcessor::CParam* GetAt(int) const override { return nullptr; }
  IAudioProcessor::CParam* GetAt(int) override { return nullptr; }
};

// Gives the processor a list to bind its reference to even when the internals have none. The
// reference is bound once, so parameters connected later would not show up in that processor. The
// empty list has no state and can be shared by several wrappers.
IAudioProcessor::CParams& InputParamsOf(CAudioPluginInternalsBase& internals)
{
  static CNoParams none;
  IAudioProcessor::CParams* params = internals.GetInputParams();
  return params != nullptr ? *params : none;
}
} // namespace

CAudioPluginCoreWrapper::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& internals)
    : m_internals(internals), m_params(InputParamsOf(internals))
{
  // Without parameters there is nothing to listen to, and the bypass flag keeps its initial false.
  if (m_params.GetCount() == 0)
    return;
  m_params.GetAt(0)->GetValueChangedEvent().AddListener(&m_bypassListener);
  // Takes over the starting state without raising the event, which is left to later changes.
  m_bypassed.store(m_params.GetAt(0)->GetValue() > 0.5);
}

CAudioPluginCoreWrapper::CAudioProcessor::~CAudioProcessor()
{
  // The listener is a member of this object, so it must leave the parameter's event before it is
  // destroyed. The check mirrors the one in the constructor.
  if (m_params.GetCount() > 0)
    m_params.GetAt(0)->GetValueChangedEvent().RemoveListener(&m_bypassListener);
}

const DSP::IProcessInfo& CAudioPluginCoreWrapper::CAudioProcessor::GetProcessInfo() const
{
  // Read from the core at each call, as are the configuration, tail and latency below; no copy is
  // kept here that could go stale.
  return m_internals.GetCore().GetProcessInfo();
}

const DSP::IIOConfiguration& CAudioPluginCoreWrapper::CAudioProcessor::GetCurrentIOConfiguration() const
{
  return m_internals.GetCore().GetCurrentIOConfiguration();
}

int CAudioPluginCoreWrapper::CAudioProcessor::GetTailSize() const
{
  return m_internals.GetCore().GetTailSize();
}

int CAudioPluginCoreWrapper::CAudioProcessor::GetLatency() const
{
  return m_internals.GetCore().GetLatency();
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetBypass(bool bypassed)
{
  // The parameter's change runs the listener, which raises the event once.
  if (m_params.GetCount() > 0)
    m_params.GetAt(0)->SetValue(bypassed ? 1.0 : 0.0);
}

void CAudioPluginCoreWrapper::CAudioProcessor::OnBypassParamChanged()
{
  const bool bypassed = m_params.GetAt(0)->GetValue() > 0.5;
  // The exchange returns the previous flag, so the event is raised only when the state flips: a
  // move from 0.6 to 0.9 stays above the threshold and raises nothing.
  if (m_bypassed.exchange(bypassed) != bypassed)
    m_bypassChanged.Notify();
}

const IAudioProcessor::CConstParams* CAudioPluginCoreWrapper::CAudioProcessor::GetConstOutputParameters() const
{
  return m_internals.GetOutputParams();
}

IAudioProcessor::CConstParams* CAudioPluginCoreWrapper::CAudioProcessor::GetOutputParameters()
{
  return m_internals.GetOutputParams();
}

const Containers::IConstVector<IAudioProcessor::CString>* CAudioPluginCoreWrapper::CAudioProcessor::GetConstStrings()
    const
{
  return &m_internals.GetInputStrings();
}

IAudioProcessor::CStrings* CAudioPluginCoreWrapper::CAudioProcessor::GetStrings()
{
  return &m_internals.GetInputStrings();
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetParameterValueAt(int index, int, double value)
{
  // The sample offset is ignored: the value is set at once. An index out of range is skipped, and
  // index 0 also drives the bypass through its listener.
  if (index >= 0 && index < m_params.GetCount())
    m_params.GetAt(index)->SetValue(value);
}

CAudioPluginCoreWrapper::CAudioPluginCoreWrapper(CAudioPluginInternalsBase& internals)
    : m_internals(internals), m_processor(std::make_unique<CAudioProcessor>(internals))
{}

CAudioPluginCoreWrapper::~CAudioPluginCoreWrapper() = default;

bool CAudioPluginCoreWrapper::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return m_internals.SerializeTo(stream);
}

bool CAudioPluginCoreWrapper::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return m_internals.DeSerializeFrom(stream);
}

const DSP::IConstFilterProductInfo& CAudioPluginCoreWrapper::GetProductInfo() const
{
  return m_internals.GetCore().GetProductInfo();
}

IAudioProcessor& CAudioPluginCoreWrapper::GetAudioProcessor()
{
  return *m_processor;
}

Containers::IVector<IPreset>& CAudioPluginCoreWrapper::GetPresets()
{
  return m_internals.GetFactoryPresets();
}

IPresetsManager* CAudioPluginCoreWrapper::GetPresetsManager()
{
  return &m_internals;
}

Core::IEventProvider* CAudioPluginCoreWrapper::GetNotificationEvent()
{
  return &m_internals.GetStateChangedEvent();
}

Core::ICapture* CAudioPluginCoreWrapper::GetStatusCapture()
{
  return &m_internals.GetCapture();
}

void CAudioPluginCoreWrapper::Lock()
{
  // Opens a state change that lasts until the matching Unlock, so each call needs its counterpart.
  m_internals.BeginStateChange();
}

void CAudioPluginCoreWrapper::Unlock()
{
  m_internals.EndStateChange();
}
} // namespace Korva::Audio::Plugin
