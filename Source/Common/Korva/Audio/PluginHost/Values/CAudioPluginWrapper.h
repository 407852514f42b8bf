#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/Buffers/Array.h"

#include <cstdint>
#include <memory>

namespace Korva::Audio::DSP {
class CResampler;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::PluginHost {

// Runs a plug-in at a multiple of the host's sample rate: the wrapper owns the
// plug-in, forwards everything to it and puts a processor in front of its own
// that converts the audio and MIDI of each block up, lets the plug-in run at
// the high rate and converts the result back. One ratio/quality pair applies
// in real time, another (when set) to offline rendering.
class CAudioPluginWrapper : public virtual Plugin::IAudioPlugin
{
public:
  class CAudioProcessorWrapper;

  // Takes ownership of the plug-in.
  CAudioPluginWrapper(Plugin::IAudioPlugin* plugin, int quality, double ratio);
  CAudioPluginWrapper(const CAudioPluginWrapper&) = delete;
  CAudioPluginWrapper& operator=(const CAudioPluginWrapper&) = delete;
  ~CAudioPluginWrapper() override;

  // Ratio 0 stands for the realtime ratio, quality -1 for the realtime
  // quality.
  void SetOfflineOversampling(int quality, double ratio);
  Plugin::IAudioPlugin& GetWrappedPlugin() { return *m_plugin; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const DSP::IConstFilterProductInfo& GetProductInfo() const override;
  const char* GetTypeName() const override;
  Plugin::IAudioProcessor& GetAudioProcessor() override;
  Plugin::IPluginEditor* GetEditor() override;
  Containers::IVector<Plugin::IPreset>& GetPresets() override;
  System::IFileLoader* GetPresetLoader() override;
  System::IFileSaver* GetPresetSaver() override;
  Plugin::IPresetsManager* GetPresetsManager() override;
  DataModel::IObjectStateLock* GetStateLock() override;
  Core::IEventProvider* GetNotificationEvent() override;
  Core::ICapture* GetStatusCapture() override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
  Plugin::IAudioPlugin* m_plugin;
  std::unique_ptr<CAudioProcessorWrapper> m_processor;
};

// The processor of an oversampled plug-in. Every operation runs on the thread
// that processes the plug-in; Initialize builds the converters of both the
// realtime and the offline settings and sizes every buffer for the larger
// ratio, so that switching between them inside Process allocates nothing.
class CAudioPluginWrapper::CAudioProcessorWrapper : public Plugin::IAudioProcessor, public Plugin::IDroppedMIDIEvents
{
public:
  CAudioProcessorWrapper(Plugin::IAudioProcessor& processor, int quality, double ratio);
  CAudioProcessorWrapper(const CAudioProcessorWrapper&) = delete;
  CAudioProcessorWrapper& operator=(const CAudioProcessorWrapper&) = delete;
  ~CAudioProcessorWrapper() override;

  void SetOfflineOversampling(int quality, double ratio);
  // The ratio and quality in force for the current offline flag: the ratio
  // at least 1, the quality 0 to 2.
  double GetEffectiveRatio() const;
  int GetEffectiveQuality() const;

  const DSP::IProcessInfo& GetProcessInfo() const override;
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
  int GetTailSize() const override;
  int GetLatency() const override;
  void Initialize(const Plugin::ProcessingSettings& settings, double sampleRate) override;
  void Start() override;
  void Process(const DSP::FilterProcessRecord& record) override;
  void Reset() override;
  void Stop() override;
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override;
  bool LeavesThePluginOut() const override { return m_processor->LeavesThePluginOut(); }
  Core::IEventProvider& GetBypassChangedEvent() override;
  const Containers::IConstVector<CParam>& GetConstParameters() const override;
  CParams& GetParameters() override;
  const CConstParams* GetConstOutputParameters() const override;
  CConstParams* GetOutputParameters() override;
  const Containers::IConstVector<CString>* GetConstStrings() const override;
  CStrings* GetStrings() override;
  void SetParameterValueAt(int index, int sampleOffset, double value) override;
  // What the high-rate MIDI buffers dropped, and the wrapped processor when
  // it counts its own (IDroppedMIDIEvents); any thread.
  std::int64_t GetDroppedMIDIEventsCount() const override;

private:
  // A pair of converters for one ratio and quality, with their latencies in
  // host-rate samples.
  struct SConverters
  {
    std::unique_ptr<DSP::CResampler> up;
    std::unique_ptr<DSP::CResampler> down;
    double ratio = 1.0;
    int quality = 0;
    double inputLatency = 0.0;
    double outputLatency = 0.0;
  };
  // A borrowed set of streams: the host's own or our copies.
  class CStreamRefs : public DSP::IAudioStreams
  {
  public:
    int GetCount() const override { return m_streams.GetSize(); }
    const DSP::IAudioStream* GetAt(int index) const override { return m_streams[index]; }
    DSP::IAudioStream* GetAt(int index) override { return m_streams[index]; }
    Core::Array<DSP::IAudioStream*>& Items() { return m_streams; }

  private:
    Core::Array<DSP::IAudioStream*> m_streams;
  };

  static double EffectiveRatio(double ratio);
  static int EffectiveQuality(int quality);
  double OfflineRatio() const;
  int OfflineQuality() const;
  bool OfflinePairDiffers() const;
  void InitializeProcessor();
  void BuildConverters(SConverters& converters, double ratio, int quality, int inputs, int outputs);
  // Resets the converters and the pending output.
  void PrimeConverters(SConverters& converters);
  void SizeBuffers(int inputs, int outputs);
  SConverters& ActiveConverters() { return m_offline && OfflinePairDiffers() ? m_offConverters : m_converters; }
  const SConverters& ActiveConverters() const
  {
    return m_offline && OfflinePairDiffers() ? m_offConverters : m_converters;
  }
  // Steps of one oversampled block.
  int UpsampleInputs(const DSP::FilterProcessRecord& record, SConverters& converters, int highCount);
  void RetimeMIDIInput(const DSP::FilterProcessRecord& record, const SConverters& converters);
  void PassMIDIOutput(const DSP::FilterProcessRecord& record, const SConverters& converters, int produced);
  void DownsampleOutputs(const DSP::FilterProcessRecord& record, SConverters& converters, int produced);

  Plugin::IAudioProcessor* m_processor;
  // The wrapped processor's count of dropped events, or null.
  const Plugin::IDroppedMIDIEvents* m_droppingProcessor;
  DSP::CDynamicAudioStreams m_upInputs;
  DSP::CDynamicAudioStreams m_upOutputs;
  // Host-rate copies of strided or unreadable inputs.
  DSP::CDynamicAudioStreams m_copies;
  // The downsampler's output of one block, and the samples it produced
  // beyond what the block took, delivered first in the next block.
  DSP::CDynamicAudioStreams m_downOutputs;
  DSP::CDynamicAudioStreams m_pending;
  int m_pendingCount = 0;
  CStreamRefs m_inputSources;
  MIDI::CBufferMIDITarget m_midiIn;
  MIDI::CBufferMIDITarget m_midiOut;
  Plugin::ProcessingSettings m_init;
  double m_ratio;
  int m_quality;
  double m_offRatio = 0.0;
  int m_offQuality = -1;
  bool m_offline = false;
  SConverters m_converters;
  SConverters m_offConverters;
  double m_sampleRate = 1.0;
};

} // namespace Korva::Audio::PluginHost
