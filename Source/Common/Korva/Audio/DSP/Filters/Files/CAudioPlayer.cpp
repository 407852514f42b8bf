/*
 * Plays an audio file and mixes it into the signal passing through. A changed path goes through
 * m_exchange to a worker, where Load builds a Sound and leaves it in m_pending under the output
 * lock; TryInstallPending moves it to m_active and posts the replaced one back for deletion.
 * DoProcess installs a waiting sound, follows the host's transport if asked to, and runs
 * ProcessFrame for the samples. m_position counts in samples of the file, m_playing says whether
 * it moves, and m_loading mutes the file until the newest load is finished.
 */
#include "Korva/Audio/DSP/Filters/Files/CAudioPlayer.h"

#include "Korva/Audio/DSP/Buffers/CResampler.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Pitch/PitchEffectsSupport.h"
#include "Korva/Audio/IO/AudioFiles.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/System/Threads/CThread.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Files/StandardFolders.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;
using DataModel::Objects::kTrigger;

namespace {

constexpr const char kNoAudioText[] = "No Audio";

// Not saved in presets or state: momentary controls.
CParamInfo* Transient(CParamInfo* info)
{
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddPersistentParam(false);
  info->SetMetadata(&metadata);
  return info;
}

const CBaseCoreDSPFilter::CParamInfos& PlayerParams()
{
  // The order of the entries is the order of the values in m_values, which the code reads through
  // kTrim, kMix, kSync and the other index constants. The table is built once and shared by all
  // players.
  static const auto* const table = NewParamTable({
      new CParamInfo(kReal, "Trim", "dB", "", NewDisplay("%+.1f"), -20.0, 20.0, 0.0),
      new CParamInfo(kReal, "Mix", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 100.0),
      Transient(new CParamInfo(kTrigger, "Toggle Play", "", "", NewDisplay("%.0f"), 0.0, 1.0, 0.0)),
      new CParamInfo(kInteger, "Sync", "", "", new CEnumToText("No;Playback;Play & Pos.", 0, false), 0.0, 2.0, 0.0),
      new CParamInfo(kBoolean, "Loop", "", "", new CEnumToText("No;Yes", 0, false), 0.0, 1.0, 0.0),
      Transient(new CParamInfo(kReal, "Play From", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 0.0)),
      Transient(new CParamInfo(kInteger, "Restart Trigger", "", "", NewDisplay("%.0f"), 0.0, 999.0, 0.0)),
  });
  return *table;
}

// The user's documents folder, or empty when the system names none.
Core::CCharString DocumentsFolder()
{
  // The folder name arrives as an array this function has to free, so it is put into the result
  // before delete[]. A null pointer gives an empty string, and deleting it has no effect.
  char* folder = nullptr;
  System::GetUserDocumentsFolder(folder);
  Core::CCharString result(folder != nullptr ? folder : "");
  delete[] folder;
  return result;
}

// The title tag as UTF-8, or empty.
Core::CCharString ReadTitle(const char* path)
{
  const TagLib::FileRef file(path, true, TagLib::AudioProperties::Average);
  // A file TagLib cannot read or one without a tag gives an empty title; LoadSound then uses the
  // file's name.
  if (file.isNull() || file.tag() == nullptr)
    return Core::CCharString("");
  return Core::CCharString(file.tag()->title().to8Bit(true).c_str());
}

} // namespace

// The entries of channels point into the streams of data and are not freed themselves; they become
// invalid here together with it.
CAudioPlayer::Sound::~Sound()
{
  delete resampler;
  delete data;
}

CAudioPlayer::CAudioPlayer(int channelsCount)
    : m_channelsCount(std::max(channelsCount, 1)), m_processInfo(std::max(channelsCount, 1)),
      m_io(PerSampleIOConfig{std::max(channelsCount, 1), std::max(channelsCount, 1), 0})
{
  InstallInfos();
}

// The copy has its own exchange and no audio; it loads again once "File
// Path" next arrives changed.
CAudioPlayer::CAudioPlayer(const CAudioPlayer& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_channelsCount(source.m_channelsCount),
      m_processInfo(source.m_processInfo), m_io(source.m_io), m_ramp(source.m_ramp), m_loop(source.m_loop),
      m_playing(source.m_playing),
      m_sync(source.m_sync), m_privateValues(source.m_privateValues)
{
  // m_values is a plain array and is copied by hand. InstallInfos then runs again because the
  // curve and scratch pointers must refer to this object's members, not the source's.
  std::copy(source.m_values, source.m_values + kParamsCount, m_values);
  InstallInfos();
}

CAudioPlayer::~CAudioPlayer()
{
  // The worker stops first, so that it can leave no further sound. Dispatching then runs the
  // deletions still queued, and DropSounds frees the two sounds that were never posted.
  m_exchange.StopWorkerTask();
  m_exchange.DispatchNotifications();
  DropSounds();
}

void CAudioPlayer::InstallInfos()
{
  SetInputParamsInfo(PlayerParams());
  m_inputStrings.SetSize(1);
  m_inputStrings.GetItem(0) = DataModel::Objects::CStringInfo("File Path");
  m_privateOutputParams.SetSize(2);
  m_privateOutputParams.GetItem(kStatus) = CParamInfo(
      kInteger, "Status", "", "", new CEnumToText("No Audio;Loading;Paused;Playing", 0, false), 0.0, 3.0, 0.0);
  m_privateOutputParams.GetItem(kPlayHead) = CParamInfo(kReal, "Play Head", "%", "", nullptr, 0.0, 100.0, 0.0);
  m_outputStrings.SetSize(1);
  m_outputStrings.GetItem(0) = DataModel::Objects::CStringInfo("Info", kNoAudioText);
  m_outputCurves.SetSize(1);
  m_outputCurves.GetItem(0) =
      DataModel::Objects::CCurveInfo("Waveform", "", CParamInfo(kReal, "time", "", "", nullptr, 0.0, 1.0, 0.0),
                                     CParamInfo(kReal, "value", "", "", nullptr, -1.0, 1.0, 0.0));
  (void)m_strings.SetValue(0, kNoAudioText);
  m_stringsDirty.SetSize(1);
  m_curves.GetPointers().SetSize(1);
  m_curves.GetPointers()[0] = &m_waveform;
  m_curvesDirty.SetSize(1);
  m_sources.assign(static_cast<size_t>(m_channelsCount), nullptr);
  // One float per channel is enough, because ProcessFrame asks the resampler for a single output
  // sample at a time.
  m_resampled.assign(static_cast<size_t>(m_channelsCount), 0.0f);
  m_file.assign(static_cast<size_t>(m_channelsCount), 0.0);
  m_resampledPointers.resize(static_cast<size_t>(m_channelsCount));
  // These pointers refer to the elements of m_resampled, so that vector must not be resized
  // afterwards without setting them again.
  for (int channel = 0; channel < m_channelsCount; ++channel)
    m_resampledPointers[channel] = &m_resampled[channel];
}

const IConstFilterProductInfo& CAudioPlayer::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Audio Player", "1.0", kCopyright, "", 12);
  return info;
}

void CAudioPlayer::DropSounds()
{
  // m_active is not shared with the worker and needs no lock, while m_pending is written by Load
  // under the output lock.
  delete m_active;
  m_active = nullptr;
  Core::CScopedLock lock(&m_exchange.GetOutputLock());
  delete m_pending;
  m_pending = nullptr;
}

void CAudioPlayer::SetProperties(const IConstFilterProperties& properties)
{
  const Containers::IConstValueVector<double>& values = properties.GetInputParamsValues();
  const auto& flags = properties.GetDirtyFlags(kInputParamsGroup);
  // A set with another number of values is ignored as a whole, as the indices would not fit it.
  if (values.GetCount() == kParamsCount)
  {
    for (int index = 0; index < kParamsCount; ++index)
      m_values[index] = values.GetValue(index);
    const int sync = std::clamp(RoundHalfAway(m_values[kSync]), 0, 2);
    if (sync != m_sync)
    {
      m_sync = sync;
      // Forces SyncToTransport to set the position anew under the changed mode, even if the host
      // has not jumped.
      m_positionSynced = false;
    }
    const double from = m_values[kPlayFrom];
    const double trigger = m_values[kRestartTrigger];
    // The first set after initialisation just records the trigger. Without this test a trigger
    // value that was already there would count as a new one and move the position.
    if (m_started)
    {
      // A jump follows any change of the trigger's value, whatever the value is. With 1001 samples
      // and "Play From" at 50 the position becomes 1000 * 50 * 0.01 = 500; with no sound it
      // becomes 0.
      if (!(trigger == m_lastTrigger))
        m_position = static_cast<int64_t>((std::max<int64_t>(GetLength(), 1) - 1) * from * 0.01);
      // The dirty mark is the event here and the value is not read. Under either sync mode the
      // transport decides, so the toggle is ignored.
      if (m_sync == kNoSync && kTogglePlay < flags.GetCount() && flags.GetAt(kTogglePlay)->IsDirty())
        m_playing = !m_playing;
    }
    m_lastTrigger = trigger;
    m_started = true;
    m_loop = m_values[kLoop] > 0.5;
  }
  const auto& stringFlags = properties.GetDirtyFlags(kInputStringsGroup);
  if (stringFlags.GetCount() > 0 && stringFlags.GetAt(0)->IsDirty() && m_exchange.UpdateProperties(properties) &&
      m_exchange.HasWorkerTask())
  {
    // An empty path goes the same way, so that it cannot overtake a load in
    // flight, but there is nothing to wait for.
    const auto& strings = properties.GetInputStringsValues();
    const TextItem* path = strings.GetCount() > 0 ? strings.GetValue(0) : nullptr;
    // An empty path does not set m_loading, but it does not clear it either while an earlier load
    // is under way.
    m_loading = m_loading || (path != nullptr && path->Get() != nullptr && *path->Get() != '\0');
    m_propertiesStaged = true;
    m_exchange.WakeWorkerTask();
    if (m_offline)
      WaitForLoad();
  }
}

// A path the exchange could not hand over (the worker held it) waits in its
// staging area until offered again; so does a sound's deletion that found
// the worker's queue full.
void CAudioPlayer::OfferStagedProperties()
{
  if (!m_propertiesStaged && !m_exchange.HasStagedCalls())
    return;
  // The result tells whether something is still staged, in which case the next call offers it
  // again.
  m_propertiesStaged = m_exchange.OfferStaged();
  m_exchange.WakeWorkerTask();
}

// Loading lasts until the sound of the newest path is installed: nothing
// staged or queued for the worker, the worker not at work (it says so before
// it takes the queue and after it leaves its sound) and no sound waiting.
void CAudioPlayer::RefreshLoading()
{
  // Any test that fails leaves m_loading set, and the next call tries again.
  if (!m_loading)
    return;
  OfferStagedProperties();
  // The acquire pairs with the release store at the end of Load: once the flag reads false, the
  // sound that run left in m_pending is visible too.
  if (m_propertiesStaged || m_workerBusy.load(std::memory_order_acquire))
    return;
  // The lock is tried and not waited for, so that processing is not held up by the worker.
  if (!m_exchange.GetOutputLock().TryLock())
    return;
  const bool waiting = m_pending != nullptr;
  m_exchange.GetOutputLock().Unlock();
  if (!waiting && !m_exchange.HasQueuedProperties())
    m_loading = false;
}

// Offline rendering has no deadline but must not render the file's start as
// silence: it waits (10 s at most) for the worker's sound.
void CAudioPlayer::WaitForLoad()
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (m_loading && std::chrono::steady_clock::now() < deadline)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Installing comes first, since RefreshLoading keeps m_loading set as long as a sound is
    // waiting. If the deadline passes, m_loading stays set and the file remains muted until a
    // later call finishes the load.
    TryInstallPending();
    RefreshLoading();
  }
}

// Without sync, bypass works as a transport: switching it on pauses, switching it off plays from
// the start. Repeating the current state changes nothing. The comparison is made before the base
// call, which is handed the new state.
void CAudioPlayer::SetBypass(bool bypassed)
{
  const bool changed = bypassed != m_bypassed;
  CBaseCoreDSPFilter::SetBypass(bypassed);
  if (m_sync != kNoSync || !changed)
    return;
  m_playing = !bypassed;
  if (!bypassed)
    m_position = 0;
}

void CAudioPlayer::OnInitialize(const FilterInitRecord& record, bool changed)
{
  m_started = false;
  if (changed || (record.offline && !m_offline))
    m_exchange.StopWorkerTask();
  m_offline = record.offline;
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  m_ramp.Prepare(kParamsCount, 2);
  // The resampling ratio and the channel list of a loaded sound were made for the former sample
  // rate and outputs, so both sounds are dropped.
  if (changed)
  {
    m_exchange.StopWorkerTask();
    m_exchange.DispatchNotifications();
    DropSounds();
    m_loading = false;
    m_infoChanged = true;
  }
  if (!m_exchange.HasWorkerTask())
  {
    // Deletions posted to the former worker are run before the exchange is prepared again. The
    // task starts last, when the queues and properties it reads are set up.
    m_exchange.DispatchNotifications();
    m_exchange.Prepare(0, 0, 0);
    m_exchange.ReserveNotifications(8);
    m_exchange.InitProperties(*this);
    m_exchange.StartWorkerTask(&m_load, nullptr);
  }
}

void CAudioPlayer::TryInstallPending()
{
  // The sound it replaces must go to the worker: without room for its
  // deletion the new sound waits for a later block.
  if (m_active != nullptr && !m_exchange.HasRoomForNotifications(1))
    return;
  // If the worker holds the lock, the sound stays in m_pending and is taken at a later call.
  if (!m_exchange.GetOutputLock().TryLock())
    return;
  // Taking the pointer and clearing the member under one lock moves ownership: Load cannot delete
  // this sound any more when it stores the next one.
  Sound* pending = m_pending;
  m_pending = nullptr;
  m_exchange.GetOutputLock().Unlock();
  if (pending == nullptr)
    return;
  // The old sound is freed on the worker, because releasing a whole file's memory could stall
  // processing. Room in the queue was checked at the top, so the result of the post is not needed.
  if (m_active != nullptr)
  {
    (void)m_exchange.PostNotificationFromProcessing(m_active, &CAudioPlayer::DeleteSound);
    m_exchange.WakeWorkerTask();
  }
  m_active = pending;
  m_position = 0;
  // A new sound starts at 0, but when it follows the host's position, clearing the flag makes
  // SyncToTransport place it.
  m_positionSynced = false;
  m_infoChanged = true;
}

void CAudioPlayer::AdvancePosition(int64_t advance)
{
  const int64_t length = GetLength();
  // A negative position is a lead-in before the file starts: it counts up by one per frame,
  // whatever the advance, until it reaches 0.
  m_position += m_position < 0 ? 1 : advance;
  if (m_position >= length)
  {
    // With 100 samples, an advance of 1 from position 99 reaches 100 and the loop goes back to 0.
    // Without the loop playback stops and the position stays at or past the end.
    if (m_loop)
      m_position = 0;
    else
      m_playing = false;
  }
}

// The frame holds the input samples on entry and the output on return. Trim and mix are worked out
// from values for each frame, so a ramp takes effect sample by sample.
void CAudioPlayer::ProcessFrame(double* frame, const double* values)
{
  const double gain = Math::FunctionsLibrary::FromdB(values[kTrim]);
  const double mix = values[kMix] * 0.01;
  const int64_t length = GetLength();
  const bool audible = m_playing && !m_loading && length > 0;
  int64_t advance = 0;
  double* file = m_file.data();
  const int played = m_playedChannels;
  // Starting from silence means a stopped or loading player still mixes: at 100 % mix it replaces
  // the input with silence and does not let it through.
  for (int channel = 0; channel < played; ++channel)
    file[channel] = 0.0;
  if (audible && m_position >= 0 && m_position < length)
  {
    const Sound& sound = *m_active;
    if (sound.resampler != nullptr)
    {
      for (int channel = 0; channel < played; ++channel)
        m_sources[channel] = sound.channels[channel] + m_position;
      // Offers the resampler the input for a whole block, but never beyond the end of the file.
      // For a 44100 Hz file at 48000 Hz the ratio is about 1.088, so a block of 512 gives
      // ceil(470.4) = 471 samples.
      const int available = static_cast<int>(
          std::min<int64_t>(length - m_position, static_cast<int64_t>(std::ceil(m_blockSamples / sound.ratio))));
      // One output sample is made, and the returned number of file samples used up moves the
      // position on.
      advance = sound.resampler->ProcessRaw(m_sources.data(), m_resampledPointers.data(), available, 1, sound.ratio);
      for (int channel = 0; channel < played; ++channel)
        file[channel] = m_resampled[channel];
    }
    else
    {
      for (int channel = 0; channel < played; ++channel)
        file[channel] = sound.channels[channel][m_position];
      advance = 1;
    }
  }
  const int outputs = m_io.GetOutputsCount();
  // A blend from input to file: with input 0.8, file 0.4, gain 1 and mix 0.25 the result is -0.4 *
  // 0.25 + 0.8 = 0.7.
  for (int channel = 0; channel < played; ++channel)
    frame[channel] = (file[channel] * gain - frame[channel]) * mix + frame[channel];
  // Outputs the file has no channel for are treated as if it were silent there, so their input
  // fades by the same mix.
  for (int channel = played; channel < outputs; ++channel)
    frame[channel] = frame[channel] - mix * frame[channel];
  if (audible)
    AdvancePosition(advance);
}

void CAudioPlayer::ProcessBlock(const FilterProcessRecord& record)
{
  if (!m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  const double* values = m_values;
  // The lambda captures the pointer variable by reference. When a ramp begins, the assignment to
  // values below therefore makes it read the ramp's values instead of m_values.
  auto transform = [&](double* frame) { ProcessFrame(frame, values); };
  if (record.variations != nullptr && m_ramp.Begin(*record.variations))
  {
    values = m_ramp.GetValues();
    m_io.ProcessBlock(record.samplesCount, transform, &m_ramp, [](const CParamsRamp&) {});
    m_ramp.Stop();
  }
  else
    m_io.ProcessBlock(record.samplesCount, transform);
  m_io.EndBlock(*this, record);
}

// Moves the file position just when the host is not where the previous block predicted, or when
// m_positionSynced was cleared. In steady playback the position runs on by itself and is not
// rounded anew for each block.
void CAudioPlayer::SyncToTransport(const FilterProcessRecord& record)
{
  const int64_t host = record.transport->GetSamplePosition();
  const int64_t length = GetLength();
  if (m_sync == kSyncPlayAndPosition && !(host == m_lastHostPosition && m_positionSynced) && !m_loading &&
      length != 0)
  {
    // Reading m_active relies on a nonzero length meaning that a sound is installed.
    const double ratio = m_active->ratio;
    // Converts host samples to file samples: host position 48000 with a ratio of 48000 / 44100
    // gives 44100. A ratio of 0 leaves the position as it is.
    int64_t position = ratio != 0.0 ? static_cast<int64_t>(RoundHalfAway(static_cast<double>(host) / ratio)) : host;
    // With 100 samples, position 250 wraps to 50. Negative positions are kept as a lead-in, since
    // % would leave them negative anyway.
    if (m_loop && position >= 0)
      position %= length;
    // Past the end without a loop the player stops. If the host plays on, DoProcess sets m_playing
    // and clears m_positionSynced in the next block, so this test runs again and stops it again.
    if (position >= length)
    {
      m_playing = false;
      position = 0;
    }
    m_position = position;
    m_positionSynced = true;
  }
  m_lastHostPosition = host;
}

void CAudioPlayer::DoProcess(const FilterProcessRecord& record)
{
  if (record.offline != m_offline)
  {
    m_offline = record.offline;
    if (m_offline)
    {
      m_exchange.StopWorkerTask();
      m_exchange.StartWorkerTask(&m_load, nullptr);
    }
  }
  // Installing has to come before the channel count is taken below, which must describe the sound
  // this block plays.
  TryInstallPending();
  RefreshLoading();
  m_blockSamples = record.samplesCount;
  m_playedChannels =
      m_active != nullptr ? std::min(static_cast<int>(m_active->channels.size()), m_io.GetOutputsCount()) : 0;
  if (m_sync != kNoSync && record.transport != nullptr)
  {
    const bool playing = record.transport->IsPlaying();
    // When the host starts, the position is set anew, even if the host stands where it stopped.
    if (playing && !m_playing)
      m_positionSynced = false;
    m_playing = playing;
  }
  if (record.transport == nullptr)
  {
    ProcessBlock(record);
    return;
  }
  SyncToTransport(record);
  ProcessBlock(record);
  // Predicts where the host will be at the next block: from 1000 with 512 samples, 1512. Any other
  // position then counts as a jump. A stopped host stays in place, so nothing is added.
  if (record.transport->IsPlaying())
    m_lastHostPosition += record.samplesCount;
}

bool CAudioPlayer::UpdateOutputParams()
{
  // Done here as well as in DoProcess, so that a finished load is taken up and the status moves on
  // even when no block is processed.
  TryInstallPending();
  RefreshLoading();
  const int64_t length = GetLength();
  EStatus status = kNoAudio;
  if (m_loading)
    status = kLoading;
  else if (length != 0)
    status = m_playing ? kPlaying : kPaused;
  m_privateValues.SetValue(kStatus, status);
  // A one-sample file has its head at the start.
  const double head = length > 1 ? static_cast<double>(std::max<int64_t>(m_position, 0)) * 100.0 /
                                       static_cast<double>(length - 1)
                                 : 0.0;
  // With 201 samples, position 50 gives 50 * 100 / 200 = 25 %. The cap covers a position that has
  // run past the last sample, and a lead-in shows as 0.
  m_privateValues.SetValue(kPlayHead, std::min(head, 100.0));
  return true;
}

bool CAudioPlayer::UpdateOutputData()
{
  // While a load is running m_infoChanged is kept, so the text is published after the load and not
  // lost.
  if (!m_infoChanged || m_loading)
    return false;
  m_infoChanged = false;
  m_stringsDirty.GetItem(0).SetDirty();
  const bool hasInfo = m_active != nullptr && m_active->info.GetString() != nullptr && *m_active->info.GetString();
  (void)m_strings.SetValue(0, hasInfo ? m_active->info.GetString() : kNoAudioText);
  return true;
}

// --- Worker -----------------------------------------------------------------

void CAudioPlayer::DeleteSound(void* sound)
{
  // The sound was posted as a void pointer; the cast brings back its type, so that the destructor
  // runs and frees the audio data.
  delete static_cast<Sound*>(sound);
}

// The result is never null. An empty path gives a sound without audio, which silences the player
// once installed, and a failed load gives one whose info carries the error text.
CAudioPlayer::Sound* CAudioPlayer::LoadSound(const char* path) const
{
  auto sound = std::make_unique<Sound>();
  if (path == nullptr || *path == '\0')
    return sound.release();
  Core::CCharString resolved(path);
  System::NormalizePath(resolved);
  const Core::CCharString documents = DocumentsFolder();
  // A relative path is taken from the documents folder. If the system names none, the path is used
  // as it stands.
  if (!System::IsAbsolutePath(resolved) && documents.GetString() != nullptr && *documents.GetString())
    (void)System::MakeAbsolutePath(resolved, documents.GetString());
  Core::CCharString problem;
  sound->data = LoadAudioFile(resolved.GetString(), nullptr, 1, -1.0, &problem);
  if (sound->data == nullptr)
  {
    // Shown in "Info", with "Status" at "No Audio", and told to the log,
    // where it is still read once the player shows another file.
    std::string text = std::string("Cannot play \"") + path + "\"";
    if (problem.GetString() != nullptr && *problem.GetString())
      text += std::string(": ") + problem.GetString();
    sound->info = Core::CCharString(text.c_str());
    System::AddThreadLogMessage(Core::IMessageLog::kError, ("Audio Player: " + text).c_str());
    return sound.release();
  }
  Core::CCharString title = ReadTitle(resolved.GetString());
  if (title.GetString() == nullptr || *title.GetString() == '\0')
  {
    char* name = System::GetFileNameWithoutExtension(resolved);
    title = Core::CCharString(name != nullptr ? name : "");
    delete[] name;
  }
  sound->info = title;
  const IAudioData& data = *sound->data;
  sound->length = static_cast<int64_t>(std::min<uint64_t>(data.GetSamplesCount(), INT64_MAX));
  const int fileChannels = data.GetStreams().GetCount();
  const int outputs = std::max(m_outputsInUse, 0);
  // A mono file is sent to all outputs: with two outputs both entries point at stream 0. A file
  // with six channels on two outputs plays its first two.
  const int played = fileChannels == 1 ? outputs : std::min(fileChannels, outputs);
  for (int channel = 0; channel < std::min(played, m_channelsCount); ++channel)
    sound->channels.push_back(data.GetStreams().GetAt(fileChannels == 1 ? 0 : channel)->GetReadData());
  const double fileRate = data.GetSampleRate();
  // With equal rates no resampler is made, and ProcessFrame copies the samples one to one. An
  // empty file or one without channels needs none either.
  if (m_sampleRate != fileRate && sound->length > 0 && fileRate != 0.0 && !sound->channels.empty())
  {
    sound->ratio = m_sampleRate / fileRate;
    sound->resampler = new CResampler(static_cast<int>(sound->channels.size()), 0);
    (void)sound->resampler->Prime(sound->ratio);
  }
  return sound.release();
}

void CAudioPlayer::Load()
{
  m_workerBusy.store(true, std::memory_order_seq_cst);
  m_exchange.PullBlock(0);
  const CFilterProperties& properties = m_exchange.GetWorkerProperties();
  const auto& flags = properties.GetDirtyFlags(kInputStringsGroup);
  // The worker is also woken just to run deletions; without a changed path no file is loaded
  // again.
  if (flags.GetCount() > 0 && flags.GetAt(0)->IsDirty())
  {
    const auto& strings = properties.GetInputStringsValues();
    const TextItem* item = strings.GetCount() > 0 ? strings.GetValue(0) : nullptr;
    // Loading happens before the lock is taken, so the lock is held for the exchange of the
    // pointer alone.
    Sound* sound = LoadSound(item != nullptr ? item->Get() : nullptr);
    Core::CScopedLock lock(&m_exchange.GetOutputLock());
    // A sound still waiting here was never installed and is replaced by the newer one.
    delete m_pending;
    m_pending = sound;
  }
  m_exchange.ReleaseWorkerPropertyReferences();
  // Runs the deletions TryInstallPending has posted, so replaced sounds are freed on this thread.
  m_exchange.DispatchNotifications();
  m_workerBusy.store(false, std::memory_order_release);
}

} // namespace Korva::Audio::DSP::Filters
