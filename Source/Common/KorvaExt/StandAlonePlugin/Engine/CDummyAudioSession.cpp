/*
 * Runs an audio callback without a device: a timer on a loop thread calls Execute once per block
 * period, which fills the inputs, has the callback process them and, with a test signal on, tracks
 * the output peak. Sample rate and buffer size must be set before Start, which resets clock, phase
 * and measurements before the thread runs. Values that other threads may read are atomics.
 */
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"

namespace KorvaExt::StandAlonePlugin {
namespace {
// The loop thread's priority: the highest with the real-time policy.
constexpr float kLoopPriority = 1.0f;
} // namespace

CDummyAudioSession::CDummyAudioSession(int inputsCount, int outputsCount)
{
  // Negative counts become 0. The streams get their length later, in SetBufferSize.
  m_inputs.SetSize(std::max(0, inputsCount));
  m_outputs.SetSize(std::max(0, outputsCount));
  Korva::Audio::DSP::SetStreamsSilent(m_inputs);
}

CDummyAudioSession::~CDummyAudioSession()
{
  // The loop's timer holds a pointer to this object, so it must be gone before the members are.
  Stop();
}

uint64_t CDummyAudioSession::NowNanoseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

double CDummyAudioSession::GetTime() const
{
  // Once stopped, start and stop hold the same instant, so the time reads 0.
  const uint64_t end = m_clockRunning.load(std::memory_order_acquire) ? NowNanoseconds() : m_stopNs.load();
  return static_cast<double>(end - m_startNs.load()) * 1e-9;
}

double CDummyAudioSession::GetBlockDuration() const
{
  return m_sampleRate != 0.0 ? m_bufferSize / m_sampleRate : 0.0;
}

// In milliseconds, for the timer: 480 frames at 48000 Hz give 10, where GetBlockDuration gives
// 0.01 seconds.
double CDummyAudioSession::GetPeriodMs() const
{
  return m_sampleRate != 0.0 ? m_bufferSize * 1000.0 / m_sampleRate : 0.0;
}

void CDummyAudioSession::SetBufferSize(int bufferSize)
{
  m_bufferSize = std::max(0, bufferSize);
  for (int stream = 0; stream < m_inputs.GetCount(); ++stream)
    m_inputs.GetItem(stream).SetSize(m_bufferSize);
  for (int stream = 0; stream < m_outputs.GetCount(); ++stream)
    m_outputs.GetItem(stream).SetSize(m_bufferSize);
}

bool CDummyAudioSession::Start()
{
  if (IsRunning())
    return true;
  // Nothing could pace the blocks: a session that runs no block must not
  // report a start.
  if (m_sampleRate <= 0.0 || m_bufferSize <= 0)
    return false;
  const uint64_t now = NowNanoseconds();
  m_startNs.store(now);
  m_stopNs.store(now);
  // The clock runs before the loop starts because Execute reads it from its first block; a failed
  // start turns it off again.
  m_clockRunning.store(true, std::memory_order_release);
  m_phase = 0.0;
  m_outputPeak.store(0.0);
  m_firstBlockNs.store(0);
  if (!m_loop.Start(kLoopPriority))
  {
    m_clockRunning.store(false);
    return false;
  }
  m_loop.AddTimer(GetPeriodMs(), this);
  return true;
}

bool CDummyAudioSession::Stop()
{
  if (!IsRunning())
    return true;
  // The loop stops first, so that no block is running while the timer and the clock are taken
  // down.
  m_loop.Stop();
  m_loop.RemoveTimer(this, false);
  const uint64_t now = NowNanoseconds();
  m_clockRunning.store(false, std::memory_order_release);
  m_stopNs.store(now);
  m_startNs.store(now);
  return true;
}

void CDummyAudioSession::Execute()
{
  if (m_callback == nullptr || m_sampleRate == 0.0)
    return;
  const double now = GetTime();
  const double span = GetBlockDuration();
  // One block back, now and one block ahead: at 1.0 s with blocks of 0.01 s, these are 0.99, 1.0
  // and 1.01.
  const Korva::Audio::IO::AudioIOTimeInfo time{now - span, now, now + span};
  FillInputs();
  m_callback->Process(m_inputs, m_outputs, m_bufferSize, &time);
  if (m_testSignalHz > 0.0)
    MeasureOutputs();
  // Zero means no block since Start. The stamp uses the boot clock, which also counts suspended
  // time, so it can't be compared with m_startNs.
  if (m_firstBlockNs.load(std::memory_order_relaxed) == 0)
  {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    m_firstBlockNs.store(uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec), std::memory_order_relaxed);
  }
}

void CDummyAudioSession::FillInputs()
{
  if (m_testSignalHz <= 0.0 || m_inputs.GetCount() == 0)
  {
    Korva::Audio::DSP::SetStreamsSilent(m_inputs);
    return;
  }
  constexpr double kAmplitude = 0.25;
  const double step = 2.0 * M_PI * m_testSignalHz / m_sampleRate;
  float* first = m_inputs.GetItem(0).GetWriteData();
  for (int frame = 0; frame < m_bufferSize; ++frame)
  {
    first[frame] = static_cast<float>(kAmplitude * std::sin(m_phase));
    // The phase carries over to the next block, so the sine has no jump at block borders; wrapping
    // at 2 pi keeps it small and precise.
    m_phase = std::fmod(m_phase + step, 2.0 * M_PI);
  }
  for (int stream = 1; stream < m_inputs.GetCount(); ++stream)
    std::memcpy(m_inputs.GetItem(stream).GetWriteData(), first, sizeof(float) * static_cast<size_t>(m_bufferSize));
}

void CDummyAudioSession::MeasureOutputs()
{
  // Continues from the stored peak, so the result is the largest absolute sample since Start, not
  // that of the last block.
  double peak = m_outputPeak.load(std::memory_order_relaxed);
  for (int stream = 0; stream < m_outputs.GetCount(); ++stream)
  {
    const float* samples = m_outputs.GetItem(stream).GetReadData();
    for (int frame = 0; frame < m_bufferSize; ++frame)
      peak = std::max(peak, static_cast<double>(std::fabs(samples[frame])));
  }
  m_outputPeak.store(peak, std::memory_order_relaxed);
}
} // namespace KorvaExt::StandAlonePlugin
