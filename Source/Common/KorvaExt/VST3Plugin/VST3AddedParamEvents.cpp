/*
 * Turns normalized parameter values, 0 to 1, into short MIDI events stamped with their sample
 * offset in the block. Start resets the caller's event and sets what the kinds share, so it has to
 * run before the data setters.
 */
#include "KorvaExt/VST3Plugin/VST3AddedParamEvents.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "KorvaExt/VST3Plugin/VST3ParamLayout.h"

#include <algorithm>
#include <cmath>

namespace KorvaExt::VST3Plugin {
using namespace Korva::Audio::MIDI;

namespace {
double Clamp01(double value)
{
  // std::clamp would pass NaN through, and converting NaN to int is undefined.
  return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

int To7Bits(double normalized)
{
  // Adding 0.5 rounds to nearest: 0.5 gives 64.0, so 64.
  return std::clamp(static_cast<int>(Clamp01(normalized) * 127.0 + 0.5), 0, 127);
}

void Start(CMIDIEvent& event, int kind, int channel, int sampleOffset)
{
  event = CMIDIEvent();
  event.SetSize(3);
  event.SetTime(sampleOffset);
  SetMessageType(event, kind);
  // Callers count channels from 0, SetChannel from 1.
  SetChannel(event, channel + 1);
}
} // namespace

void MakeControllerEvent(int channel, int controller, double normalized, int sampleOffset, CMIDIEvent& event)
{
  if (controller == CVST3ParamLayout::kPitchBend)
  {
    Start(event, kPitchBend, channel, sampleOffset);
    // 0 to 16383 around 8192: the top of the range is +8191.
    const int position = std::min(16383, static_cast<int>(Clamp01(normalized) * 16383.0 + 0.5));
    // 0.5 becomes position 8192, so bend 0; 0.0 gives -8192.
    SetPitchBend(event, position - 8192);
  }
  else if (controller == CVST3ParamLayout::kAfterTouch)
  {
    Start(event, kChannelPressure, channel, sampleOffset);
    // This message has one data byte, so Start's three bytes shrink to two.
    event.SetSize(2);
    SetChannelPressure(event, To7Bits(normalized));
  }
  else
  {
    Start(event, kControlChange, channel, sampleOffset);
    SetControllerNumber(event, controller);
    SetControllerValue(event, To7Bits(normalized));
  }
}

void MakeProgramChangeEvent(int channel, double normalized, int sampleOffset, CMIDIEvent& event)
{
  Start(event, kProgramChange, channel, sampleOffset);
  event.SetSize(2);
  SetProgramNumber(event, ProgramNumberOf(normalized));
}

int ProgramNumberOf(double normalized)
{
  // Shared with MakeProgramChangeEvent, so both round alike: 1.0 is program 127.
  return To7Bits(normalized);
}
} // namespace KorvaExt::VST3Plugin
