/*
 * Saves the state of a cell's plug-in, loads it into a second, offline instance, feeds that
 * instance a unit impulse and writes the trimmed result to a numbered WAV file. Connect binds the
 * cell and parameters that Capture later reads; Capture checks the preconditions, builds the copy,
 * picks a path and hands the copy's processor to the static rendering functions. Those use nothing
 * of the bound model, only the processor and numbers passed in. The helpers in the unnamed
 * namespace prepare streams and record, measure and trim the capture. The capture number is shared
 * by all actions and advances only after a successful write.
 */
#include "Korva/AppEngine/HostingActions/CCapturePluginAsImpulseAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/IO/AudioFiles.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Loaders/IPluginHostDialogs.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/System/Files/StandardFolders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::PluginHost::IAudioPluginPropertyValue;
using Audio::DSP::CDynamicAudioStreams;
using Param = DataModel::IConstCaptureParam;

// Numbers captures across every action of the process.
// Guarded by: used on the skin model's thread only.
int g_nextCaptureIndex = 1;

// Leaves each stream one block long and flagged silent, so the inputs can serve the pre-roll as
// they are.
void PrepareStreams(CDynamicAudioStreams& streams, int count, int blockSize)
{
  streams.SetSize(count);
  for (int i = 0; i < count; ++i)
  {
    streams.GetItem(i).SetSize(blockSize);
    streams.GetItem(i).SetSilent(true);
  }
}

// Removes the impulse after its one block. The samples are zeroed as well as flagged, so a
// processor that reads the data without looking at the flag does not get the impulse again.
void SilenceInputs(CDynamicAudioStreams& inputs)
{
  for (int i = 0; i < inputs.GetCount(); ++i)
  {
    inputs.GetItem(i).SetSilent(false);
    std::fill_n(inputs.GetItem(i).GetWriteData(), inputs.GetItem(i).GetSize(), 0.0f);
    inputs.GetItem(i).SetSilent(true);
  }
}

// Copies one block of outputs into the capture at position; answers whether
// the block was silent.
bool RecordBlock(const CDynamicAudioStreams& outputs, Audio::CAudioData& capture, int position, int blockSize)
{
  // Stays true when there are no outputs, so such a capture ends through the silence count.
  bool silent = true;
  for (int c = 0; c < outputs.GetCount(); ++c)
  {
    float* target = capture.GetChannels()[c].GetWriteData() + position;
    const Audio::DSP::IAudioStream& stream = *outputs.GetAt(c);
    // A stream flagged silent is recorded as zeros without its samples being read, and leaves the
    // answer unchanged.
    if (stream.IsSilent())
    {
      std::fill_n(target, blockSize, 0.0f);
      continue;
    }
    const float* samples = stream.GetReadData();
    std::copy_n(samples, blockSize, target);
    // The scan stops at the first loud sample of any channel, but the copying goes on for the
    // remaining channels.
    for (int k = 0; k < blockSize && silent; ++k)
      silent = std::fabs(samples[k]) <= CCapturePluginAsImpulseAction::kSilence;
  }
  return silent;
}

// The length up to the last sample above silence in any channel.
uint64_t AudibleLength(const Audio::CAudioData& capture, uint64_t length)
{
  uint64_t audible = 0;
  for (int c = 0; c < capture.GetChannels().GetSize(); ++c)
  {
    const float* samples = capture.GetChannels()[c].GetReadData();
    // Each channel is searched backwards, and only above the length already found. With length 8
    // and channel 0 last loud at index 2, audible becomes 3 and channel 1 is checked from index 7
    // down to 3. Testing k - 1 keeps the unsigned counter from wrapping below zero.
    for (uint64_t k = length; k > audible; --k)
      if (std::fabs(samples[k - 1]) > CCapturePluginAsImpulseAction::kSilence)
      {
        audible = k;
        break;
      }
  }
  return audible;
}

// Compares neighbours only, which is enough because equality carries along the chain. The
// comparison is of bytes, so 0.0 and -0.0 count as different. A length of 0 or a single channel
// answers true.
bool AllChannelsEqual(const Audio::CAudioData& capture, uint64_t length)
{
  const auto& channels = capture.GetChannels();
  for (int c = 1; c < channels.GetSize(); ++c)
    if (length > 0 && std::memcmp(channels[c].GetReadData(), channels[c - 1].GetReadData(),
                                  static_cast<size_t>(length) * sizeof(float)) != 0)
      return false;
  return true;
}

// A planar copy of the first channels and length samples.
std::unique_ptr<Audio::CAudioData> Shortened(const Audio::CAudioData& capture, int channels, uint64_t length)
{
  auto result = std::make_unique<Audio::CAudioData>();
  // Null tells the caller that the memory could not be had; no file is written then.
  if (!result->AllocatePlanar(channels, length))
    return nullptr;
  for (int c = 0; c < channels; ++c)
    std::copy_n(capture.GetChannels()[c].GetReadData(), length, result->GetChannels()[c].GetWriteData());
  result->SetSampleRate(capture.GetSampleRate());
  return result;
}

// Parameters hold floating-point values: 512.9 becomes 512. The fallback stands in for a parameter
// that was not bound.
int Truncated(const Param* param, int otherwise)
{
  return param != nullptr ? static_cast<int>(param->GetValue()) : otherwise;
}

// The fresh copy of a cell value: same class and saved state, its own plug-in
// instance, connected offline; disconnected and deleted with the holder.
class CPrivateCopy
{
public:
  // Takes ownership of the value; the two factories are only borrowed and must outlive this
  // object, since the destructor uses them again.
  CPrivateCopy(IAudioPluginPropertyValue* value, Runtime::INamedObjectsFactory* metadata,
               Runtime::INamedObjectsFactory* globals)
      : m_value(value), m_metadata(metadata), m_globals(globals)
  {
    m_value->ConnectMetadata(m_metadata);
    if (m_globals != nullptr)
      m_value->ConnectPreferences(m_globals);
  }
  CPrivateCopy(const CPrivateCopy&) = delete;
  CPrivateCopy& operator=(const CPrivateCopy&) = delete;
  ~CPrivateCopy()
  {
    // Undone in the reverse order of the constructor. The value is still alive here, as members
    // are destroyed after the destructor's body.
    if (m_globals != nullptr)
      m_value->DisconnectPreferences(m_globals);
    m_value->DisconnectMetadata(m_metadata);
  }
  IAudioPluginPropertyValue& Get() { return *m_value; }

private:
  std::unique_ptr<IAudioPluginPropertyValue> m_value;
  Runtime::INamedObjectsFactory* m_metadata;
  Runtime::INamedObjectsFactory* m_globals;
};

} // namespace

// Only stores the ids; they take effect at the next Connect.
void CCapturePluginAsImpulseAction::SetObjectIds(std::string cellPropertyId, std::string sampleRateParamId,
                                                 std::string maxBlockSizeParamId)
{
  m_cellId = std::move(cellPropertyId);
  m_sampleRateId = std::move(sampleRateParamId);
  m_maxBlockSizeId = std::move(maxBlockSizeParamId);
}

bool CCapturePluginAsImpulseAction::Connect(IAppModelConnect& model)
{
  Disconnect();
  Core::IMessageLog* log = GetMessageLog();
  // An empty id means the parameter is not wanted and gives null without a lookup.
  const auto bind = [&](const std::string& id) {
    return id.empty() ? nullptr : GetTypedObject<Param>(model, id.c_str(), log, ObjectKinds::kParameter);
  };
  m_cell = m_cellId.empty() ? nullptr
                            : GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_cellId.c_str(), log,
                                                                                     ObjectKinds::kProperty);
  m_sampleRate = bind(m_sampleRateId);
  m_maxBlockSize = bind(m_maxBlockSizeId);
  // The model's channel and bus counts; a model without them leaves them to
  // the plug-in.
  m_inputs = GetTypedObject<Param>(model, "dsp.connected_inputs_count", nullptr, ObjectKinds::kParameter);
  m_outputs = GetTypedObject<Param>(model, "dsp.connected_outputs_count", nullptr, ObjectKinds::kParameter);
  m_inputBuses = GetTypedObject<Param>(model, "dsp.input_busses_count", nullptr, ObjectKinds::kParameter);
  m_outputBuses = GetTypedObject<Param>(model, "dsp.output_busses_count", nullptr, ObjectKinds::kParameter);
  m_globals = GetTypedObject<Runtime::INamedObjectsFactory>(model, "global", nullptr, ObjectKinds::kObject);
  // The block size is not required: without it MakeAudioInitData gives 0 and the rendering falls
  // back to kDefaultBlockSize.
  return m_cell != nullptr && m_sampleRate != nullptr;
}

void CCapturePluginAsImpulseAction::Disconnect()
{
  // The bound objects belong to the model, so they are forgotten and not released.
  m_cell = nullptr;
  m_sampleRate = m_maxBlockSize = m_inputs = m_outputs = m_inputBuses = m_outputBuses = nullptr;
  m_globals = nullptr;
}

Audio::DSP::AudioInitSettings CCapturePluginAsImpulseAction::MakeAudioInitData() const
{
  Audio::DSP::AudioInitSettings settings;
  // Values are read at each call, so a capture uses the parameters as they stand then, not as they
  // were at Connect.
  settings.sampleRate = m_sampleRate != nullptr ? m_sampleRate->GetValue() : 0.0;
  settings.maxBlockSize = Truncated(m_maxBlockSize, 0);
  settings.inputsCount = Truncated(m_inputs, -1);
  settings.outputsCount = Truncated(m_outputs, -1);
  settings.inputBusesCount = Truncated(m_inputBuses, 0);
  settings.outputBusesCount = Truncated(m_outputBuses, 0);
  settings.offline = true;
  return settings;
}

void CCapturePluginAsImpulseAction::Report(const std::string& text) const
{
  // A capture runs from a menu: the user is told in an alert as well as in
  // the log.
  if (Core::IMessageLog* log = GetMessageLog(); log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, ("Capture As Impulse: " + text).c_str(), 0);
  if (Audio::PluginHost::IPluginHostDialogs* dialogs = Audio::PluginHost::GetPluginHostDialogs())
    dialogs->ShowCriticalAlert("Capture As Impulse", ("The impulse response was not captured: " + text).c_str());
}

// An unbound action or a cell without a plug-in ends quietly with an empty path; the failures
// after that go through Report.
std::string CCapturePluginAsImpulseAction::Capture()
{
  if (m_cell == nullptr || m_sampleRate == nullptr)
    return "";
  const auto* live = static_cast<const IAudioPluginPropertyValue*>(
      m_cell->GetValue().GetInterface(IAudioPluginPropertyValue::GetInterfaceId()));
  if (live == nullptr || live->GetPlugin() == nullptr)
    return "";
  const std::string folder = m_folder != nullptr ? m_folder() : "";
  // Checked before any plug-in is created, and emptiness first because front() needs at least one
  // character.
  if (folder.empty() || folder.front() != '/')
  {
    Report("there is no documents folder to write the capture to.");
    return "";
  }
  Serialization::CMemDataObject state;
  if (!live->SerializeTo(state))
  {
    Report("the plug-in's state could not be saved.");
    return "";
  }
  auto* created = static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
      live->GetTypeId(), DataModel::Objects::IDynamicPropertyValue::GetInterfaceId()));
  // Holds the new object until its plug-in interface is known, so an object lacking that interface
  // is deleted on the early return.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> owned(created);
  auto* fresh = created != nullptr ? static_cast<IAudioPluginPropertyValue*>(
                                         created->GetInterface(IAudioPluginPropertyValue::GetInterfaceId()))
                                   : nullptr;
  // Covers both a type the factory cannot create and an object without the interface.
  if (fresh == nullptr)
  {
    Report("the plug-in's kind is not available.");
    return "";
  }
  // The copy now owns the value through its plug-in value interface.
  (void)owned.release();
  auto* metadata = const_cast<Runtime::IClonableNamedObjectsFactory*>(m_cell->GetInfo().GetMetadata());
  CPrivateCopy copy(fresh, metadata, m_globals);
  const Audio::DSP::AudioInitSettings settings = MakeAudioInitData();
  // Audio is set up before the state is loaded, and the plug-in is asked for after both. The
  // result of loading is not used; the holder check below decides whether the capture goes on.
  copy.Get().InitAudio(settings);
  (void)copy.Get().DeSerializeFrom(state);
  Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>* holder = copy.Get().GetPlugin();
  if (holder == nullptr || holder->Get() == nullptr)
  {
    Report(std::string("\"") + live->GetPluginName() + "\" could not be loaded for the capture.");
    return "";
  }
  // A new instance starts bypassed until its cell says otherwise; the
  // capture is of what the plug-in does.
  Audio::Plugin::IAudioProcessor& processor = holder->Get()->GetAudioProcessor();
  processor.SetBypass(false);
  int index = g_nextCaptureIndex;
  const std::string path = NextFreeCapturePath(folder, g_nextCaptureIndex, index);
  if (!CaptureImpulseResponse(processor, settings.maxBlockSize, path.c_str(),
                              m_sampleRate->GetValue()))
  {
    Report("\"" + path + "\" could not be written.");
    return "";
  }
  // Reached only after a successful write, so a failed one leaves its number free. If the count is
  // 3 and files 3 and 4 exist, the capture gets 5 and the next search starts at 6.
  g_nextCaptureIndex = index + 1;
  return path;
}

std::string CCapturePluginAsImpulseAction::NextFreeCapturePath(const std::string& folder, int first, int& n)
{
  const std::string base = folder.ends_with('/') ? folder : folder + "/";
  std::error_code error;
  for (n = std::max(first, 1);; ++n)
  {
    std::string path = base + "IRCapture" + std::to_string(n) + ".wav";
    if (!std::filesystem::exists(path, error) && !error)
      return path;
  }
}

std::string CCapturePluginAsImpulseAction::UserDocumentsFolder()
{
  char* path = nullptr;
  System::GetUserDocumentsFolder(path);
  // Takes over the array and frees it on return, after the returned string has copied the text.
  const std::unique_ptr<char[]> owned(path);
  return path != nullptr ? path : "";
}

std::unique_ptr<Audio::CAudioData> CCapturePluginAsImpulseAction::RenderImpulseResponse(
    Audio::Plugin::IAudioProcessor& processor, int blockSize, double sampleRate)
{
  const int block = blockSize > 0 ? blockSize : kDefaultBlockSize;
  const Audio::DSP::IIOConfiguration& io = processor.GetCurrentIOConfiguration();
  // The stream counts come from the processor's current configuration, not from the counts asked
  // for in the audio settings.
  const int outputsCount = io.GetOutputsInfo().GetCount();
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  PrepareStreams(inputs, io.GetInputsInfo().GetCount(), block);
  PrepareStreams(outputs, outputsCount, block);
  // One record serves every Process call; it points to the two local stream sets, whose contents
  // change between calls.
  Audio::DSP::FilterProcessRecord record;
  record.inputs = &inputs;
  record.outputs = &outputs;
  record.samplesCount = block;
  record.offline = true;

  processor.Start();
  // About one second of silence first, and as much to end the capture.
  const int preRollBlocks = static_cast<int>(sampleRate / block + 0.5);
  // The same number of blocks later ends the capture. At 48000 Hz and 4096 samples it is 11.7
  // rounded to 12, or 1.024 seconds.
  for (int i = 0; i < preRollBlocks; ++i)
    processor.Process(record);
  // At 48000 Hz, 4096 samples and no latency this is 351.6 rounded to 352 blocks.
  const int maxBlocks = static_cast<int>((processor.GetLatency() + kMaxSeconds * sampleRate) / block + 0.5);
  auto capture = std::make_unique<Audio::CAudioData>();
  // At least one block, because the one holding the impulse is recorded unconditionally.
  const uint64_t capacity = static_cast<uint64_t>(std::max(maxBlocks, 1)) * block;
  if (!capture->AllocatePlanar(outputsCount, capacity))
  {
    // Start has already been called, so this early return needs its own Stop.
    processor.Stop();
    return nullptr;
  }
  capture->SetSampleRate(sampleRate);

  for (int i = 0; i < inputs.GetCount(); ++i)
  {
    inputs.GetItem(i).SetSilent(false);
    // The impulse sits on the first sample of the first recorded block, so index 0 of the capture
    // is its moment and the plug-in's latency stays in the result as leading samples.
    inputs.GetItem(i).GetWriteData()[0] = 1.0f;
  }
  processor.Process(record);
  (void)RecordBlock(outputs, *capture, 0, block);
  SilenceInputs(inputs);
  uint64_t position = block;
  if (preRollBlocks > 0)
    for (int b = 1, silentBlocks = 0; b < maxBlocks && silentBlocks < preRollBlocks; ++b)
    {
      processor.Process(record);
      // Only an unbroken run of silent blocks ends the recording; one loud block sets the count
      // back to 0, so gaps between echoes shorter than the run are kept.
      silentBlocks = RecordBlock(outputs, *capture, static_cast<int>(position), block) ? silentBlocks + 1 : 0;
      position += block;
    }
  processor.Stop();

  // Only samples before position were recorded, so the search must not reach into the rest of the
  // allocated capacity.
  const uint64_t length = AudibleLength(*capture, position);
  // Two equal channels become one and two different ones stay two. An entirely silent capture has
  // length 0, counts as equal and keeps one channel; a processor without outputs keeps none.
  const int channels = AllChannelsEqual(*capture, length) ? std::min(outputsCount, 1) : outputsCount;
  return Shortened(*capture, channels, length);
}

bool CCapturePluginAsImpulseAction::CaptureImpulseResponse(Audio::Plugin::IAudioProcessor& processor, int blockSize,
                                                           const char* path, double sampleRate)
{
  const std::unique_ptr<Audio::CAudioData> response = RenderImpulseResponse(processor, blockSize, sampleRate);
  // A failed rendering skips the saving, so both kinds of failure reach the caller as false.
  return response != nullptr && Audio::SaveAudioFile(path, *response);
}

} // namespace Korva::AppEngine::HostingActions
