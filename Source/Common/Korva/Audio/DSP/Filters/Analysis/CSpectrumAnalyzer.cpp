/*
 * Turns incoming audio into an instant and a maximum spectrum curve for each channel, or for the
 * average of all channels. The processing calls only hand samples, parameter changes and resets to
 * m_exchange and wake its worker. RunWorkerStep pulls a block, feeds the analysers under
 * m_analysisLock and leaves finished curves in m_pending. UpdateOutputData then moves them into
 * the published slots under the exchange's output lock. Where both locks are needed,
 * m_analysisLock is taken first. The worker must be stopped before analysers or pending slots are
 * resized.
 */
#include "Korva/Audio/DSP/Filters/Analysis/CSpectrumAnalyzer.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Math/Proxies/CFunctionMTRefCountProxy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace Korva::Audio::DSP::Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

// Handed to the analysers as their floor in dB; UpdateAnalysis reads it back through GetFloor to
// work out the tail.
constexpr double kFloor = -200.0;
constexpr double kTopFrequency = 22000.0;
constexpr int kNotifications = 128;

const CBaseCoreDSPFilter::CParamInfos& GetInputInfos()
{
  // Built once and shared by every instance; the table is never deleted. The order of the entries
  // matters, because UpdateAnalysis picks values by index.
  static const CBaseCoreDSPFilter::CParamInfos* const infos = [] {
    auto* precision = new CParamInfo(kInteger, "Precision", "", "Precision of the audio to frequencies transform.", nullptr,
                               1.0, 10.0, 7.0);
    auto* speed = new CParamInfo(kReal, "Speed", "%", "", nullptr, 0.0, 200.0, 100.0);
    auto* attack = new CParamInfo(kReal, "Attack", "ms", "", nullptr, 0.0, 5000.0, 0.0);
    auto* release = new CParamInfo(kReal, "Release", "ms", "", nullptr, 0.0, 5000.0, 300.0);
    auto* peakReset = new CParamInfo(kReal, "Peak Reset", "dB/s", "", nullptr, 0.0, 60.0, 0.0);
    auto* absolute = new CParamInfo(kReal, "Abs Threshold", "dB", "", nullptr, -120.0, 0.0, -120.0);
    auto* relative = new CParamInfo(kReal, "Rel Threshold", "%", "", nullptr, 0.0, 100.0, 0.0);
    return NewParamTable({precision, speed, attack, release, peakReset, absolute, relative});
  }();
  return *infos;
}

double DrawStartPhase()
{
  std::random_device source;
  std::mt19937 generator(source());
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// A single channel has nothing to sum, so it takes the per-channel path even when the setting is
// on.
bool SumsChannels(const CSpectrumAnalyzerSettings& settings)
{
  return settings.sumChannels && settings.channelsCount > 1;
}

} // namespace

int CSpectrumAnalyzer::ComputeFFTSize(int precision, double sampleRate)
{
  // The size asked for doubles with each precision step and is scaled so that a transform spans
  // about the same time at any sample rate. Precision 7 gives 2048 at 44100 Hz and 2229 at 48000
  // Hz.
  const int d = static_cast<int>(std::pow(2.0, precision + 4) * sampleRate / 44100.0 + 0.5);
  int e = 2;
  while (e < d)
    e *= 2;
  // e is now the first power of two not below d, and three quarters of it decides between e and
  // its half. For d = 2229, e is 4096 and the limit 3072, so the result is 2048; d = 3100 would
  // give 4096.
  return d > (3 * e) / 4 ? e : e / 2;
}

CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzerSettings& settings)
    : m_settings(settings), m_processInfo(CProcessInfo::InputOnly{}, std::max(settings.channelsCount, 1))
{
  m_settings.channelsCount = std::max(settings.channelsCount, 1);
  // A negative setting asks for a random phase. The drawn value is kept in m_startPhase, so clones
  // start with the same one.
  m_startPhase = settings.startPhase < 0.0 ? DrawStartPhase() : std::min(settings.startPhase, 1.0);
  const int analysers = SumsChannels(m_settings) ? 1 : m_settings.channelsCount;
  m_analysers.assign(static_cast<size_t>(analysers), Algorithm::CFFTAnalyzer(kFloor, m_startPhase));
  InstallInfos();
  InitCurveSlots();
}

CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzer& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_settings(source.m_settings), m_processInfo(source.m_processInfo),
      m_startPhase(source.m_startPhase), m_scale(source.m_scale), m_tail(source.m_tail.load())
{
  {
    // The source's worker may be analysing: copy between two of its steps.
    Core::CScopedLock lock(&source.m_analysisLock);
    // Only the analysers' state is taken over. Pending and published curves stay with the source,
    // which owns them, and the clone starts with every slot on its own floor curve.
    m_analysers = source.m_analysers;
  }
  InstallInfos();
  InitCurveSlots();
}

CSpectrumAnalyzer::~CSpectrumAnalyzer()
{
  // The worker has to stop first, since it could still add to m_pending. Dispatching then runs the
  // deletions already queued, and the loops free the curves that were never queued.
  m_exchange.StopWorkerTask();
  m_exchange.DispatchNotifications();
  ReleasePending();
  for (int slot = 0; slot < m_curves.GetPointers().GetCount(); ++slot)
    ReleaseSlot(slot);
}

void CSpectrumAnalyzer::InstallInfos()
{
  SetInputParamsInfo(GetInputInfos());
  const CSpectrumAnalyzerSettings& s = m_settings;
  const CParamInfo instantX(kReal, "Frequency", "Hz", "", nullptr, s.minimumFrequency, s.maximumFrequency,
                            s.minimumFrequency);
  const CParamInfo maxX(kReal, "Frequency", "Hz", "", nullptr, 10.0, 22000.0, 10.0);
  const CParamInfo gain(kReal, "Gain", "dB", "", nullptr, s.minimumGain, 0.0, s.minimumGain);
  const int signals = SumsChannels(s) ? 1 : s.channelsCount;
  // Curves come in pairs: index 2 * signal is the instant spectrum and the next one the maximum.
  // PublishPending and the slots use the same layout.
  m_outputCurves.SetSize(2 * signals);
  for (int signal = 0; signal < signals; ++signal)
  {
    char instant[40] = "Instant Spectrum";
    char maximum[40] = "Max Spectrum";
    if (signals > 1)
    {
      std::snprintf(instant, sizeof(instant), "Instant Spectrum(%d)", signal + 1);
      std::snprintf(maximum, sizeof(maximum), "Max Spectrum(%d)", signal + 1);
    }
    m_outputCurves.GetItem(2 * signal) = CCurveInfo(instant, "", instantX, gain);
    m_outputCurves.GetItem(2 * signal + 1) = CCurveInfo(maximum, "", maxX, gain);
  }
}

void CSpectrumAnalyzer::InitCurveSlots()
{
  // Slots are counted by configured channels, even when summing. Two summed channels therefore
  // have four slots, of which the last two stay on the floor curve.
  const int slots = 2 * m_settings.channelsCount;
  m_curves.GetPointers().SetSize(slots);
  m_curvesDirty.SetSize(slots);
  for (int slot = 0; slot < slots; ++slot)
    m_curves.GetPointers()[slot] = &m_floorCurve;
}

const IConstFilterProductInfo& CSpectrumAnalyzer::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Spectrum Analyzer", "1.0", kCopyright, "Spectrum Analyzer");
  return info;
}

int CSpectrumAnalyzer::GetFFTSize() const
{
  // The worker holds this lock for a whole analysis step, so the call can wait that long.
  Core::CScopedLock lock(&m_analysisLock);
  return m_analysers.empty() ? 0 : m_analysers.front().GetFFTSize();
}

int CSpectrumAnalyzer::GetFramesCount() const
{
  Core::CScopedLock lock(&m_analysisLock);
  return m_analysers.empty() ? 0 : m_analysers.front().GetFramesCount();
}

void CSpectrumAnalyzer::SetProperties(const IConstFilterProperties& properties)
{
  if (m_exchange.UpdateProperties(properties))
    m_exchange.WakeWorkerTask();
}

void CSpectrumAnalyzer::OnSkipSamples(int count)
{
  if (count > 0 && m_exchange.MarkSkipped(count))
    m_exchange.WakeWorkerTask();
}

void CSpectrumAnalyzer::OnReset()
{
  if (m_exchange.SetPending())
    m_exchange.WakeWorkerTask();
}

void CSpectrumAnalyzer::OnInitializeProcessing(const FilterInitRecord& record, bool)
{
  // The analysers, the exchange and m_pending are all rebuilt below, so the worker must not run
  // until the last line starts it again.
  m_exchange.StopWorkerTask();
  const int inputs = std::min(m_inputsInUse, m_settings.channelsCount);
  {
    Core::CScopedLock lock(&m_analysisLock);
    if (SumsChannels(m_settings))
      m_scale = inputs > 0 ? 1.0 / inputs : 1.0;
    else
      m_analysers.resize(static_cast<size_t>(inputs), Algorithm::CFFTAnalyzer());
    // Initialised without its defaults, or cloned before the source's worker
    // took them, the analysis would wait for a property set that may never
    // come: it starts from the defaults instead.
    if (!m_analysers.empty() && m_analysers.front().GetFFTSize() == 0)
    {
      CFilterProperties defaults;
      defaults.InitFromFilter(*this);
      UpdateAnalysis(defaults.GetInputParamsValues());
    }
  }
  m_exchange.Prepare(inputs, std::max(record.maxBlockSize, 1), 2);
  m_exchange.ReserveNotifications(kNotifications);
  m_exchange.InitProperties(*this);
  m_exchange.DispatchNotifications();
  {
    Core::CScopedLock lock(&m_exchange.GetOutputLock());
    ReleasePending();
    // One empty slot per curve of the analysers now in use. With fewer inputs than before this is
    // shorter than m_curves, and UpdateOutputData returns the surplus slots to the floor curve.
    m_pending.assign(2 * m_analysers.size(), nullptr);
  }
  m_exchange.StartWorkerTask(&m_workerStep, nullptr);
}

void CSpectrumAnalyzer::DoProcess(const FilterProcessRecord& record)
{
  const int analysers = static_cast<int>(CountPendingSlots() / 2);
  if (record.inputs != nullptr && !SumsChannels(m_settings) && record.inputs->GetCount() < analysers)
    return;
  bool wake = false;
  if (record.variations != nullptr)
  {
    wake = m_exchange.UpdateProperties(record.variations->GetStartProperties());
    // The call stands before the "||" so that it runs even if wake is already true; swapped, the
    // end properties would be lost. The same holds for the calls below.
    wake = m_exchange.UpdateProperties(record.variations->GetEndProperties()) || wake;
  }
  // With no display connected the samples are not handed over; the exchange gets the same pending
  // request as in OnReset.
  if (m_settings.displayOnly && record.hostValue == 0)
    wake = m_exchange.SetPending() || wake;
  else
    wake = m_exchange.PushBlock(record) || wake;
  if (wake)
    m_exchange.WakeWorkerTask();
}

void CSpectrumAnalyzer::UpdateAnalysis(const Containers::IConstValueVector<double>& values)
{
  const double sr = m_sampleRate;
  // Without a sample rate the lengths below have no meaning, so the analysers keep their present
  // configuration.
  if (sr == 0.0 || values.GetCount() < kInputsCount)
    return;
  const int precision = static_cast<int>(values.GetValue(kPrecision));
  const int n = ComputeFFTSize(precision, sr);
  Algorithm::CFFTAnalyzer::SConfiguration c;
  c.fftSize = n;
  c.sampleRate = sr;
  c.attackLength = static_cast<int>(values.GetValue(kAttack) * 0.001 * sr);
  c.releaseLength = static_cast<int>(values.GetValue(kRelease) * 0.001 * sr);
  // The frame count grows with transform size and speed, and is at least 1. Precision 10 at speed
  // 100 and 44100 Hz gives 16384 * 10.5 / 44100 = 3.9, rounded to 4; precision 7 gives 0.49,
  // raised to 1.
  c.framesCount =
      static_cast<int>(std::max(1.0, n * (1.0 + 0.095 * values.GetValue(kSpeed)) / sr) + 0.5);
  c.topFrequency = kTopFrequency;
  // From dB per second to dB per sample.
  const double peakFall = values.GetValue(kPeakReset) / sr;
  const double relative = values.GetValue(kRelThreshold) * 0.01;
  // The factor 2 turns the dB value into a squared amplitude: -120 dB becomes 1e-12.
  const double absolute = std::pow(10.0, 2.0 * values.GetValue(kAbsThreshold) / 20.0);
  for (Algorithm::CFFTAnalyzer& analyser : m_analysers)
  {
    analyser.Configure(c);
    analyser.SetAbsoluteThreshold(absolute);
    analyser.SetRelativeThreshold(relative);
    analyser.SetPeakFall(peakFall);
  }
  if (m_analysers.empty())
    return;
  const Algorithm::CFFTAnalyzer& first = m_analysers.front();
  const double u = std::fabs(first.GetFloor());
  // Samples a peak needs to fall through the whole range: 200 dB at 20 dB/s and 44100 Hz take
  // 441000. A fall of nearly zero would divide by almost nothing, so it adds no tail.
  const int v = first.GetPeakFall() > 0.00001 ? static_cast<int>(u / first.GetPeakFall()) : 0;
  const int w = static_cast<int>(first.GetReleaseLength() * u * 0.05);
  // The longer of the two decays plus two transforms. With a 300 ms release, no peak fall, a 200
  // dB range and n = 2048 at 44100 Hz, this is about 132300 + 4096 samples.
  m_tail.store(std::max(v, w) + 2 * n, std::memory_order_relaxed);
}

void CSpectrumAnalyzer::AnalyseWorkerBlock()
{
  const CBackgroundProcessBuffer::Block& block = m_exchange.GetWorkerBlock();
  const int count = block.samplesCount;
  const int channels = block.channels.GetCount();
  if (count <= 0 || m_analysers.empty())
    return;
  if (SumsChannels(m_settings))
  {
    for (int k = 0; k < count; ++k)
    {
      double sum = 0.0;
      for (int channel = 0; channel < channels; ++channel)
      {
        const CDynamicAudioStream& stream = block.channels.GetItem(channel);
        // A stream shorter than the block adds nothing past its end, while m_scale still divides
        // by the number of inputs.
        if (k < stream.GetSize())
          sum += stream.GetReadData()[k * stream.GetStride()];
      }
      m_analysers.front().PushSample(sum * m_scale);
    }
    return;
  }
  const int analysed = std::min(static_cast<int>(m_analysers.size()), channels);
  for (int channel = 0; channel < analysed; ++channel)
  {
    const CDynamicAudioStream& stream = block.channels.GetItem(channel);
    m_analysers[static_cast<size_t>(channel)].Push(stream.GetReadData(), stream.GetStride(),
                                                    std::min(count, stream.GetSize()));
  }
}

void CSpectrumAnalyzer::RunWorkerStep()
{
  m_exchange.PullBlock(0);
  {
    Core::CScopedLock lock(&m_analysisLock);
    // Reset and new parameters come before the block's samples, so these are analysed from the
    // cleared state with the current settings.
    if (m_exchange.IsPropertiesReset())
      for (Algorithm::CFFTAnalyzer& analyser : m_analysers)
        analyser.Reset();
    const CFilterProperties& properties = m_exchange.GetWorkerProperties();
    if (HasDirtyGroup(properties, kInputParamsGroup))
      UpdateAnalysis(properties.GetInputParamsValues());
    AnalyseWorkerBlock();
    for (int analyser = 0; analyser < static_cast<int>(m_analysers.size()); ++analyser)
      if (m_analysers[static_cast<size_t>(analyser)].BuildTables())
        PublishPending(analyser);
  }
  // Runs the queued curve deletions here on the worker, after m_analysisLock is released.
  m_exchange.DispatchNotifications();
}

void CSpectrumAnalyzer::PublishPending(int analyser)
{
  using CLUT = Math::TLUTFunction<Algorithm::CFFTAnalyzer::CTable>;
  const Algorithm::CFFTAnalyzer& source = m_analysers[static_cast<size_t>(analyser)];
  Math::IFunction* made[2] = {nullptr, nullptr};
  const Algorithm::CFFTAnalyzer::CTable* tables[2] = {&source.GetInstantTable(), &source.GetMaxTable()};
  for (int which = 0; which < 2; ++which)
  {
    // The copies are allocated before the output lock is taken. UpdateOutputData only tries that
    // lock, so each moment it is held here can cost it an update.
    auto* table = new CLUT();
    table->GetTable() = *tables[which];
    made[which] = new Math::CFunctionMTRefCountProxy(table);
  }
  Core::CScopedLock lock(&m_exchange.GetOutputLock());
  for (int which = 0; which < 2; ++which)
  {
    const size_t slot = static_cast<size_t>(2 * analyser + which);
    if (slot >= m_pending.size())
    {
      // No slot exists for this curve, so it goes straight to the deletion queue instead of
      // leaking.
      m_exchange.PostNotification(made[which], &CSpectrumAnalyzer::DeleteFunction);
      continue;
    }
    // The previous curve was never picked up. It is still owned by m_pending, so it must be queued
    // for deletion before being overwritten.
    if (m_pending[slot] != nullptr)
      m_exchange.PostNotification(m_pending[slot], &CSpectrumAnalyzer::DeleteFunction);
    m_pending[slot] = made[which];
  }
  m_newCurves = true;
}

void CSpectrumAnalyzer::DeleteFunction(void* function)
{
  // The pointer must have been posted as a Math::IFunction*, because the cast from void* cannot
  // adjust any other type.
  delete static_cast<Math::IFunction*>(function);
}

void CSpectrumAnalyzer::ReleasePending()
{
  // The slots are kept and set to null, so a second call deletes nothing twice. The caller must
  // keep the worker out, by having stopped it.
  for (Math::IFunction*& function : m_pending)
  {
    delete function;
    function = nullptr;
  }
}

void CSpectrumAnalyzer::ReleaseSlot(int slot)
{
  const Math::IFunction*& published = m_curves.GetPointers()[slot];
  // The floor curve is a member shared by all empty slots and must never be deleted.
  if (published != &m_floorCurve)
    delete published;
  published = &m_floorCurve;
}

// Runs on the audio thread too (the plug-in publishes its outputs after a
// block), so it waits for nothing: while the worker holds the exchange, or a
// replaced curve cannot be handed back to it for deletion, the new curves
// stay pending for the next update.
bool CSpectrumAnalyzer::UpdateOutputData()
{
  if (!m_exchange.GetOutputLock().TryLock())
    return false;
  const bool hadNew = m_newCurves;
  const int slots = m_curves.GetPointers().GetCount();
  if (m_newCurves)
  {
    bool left = false;
    for (int slot = 0; slot < static_cast<int>(m_pending.size()) && slot < slots; ++slot)
    {
      if (m_pending[static_cast<size_t>(slot)] == nullptr)
        continue;
      const Math::IFunction* replaced = m_curves.GetPointers()[slot];
      // The old curve is queued before the slot is overwritten: if the queue refuses it, it stays
      // published and the new one stays pending, so neither is lost.
      if (replaced != &m_floorCurve &&
          !m_exchange.TryPostNotification(const_cast<Math::IFunction*>(replaced), &CSpectrumAnalyzer::DeleteFunction))
      {
        left = true;
        continue;
      }
      m_curves.GetPointers()[slot] = m_pending[static_cast<size_t>(slot)];
      m_pending[static_cast<size_t>(slot)] = nullptr;
      m_curvesDirty.GetItem(slot).SetDirty();
    }
    // Stays set while a curve was left behind, so the next call tries again even if the worker
    // adds nothing.
    m_newCurves = left;
  }
  // Slots past m_pending belong to channels no longer analysed. Four configured channels with two
  // in use leave slots 4 to 7 to go back to the floor curve; a refused one is retried on the next
  // call. When summing, those slots never held a curve.
  if (!SumsChannels(m_settings))
    for (int slot = static_cast<int>(m_pending.size()); slot < slots; ++slot)
      if (m_curves.GetPointers()[slot] != &m_floorCurve &&
          m_exchange.TryPostNotification(const_cast<Math::IFunction*>(m_curves.GetPointers()[slot]),
                                         &CSpectrumAnalyzer::DeleteFunction))
      {
        m_curves.GetPointers()[slot] = &m_floorCurve;
        m_curvesDirty.GetItem(slot).SetDirty();
      }
  m_exchange.GetOutputLock().Unlock();
  return hadNew;
}

} // namespace Korva::Audio::DSP::Filters
