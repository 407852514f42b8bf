/*
 * Opens PortMidi ports as sessions. Initialize must run first, because the direction checks rely
 * on the record it fetches. Each open then wraps the new stream in a session that nothing here
 * deletes, so the pointer passes to the caller.
 */
#include "Korva/Audio/IO/PortMidi/CMIDIDevice.h"

#include <cmath>

#include <porttime.h>

#include "Korva/Audio/IO/PortMidi/CMIDISession.h"
#include "Korva/Audio/IO/PortMidi/PortMidiEvents.h"

namespace Korva::Audio::MIDIIO {
namespace {
// PortMidi 217 does not start its own clock when a stream is opened
// without a time procedure; it then stamps every event 0. Start it once.
void EnsurePortTimeRuns()
{
  if (!Pt_Started())
    Pt_Start(1, nullptr, nullptr);
}
} // namespace

void CMIDIDevice::Initialize(PmDeviceID id)
{
  m_id = id;
  m_info = Pm_GetDeviceInfo(id);
  m_name = m_info != nullptr && m_info->name != nullptr ? MakeValidUTF8(m_info->name) : std::string();
}

IMIDIInputSession* CMIDIDevice::OpenInput(int bufferSize, System::ITimeProvider* clock)
{
  if (!IsInput())
    return nullptr;
  if (clock == nullptr)
    EnsurePortTimeRuns();
  PortMidiStream* stream = nullptr;
  // The clock travels as an untyped pointer that ClockTimeInMilliseconds casts back, so it must
  // outlive the stream.
  if (Pm_OpenInput(&stream, m_id, nullptr, bufferSize, clock != nullptr ? &CMIDISession::ClockTimeInMilliseconds : nullptr,
                   clock) != pmNoError)
    return nullptr;
  return new CMIDISession(stream, bufferSize, clock);
}

IMIDIOutputSession* CMIDIDevice::OpenOutput(int bufferSize, System::ITimeProvider* clock, double latencyMs)
{
  if (!IsOutput())
    return nullptr;
  if (clock == nullptr)
    EnsurePortTimeRuns();
  PortMidiStream* stream = nullptr;
  // The latency goes over in whole milliseconds: 2.5 becomes 3, but 0.4 becomes 0, and at a
  // latency of 0 PortMidi ignores timestamps and sends at once.
  if (Pm_OpenOutput(&stream, m_id, nullptr, bufferSize,
                    clock != nullptr ? &CMIDISession::ClockTimeInMilliseconds : nullptr, clock,
                    static_cast<int32_t>(std::lround(latencyMs))) != pmNoError)
    return nullptr;
  return new CMIDISession(stream, bufferSize, clock);
}
} // namespace Korva::Audio::MIDIIO
