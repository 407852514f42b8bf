/*
 * Convolves each audio channel with an impulse response that a worker edits and turns into
 * convolvers away from the audio thread. Changed properties pass from ApplyProperties through the
 * exchange to PrepareImpulse, which leaves convolvers, curves, length and peak in pending slots
 * under the output lock. DoProcess takes new convolvers by try-lock, installs them in the idle one
 * of two banks and crossfades from the other. Replaced convolvers and curves return through the
 * exchange as deletion calls. OnInitialize must come before processing, because it sizes the banks
 * and block buffers and starts the worker.
 */
#include "Korva/Audio/DSP/Filters/Files/CConvolver.h"

#include "Korva/Audio/DSP/Buffers/CAudioDataCurve.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Files/CBgFFTConvolver.h"
#include "Korva/Audio/DSP/Filters/Files/ConvolverImpulse.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Convolution/RealFFT.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioFilePropertyLoaders.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/LookupTables/TLUTFunction.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

const CBaseCoreDSPFilter::CParamInfos& GetInputInfos()
{
  // Built once on first use and never deleted, so the table outlives the filters that refer to it,
  // even those destroyed at program exit.
  static const CBaseCoreDSPFilter::CParamInfos* const infos = [] {
    const auto percent = [](const char* name, double min, double max, double defaultValue, const char* format) {
      return new CParamInfo(kReal, name, "%", "", NewDisplay(format), min, max, defaultValue);
    };
    auto* fadeOut = percent("IR Fade Out", 0.0, 100.0, 0.0, "%.0f");
    // This mapper's range runs from 100 down to 0, opposite to the parameter's own 0 to 100.
    fadeOut->SetPositionMapper(new DataModel::Objects::CLinearPositionMapper(kReal, 100.0, 0.0), true);
    // The order of the rows is the parameter numbering. ApplyProperties finds the crossfade by the
    // index kCrossfade, so moving a row means moving its index constant as well.
    return NewParamTable({
        percent("IR Mix", 0.0, 100.0, 100.0, "%.0f"),
        new CParamInfo(kReal, "IR Shift", "Oct", "", NewDisplay("%+.2f"), -2.0, 2.0, 0.0),
        new CParamInfo(kInteger, "IR Normalize", "", "", new CEnumToText("None;Energy;Amplitude", 0, false), 0.0, 2.0,
                       1.0),
        new CParamInfo(kReal, "IR Gain", "", "dB", NewDisplay("%+.1f"), -20.0, 20.0, 0.0),
        new CParamInfo(kBoolean, "IR Reverse", "", "", new CEnumToText("No;Yes", 0, false), 0.0, 1.0, 0.0),
        percent("IR Start", 0.0, 100.0, 0.0, "%.1f"),
        percent("IR Length", 0.0, 100.0, 100.0, "%.1f"),
        percent("IR Fade In", 0.0, 100.0, 0.0, "%.1f"),
        percent("IR Fade In Rate", -100.0, 100.0, 0.0, "%.0f"),
        fadeOut,
        percent("IR Fade Out Rate", -100.0, 100.0, 0.0, "%.0f"),
        new CParamInfo(kReal, "IR Crossfade", "", "ms", NewDisplay("%.1f"), 0.0, 1000.0, 30.0),
    });
  }();
  return *infos;
}

// The impulse response's metadata, copied into each convolver's info: a value
// shared by reference, loaded from audio files at their own rate (the
// convolver converts the response itself), and a lock against presets.
const DataModel::Objects::CMTSharedMetadata& ImpulseMetadata()
{
  static const DataModel::Objects::CMTSharedMetadata* const metadata = [] {
    auto* made = new DataModel::Objects::CMTSharedMetadata();
    (void)made->AddIsReferenceParam();
    RegisterAudioFileLoaders(*made, /*autoResample=*/false);
    (void)made->AddLockedParam(false);
    return made;
  }();
  return *metadata;
}

} // namespace

CConvolver::CConvolver(int channelsCount)
    : m_channelsCount(std::max(channelsCount, 1)), m_processInfo(std::max(channelsCount, 1))
{
  InstallInfos();
}

// The copy has its own exchange, no convolvers and the constant curves; it
// convolves again once the properties next arrive changed.
CConvolver::CConvolver(const CConvolver& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_channelsCount(source.m_channelsCount),
      m_processInfo(source.m_processInfo), m_bank(source.m_bank), m_privateValues(source.m_privateValues)
{
  InstallInfos();
}

CConvolver::~CConvolver()
{
  // The worker must stop first because it writes the pending slots freed below. Deletion calls
  // still in the queue are then run here, and what remains is owned by the banks, the pending
  // slots or the curve slots.
  m_exchange.StopWorkerTask();
  m_exchange.DispatchNotifications();
  DeleteConvolvers(m_banks[0]);
  DeleteConvolvers(m_banks[1]);
  DeleteConvolvers(m_pending);
  delete m_pendingWaveform;
  delete m_pendingSpectrum;
  ReleaseCurve(m_curves.GetPointers()[0], m_zeroCurve);
  ReleaseCurve(m_curves.GetPointers()[1], m_oneCurve);
}

// Shared by both constructors, so a copy gets its own descriptions and its own curve slots instead
// of taking them from its source.
void CConvolver::InstallInfos()
{
  SetInputParamsInfo(GetInputInfos());
  // The single custom property is the impulse response; PrepareImpulse reads it as item 0.
  m_inputCustomProperties.SetSize(1);
  m_inputCustomProperties.GetItem(0).SetMetadata(&ImpulseMetadata());
  m_privateOutputParams.SetSize(2);
  m_privateOutputParams.GetItem(kIRLength) =
      CParamInfo(kReal, "IR Length", "s", "", NewDisplay("%.3f"), 0.0, 9999999.0, 0.0);
  m_privateOutputParams.GetItem(kIRMaxValue) =
      CParamInfo(kReal, "IR Max Value", "", "", NewDisplay("%.4f"), 0.0, 9999999.0, 0.0);
  m_outputCurves.SetSize(2);
  m_outputCurves.GetItem(0) = CCurveInfo("Waveform", "", CParamInfo(kReal, "time", "", "", nullptr, 0.0, 1.0, 0.0),
                                         CParamInfo(kReal, "value", "", "", nullptr, -1.0, 1.0, 0.0));
  m_outputCurves.GetItem(1) =
      CCurveInfo("Spectrum", "", CParamInfo(kReal, "frequency", "", "", nullptr, 20.0, 22000.0, 0.0),
                 CParamInfo(kReal, "value", "", "", nullptr, 0.0, 1.0, 1.0));
  m_curves.GetPointers().SetSize(2);
  // The slots point at this object's own constant curves until the worker delivers real ones.
  // These two are members and must never be deleted, which is why ReleaseCurve and
  // UpdateOutputData compare against them.
  m_curves.GetPointers()[0] = &m_zeroCurve;
  m_curves.GetPointers()[1] = &m_oneCurve;
  m_curvesDirty.SetSize(2);
}

const IConstFilterProductInfo& CConvolver::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Convolver", "1.0", kCopyright, "");
  return info;
}

int CConvolver::GetTailSize() const
{
  // Only the active bank counts, and the longest response among its channels decides. With no
  // convolvers the tail is 0; a length beyond the int range is capped at 0x7fffffff.
  size_t longest = 0;
  for (const CConvolverPointer convolver : m_banks[m_bank])
    if (convolver != nullptr)
      longest = std::max(longest, convolver->GetImpulseLength());
  return static_cast<int>(std::min<size_t>(longest, 0x7fffffff));
}

void CConvolver::ApplyProperties(const IConstFilterProperties& properties)
{
  const auto& flags = properties.GetDirtyFlags(kInputParamsGroup);
  bool changed = HasDirtyGroup(properties, kInputCustomPropertiesGroup);
  // The crossfade time is left out of the test because it does not shape the response: changing it
  // alone updates the step below without making the worker rebuild anything.
  for (int index = 0; index < flags.GetCount() && !changed; ++index)
    changed = index != kCrossfade && flags.GetAt(index)->IsDirty();
  const auto& values = properties.GetInputParamsValues();
  if (kCrossfade < values.GetCount() && kCrossfade < flags.GetCount() && flags.GetAt(kCrossfade)->IsDirty())
  {
    const double crossfade = values.GetValue(kCrossfade);
    // The share of the crossfade covered by one sample. 30 ms at 48000 Hz gives 1000 / (30 *
    // 48000) = 1/1440, so the fade lasts 1440 samples. Times up to 0.01 ms, or a sample rate not
    // yet known, give 0, which means switching without a fade.
    const float step =
        crossfade > 0.01 && m_sampleRate != 0.0 ? static_cast<float>(1000.0 / (crossfade * m_sampleRate)) : 0.0f;
    m_crossfadeStep = std::isnormal(step) ? step : 0.0f;
  }
  if (changed && m_exchange.UpdateProperties(properties))
  {
    m_propertiesStaged = true;
    m_exchange.WakeWorkerTask();
  }
}

void CConvolver::OfferStagedProperties()
{
  if (!m_propertiesStaged && !m_exchange.HasStagedCalls())
    return;
  // The result is kept as the flag, so properties that could not be handed over now are offered
  // again at the next block.
  m_propertiesStaged = m_exchange.OfferStaged();
  m_exchange.WakeWorkerTask();
}

void CConvolver::SetProperties(const IConstFilterProperties& properties)
{
  ApplyProperties(properties);
}

void CConvolver::OnInitialize(const FilterInitRecord& record, bool changed)
{
  // The worker reads the block size and channel counts and writes the pending slots, so it must be
  // stopped before any of them change.
  m_exchange.StopWorkerTask();
  m_offline = record.offline;
  const int channels = std::max(m_inputsInUse, m_outputsInUse);
  // The head block is the largest block the host announces, or 512 when it announces none. The
  // scratch buffers have this size, and ProcessChannel never handles more samples than that at
  // once.
  const int head = record.maxBlockSize < 1 ? 512 : record.maxBlockSize;
  // With the same settings, block size and channel count, the installed convolvers and their state
  // survive and only the worker is restarted.
  if (changed || head != m_headBlock || static_cast<int>(m_banks[0].size()) != channels)
  {
    m_exchange.DispatchNotifications();
    for (std::vector<CConvolverPointer>& bank : m_banks)
    {
      DeleteConvolvers(bank);
      bank.assign(static_cast<size_t>(channels), nullptr);
    }
    {
      // No worker runs now; the lock costs nothing and keeps the rule one.
      const Core::CScopedLock lock(m_exchange.GetOutputLock());
      DeleteConvolvers(m_pending);
      m_pending.assign(static_cast<size_t>(channels), nullptr);
      // Both generation numbers return to 0 together, so nothing counts as new until the worker
      // has delivered its first set and raised its own to 1.
      m_workerGeneration = 0;
    }
    m_headBlock = head;
    m_input.assign(static_cast<size_t>(head), 0.0f);
    m_old.assign(static_cast<size_t>(head), 0.0f);
    m_new.assign(static_cast<size_t>(head), 0.0f);
    m_installedGeneration = 0;
    m_exchange.Prepare(0, 0, 0);
    // Room grows with the channels, since a swap can queue one deletion per channel. Up to 12
    // channels the floor of 192 applies; 16 channels give 10 * 16 + 64 = 224.
    m_exchange.ReserveNotifications(std::max(192, 10 * channels + 64));
    m_exchange.InitProperties(*this);
  }
  // Comes last, once the slots and sizes the worker depends on are in place.
  m_exchange.StartWorkerTask(&m_prepare, nullptr);
}

void CConvolver::OnReset()
{
  // Nothing has been heard since the reset, so the next swap takes effect at once instead of
  // fading from cleared convolvers. A position of 1 means that no crossfade is running.
  m_hasProcessed = false;
  m_crossfadePosition = 1.0f;
  for (std::vector<CConvolverPointer>& bank : m_banks)
    for (CConvolverPointer convolver : bank)
      if (convolver != nullptr)
        convolver->ClearState();
}

// Entries are set to null but the vector keeps its size, so the slots can be filled again and a
// second call does no harm.
void CConvolver::DeleteConvolvers(std::vector<CConvolverPointer>& convolvers)
{
  for (CConvolverPointer& convolver : convolvers)
  {
    delete convolver;
    convolver = nullptr;
  }
}

// The exchange carries deletions as a void pointer and a function. The cast restores the type the
// pointer had when it was posted, so the right destructor runs.
void CConvolver::DeleteConvolver(void* convolver)
{
  delete static_cast<CConvolverPointer>(convolver);
}

void CConvolver::DeleteFunction(void* function)
{
  delete static_cast<Math::IFunction*>(function);
}

// Frees a delivered curve but not the member constant, and leaves the slot pointing at the
// constant, so a repeated call has no effect.
void CConvolver::ReleaseCurve(const Math::IFunction*& slot, const Math::IFunction& constant)
{
  if (slot != &constant)
    delete slot;
  slot = &constant;
}

// The convolvers a swap would hand to the worker for deletion.
int CConvolver::CountConvolversToDelete() const
{
  // The idle bank holds the convolvers that the last crossfade faded out. They are the ones
  // overwritten by the next swap, not those playing now.
  const std::vector<CConvolverPointer>& bank = m_banks[m_bank ^ 1];
  return static_cast<int>(std::count_if(bank.begin(), bank.end(), [](CConvolverPointer c) { return c != nullptr; }));
}

// The new convolvers come in only between crossfades, only when the worker
// is not writing them at this moment, and only with room to hand the old
// ones to the worker (a worker that stopped taking its calls leaves them in
// use until it runs again).
void CConvolver::TrySwapConvolvers()
{
  // During a fade both banks are in use, so a newer set waits in the pending slots until the fade
  // has ended.
  if (m_crossfadePosition < 1.0f)
    return;
  // Checked before anything is moved: a deletion that found no room halfway through the swap would
  // leak its convolver.
  if (!m_exchange.HasRoomForNotifications(CountConvolversToDelete()))
    return;
  if (!m_exchange.GetOutputLock().TryLock())
    return;
  bool queued = false;
  if (m_workerGeneration != m_installedGeneration)
  {
    // A fade starts only when earlier output exists to fade from and the step is not 0; otherwise
    // the new set plays at full level from its first sample.
    m_crossfadePosition = m_hasProcessed && m_crossfadeStep != 0.0f ? 0.0f : 1.0f;
    m_installedGeneration = m_workerGeneration;
    // The bank played so far becomes the idle one and supplies the fading-out signal. For example,
    // with A in bank 0 and B arriving, B goes into bank 1 while A fades; when C arrives, A is
    // queued for deletion and C takes its place in bank 0.
    m_bank ^= 1;
    std::vector<CConvolverPointer>& bank = m_banks[m_bank];
    for (size_t channel = 0; channel < bank.size(); ++channel)
    {
      if (bank[channel] != nullptr)
      {
        (void)m_exchange.PostNotificationFromProcessing(bank[channel], &CConvolver::DeleteConvolver);
        queued = true;
      }
      // Ownership moves with the pointer. The pending slot is cleared next, so the worker will not
      // queue for deletion a convolver that is now playing.
      bank[channel] = channel < m_pending.size() ? m_pending[channel] : nullptr;
      if (channel < m_pending.size())
        m_pending[channel] = nullptr;
    }
  }
  m_exchange.GetOutputLock().Unlock();
  if (queued)
    m_exchange.WakeWorkerTask();
}

// Strided, silent and missing inputs all become one contiguous block.
void CConvolver::ReadInput(const FilterProcessRecord& record, int channel, int count)
{
  const IAudioStream* stream =
      record.inputs != nullptr && channel < record.inputs->GetCount() ? record.inputs->GetAt(channel) : nullptr;
  // A silent stream's data is not read; the null pointer makes the available count 0 and the whole
  // block is filled with zeros below.
  const float* samples = stream != nullptr && !stream->IsSilent() ? stream->GetReadData() : nullptr;
  const int available = samples != nullptr ? std::min(count, stream->GetSize()) : 0;
  const int stride = stream != nullptr ? stream->GetStride() : 1;
  for (int k = 0; k < available; ++k)
    m_input[static_cast<size_t>(k)] = samples[static_cast<ptrdiff_t>(k) * stride];
  // Pads a stream shorter than the block: with 100 samples available of 128, the last 28 become 0
  // instead of keeping the previous channel's input.
  std::fill(m_input.begin() + available, m_input.begin() + count, 0.0f);
}

void CConvolver::WriteOutput(const FilterProcessRecord& record, int channel, const float* samples, int count)
{
  if (record.outputs == nullptr || channel >= record.outputs->GetCount())
    return;
  IAudioStream& stream = *record.outputs->GetAt(channel);
  float* target = stream.GetWriteData();
  if (target == nullptr)
    return;
  const int stride = stream.GetStride();
  const int written = std::min(count, stream.GetSize());
  for (int k = 0; k < written; ++k)
    target[static_cast<ptrdiff_t>(k) * stride] = samples[k];
  // The flag is cleared even for silent input, because the tail of the response can still be
  // sounding.
  stream.SetSilent(false);
}

void CConvolver::ProcessChannel(int channel, const FilterProcessRecord& record)
{
  const int count = std::min(record.samplesCount, m_headBlock);
  ReadInput(record, channel, count);
  // Without a convolver the input is copied unchanged. A channel that has no response therefore
  // passes through dry, and a swap to or from that state can be crossfaded like any other.
  const auto convolve = [&](CConvolverPointer convolver, std::vector<float>& out) {
    if (convolver != nullptr)
      convolver->Process(m_input.data(), out.data(), static_cast<size_t>(count));
    else
      std::copy(m_input.begin(), m_input.begin() + count, out.begin());
  };
  const size_t index = static_cast<size_t>(channel);
  CConvolverPointer current = index < m_banks[m_bank].size() ? m_banks[m_bank][index] : nullptr;
  convolve(current, m_new);
  // Both banks process the same input while the fade runs, which costs up to twice the convolution
  // work for those blocks.
  if (m_crossfadePosition < 1.0f && m_crossfadeStep != 0.0f)
  {
    CConvolverPointer previous = index < m_banks[m_bank ^ 1].size() ? m_banks[m_bank ^ 1][index] : nullptr;
    convolve(previous, m_old);
    // A local copy, so that every channel fades from the same starting point; DoProcess moves the
    // shared position once, after all channels are done.
    float position = m_crossfadePosition;
    for (int k = 0; k < count; ++k)
    {
      const float p = std::min(std::max(position, 0.0f), 1.0f);
      // A linear blend from old to new: with old 0.8, new 0.4 and p 0.25 the result is 0.8 + (0.4
      // - 0.8) * 0.25 = 0.7.
      m_new[static_cast<size_t>(k)] =
          NormalOrZero(m_old[static_cast<size_t>(k)] + (m_new[static_cast<size_t>(k)] - m_old[static_cast<size_t>(k)]) * p);
      position += m_crossfadeStep;
    }
  }
  WriteOutput(record, channel, m_new.data(), count);
}

void CConvolver::DoProcess(const FilterProcessRecord& record)
{
  if (record.offline != m_offline)
    m_offline = record.offline;
  if (record.variations != nullptr)
  {
    // Both ends of the block's variation are applied in order, so the end values have the last
    // word on the crossfade step.
    ApplyProperties(record.variations->GetStartProperties());
    ApplyProperties(record.variations->GetEndProperties());
  }
  // Staged properties are offered before the swap is tried; neither step waits for the worker, and
  // what cannot be done now is tried again at the next block.
  OfferStagedProperties();
  TrySwapConvolvers();
  if (record.inputs == nullptr || record.outputs == nullptr)
  {
    ClearBlockOutputs(record);
    return;
  }
  // The larger of the two counts is used: an output without an input still gets a convolved block
  // of zeros, and an input without an output still feeds its convolver. The bank size limits both.
  const int channels = std::min(std::max(record.inputs->GetCount(), record.outputs->GetCount()),
                                static_cast<int>(m_banks[m_bank].size()));
  // Blocks longer than the prepared size go through in prepared pieces.
  FilterProcessRecord piece = record;
  for (int channel = 0; channel < channels; ++channel)
    ProcessChannel(channel, piece);
  // A step of 0 in the middle of a fade, after the crossfade time was set to 0, ends it at once.
  // Otherwise, with a step of 1/1440 and blocks of 512 samples, the position goes 0, 0.356, 0.711
  // and is then capped at 1.
  if (m_crossfadePosition < 1.0f)
    m_crossfadePosition = m_crossfadeStep == 0.0f
                              ? 1.0f
                              : std::min(1.0f, m_crossfadePosition + m_crossfadeStep * static_cast<float>(record.samplesCount));
  if (record.samplesCount > 0)
    m_hasProcessed = true;
}

bool CConvolver::UpdateOutputParams()
{
  // A busy lock reports no change and leaves the published values as they were, so the caller
  // simply sees the new ones at a later update.
  if (!m_exchange.GetOutputLock().TryLock())
    return false;
  // Samples become seconds: 96000 samples at 48000 Hz give 2.0. An unknown sample rate gives 0.
  const double length = m_sampleRate > 0.0 ? static_cast<double>(m_pendingLength) / m_sampleRate : 0.0;
  const double peak = m_pendingPeak;
  m_exchange.GetOutputLock().Unlock();
  const bool changed = length != m_privateValues.GetValue(kIRLength) || peak != m_privateValues.GetValue(kIRMaxValue);
  m_privateValues.SetValue(kIRLength, length);
  m_privateValues.SetValue(kIRMaxValue, peak);
  return changed;
}

// Runs on the audio thread too (the plug-in publishes its outputs after a
// block), so it waits for nothing: while the worker holds the exchange, or a
// replaced curve cannot be handed back to it for deletion, the new curves
// stay pending for the next update.
bool CConvolver::UpdateOutputData()
{
  bool replaced = false;
  if (!m_exchange.GetOutputLock().TryLock())
    return false;
  {
    Math::IFunction** pending[2] = {&m_pendingWaveform, &m_pendingSpectrum};
    const Math::IFunction* constants[2] = {&m_zeroCurve, &m_oneCurve};
    for (int curve = 0; curve < 2; ++curve)
    {
      if (*pending[curve] == nullptr)
        continue;
      const Math::IFunction* old = m_curves.GetPointers()[curve];
      // The constants are members and need no deletion. For any other curve the deletion must be
      // queued before the slot is overwritten, or its last pointer would be lost.
      if (old != constants[curve] &&
          !m_exchange.TryPostNotification(const_cast<Math::IFunction*>(old), &CConvolver::DeleteFunction))
        continue;
      m_curves.GetPointers()[curve] = *pending[curve];
      *pending[curve] = nullptr;
      m_curvesDirty.GetItem(curve).SetDirty();
      replaced = true;
    }
  }
  m_exchange.GetOutputLock().Unlock();
  if (replaced)
    m_exchange.WakeWorkerTask();
  return replaced;
}

// --- Worker -----------------------------------------------------------------

void CConvolver::BuildConvolvers(const IAudioData* ir, int64_t length, std::vector<CConvolverPointer>& built) const
{
  const int channels = static_cast<int>(built.size());
  const int irChannels = ir != nullptr ? ir->GetStreams().GetCount() : 0;
  // Channels beyond those of the response keep a null entry and pass through dry, unless the
  // response is mono: a stereo response on six channels leaves the last four unconvolved.
  for (int channel = 0; channel < channels && channel < irChannels; ++channel)
  {
    const IAudioStream& stream = *ir->GetStreams().GetAt(channel);
    const float* samples = stream.GetReadData();
    const int64_t count = samples != nullptr ? std::min<int64_t>(length, stream.GetSize()) : 0;
    // The stage layout and the convolver are sized by the effective length, not by the stream's
    // sample count.
    const int64_t effective = count > 0 ? EffectiveImpulseLength(samples, stream.GetStride(), count) : 0;
    CConvolverPointer convolver = new CBgFFTConvolver();
    convolver->Init(static_cast<size_t>(m_headBlock), ChooseConvolverStages(m_headBlock, effective), samples,
                    static_cast<size_t>(effective), static_cast<size_t>(stream.GetStride()));
    built[static_cast<size_t>(channel)] = convolver;
  }
  // The copies of a mono response's convolver run their long stages where
  // the original does: on the worker.
  if (irChannels == 1 && !built.empty() && built[0] != nullptr)
    for (int channel = 1; channel < channels; ++channel)
    {
      // Every channel needs a convolver of its own, because each one carries the history of its
      // own input and has its own stage tasks.
      CConvolverPointer copy = new CBgFFTConvolver();
      copy->CopyFrom(*built[0]);
      built[static_cast<size_t>(channel)] = copy;
    }
}

Math::IFunction* CConvolver::MakeWaveform(const IAudioData& ir, int64_t length) const
{
  auto* curve = new CAudioDataCurve();
  curve->SetData(new CAudioData(ir));
  // The curve stops at the length in use, which can be shorter than the data behind it.
  curve->SetSamplesLimit(length);
  return curve;
}

// The magnitude of the channels' average, 0 to 22 kHz; the constant 1
// without samples or without a sample rate (a table of no points).
Math::IFunction* CConvolver::MakeSpectrum(const IAudioData& ir, int64_t length) const
{
  const int channels = ir.GetStreams().GetCount();
  // Null tells PrepareImpulse to put a constant 1 in place of the spectrum.
  if (length <= 0 || channels == 0 || m_sampleRate <= 0.0)
    return nullptr;
  // The transform length is the smallest power of two, at least 2, that holds the response: 3000
  // samples give 4096, with zeros after the response.
  size_t n = 2;
  while (static_cast<int64_t>(n) < length)
    n *= 2;
  std::vector<double> data(n, 0.0);
  for (int channel = 0; channel < channels; ++channel)
  {
    const IAudioStream& stream = *ir.GetStreams().GetAt(channel);
    const float* samples = stream.GetReadData();
    const int64_t count = samples != nullptr ? std::min<int64_t>(length, stream.GetSize()) : 0;
    for (int64_t k = 0; k < count; ++k)
      data[static_cast<size_t>(k)] += samples[k * stream.GetStride()] / static_cast<double>(channels);
  }
  std::vector<int> work(static_cast<size_t>(std::sqrt(static_cast<double>(n) / 2.0)) + 3, 0);
  std::vector<double> table(n / 2 + 1, 0.0);
  RealFFT(static_cast<int>(n), 1, data.data(), work.data(), table.data());
  // One point per transform bin up to 22 kHz, plus the one at 0 Hz. Bins lie rate / n apart, so
  // 4096 samples at 48000 Hz give 1877 + 1 = 1878 points.
  const int points = static_cast<int>(std::lround(static_cast<double>(n) * 22000.0 / m_sampleRate)) + 1;
  auto* function = new Math::TLUTFunction<Math::TSplineTable<double>>();
  auto& lut = function->GetTable();
  lut.SetCount(points);
  lut.SetRange(0.0, 22000.0);
  double* values = lut.GetValues();
  for (int k = 0; k < points; ++k)
  {
    // Stays 0 for points above half the sample rate, which occur at rates below 44 kHz: at 32000
    // Hz the bins end at 16 kHz while the table runs on to 22 kHz.
    double magnitude = 0.0;
    // The transform is packed: element 0 holds the real value at 0 Hz, element 1 the one at half
    // the sample rate, and each later pair the real and imaginary parts of one bin.
    if (k == 0)
      magnitude = std::fabs(data[0]);
    else if (static_cast<size_t>(k) == n / 2)
      magnitude = std::fabs(data[1]);
    else if (static_cast<size_t>(k) < n / 2)
      magnitude = std::hypot(data[2 * static_cast<size_t>(k)], data[2 * static_cast<size_t>(k) + 1]);
    values[k] = magnitude;
  }
  lut.SetGuards();
  return function;
}

void CConvolver::PrepareImpulse()
{
  m_exchange.PullBlock(0);
  const CFilterProperties& properties = m_exchange.GetWorkerProperties();
  const bool changed =
      HasDirtyGroup(properties, kInputParamsGroup) || HasDirtyGroup(properties, kInputCustomPropertiesGroup);
  const auto& custom = properties.GetInputCustomProperties();
  const CustomPropertyItem* item = custom.GetCount() > 0 ? custom.GetValue(0) : nullptr;
  DataModel::Objects::IDynamicPropertyValue* value = item != nullptr ? item->Get() : nullptr;
  if (!changed || value == nullptr)
  {
    // The audio thread also wakes the worker just to free replaced objects, so queued deletions
    // must run even when there is no response to prepare.
    m_exchange.DispatchNotifications();
    return;
  }
  const auto* ir = static_cast<const IAudioData*>(
      static_cast<const Runtime::IDynamicObject*>(value)->GetInterface(IAudioData::GetInterfaceId()));
  // Entries start as null and stay so when the property holds no audio data. That set is still
  // delivered, and the channels then pass their input through.
  std::vector<CConvolverPointer> built(static_cast<size_t>(std::max(m_inputsInUse, m_outputsInUse)), nullptr);
  SEditedImpulse edited;
  const IAudioData* used = nullptr;
  if (ir != nullptr)
  {
    edited = EditImpulse(*ir, ReadImpulseSettings(properties.GetInputParamsValues()), m_sampleRate);
    // When the editing returns no data of its own, the original response is used over its full
    // sample count.
    used = edited.data != nullptr ? edited.data.get() : ir;
    if (edited.data == nullptr)
      edited.length = static_cast<int64_t>(ir->GetSamplesCount());
    BuildConvolvers(used, edited.length, built);
  }
  {
    // The convolvers were built before the lock was taken, so it is held only to exchange pointers
    // and the audio thread's try-lock seldom fails. A set still pending here was never installed
    // and is queued for deletion.
    Core::CScopedLock lock(&m_exchange.GetOutputLock());
    for (CConvolverPointer& pending : m_pending)
      if (pending != nullptr)
        m_exchange.PostNotification(pending, &CConvolver::DeleteConvolver);
    m_pending = built;
    // Raised even when the new set is all null, because the audio thread recognises a delivery by
    // this number and not by the pointers.
    ++m_workerGeneration;
  }
  // The curves are made after the convolvers have been handed over, so the new sound can start
  // before the spectrum is finished.
  Math::IFunction* waveform = used != nullptr ? MakeWaveform(*used, edited.length) : nullptr;
  Math::IFunction* spectrum = used != nullptr ? MakeSpectrum(*used, edited.length) : nullptr;
  if (waveform == nullptr)
    waveform = new Math::CConstantFunction(0.0);
  if (spectrum == nullptr)
    spectrum = new Math::CConstantFunction(1.0);
  {
    // Curves, length and peak change under one lock, so an update that gets the lock finds values
    // that belong to the same response.
    Core::CScopedLock lock(&m_exchange.GetOutputLock());
    if (m_pendingWaveform != nullptr)
      m_exchange.PostNotification(m_pendingWaveform, &CConvolver::DeleteFunction);
    if (m_pendingSpectrum != nullptr)
      m_exchange.PostNotification(m_pendingSpectrum, &CConvolver::DeleteFunction);
    m_pendingWaveform = waveform;
    m_pendingSpectrum = spectrum;
    m_pendingLength = used != nullptr ? edited.length : 0;
    m_pendingPeak = used != nullptr ? edited.peakValue : 0.0f;
  }
  m_exchange.DispatchNotifications();
}

} // namespace Korva::Audio::DSP::Filters
