#pragma once

#include <cstdint>

namespace KorvaExt::VST3Plugin {
// The parameter ids the VST3 plug-in shows: the N input parameters (the
// bypass first), the M output parameters, "Factory Preset", one program
// change parameter per MIDI channel, and 130 MIDI controller parameters per
// channel (controllers 0-127, channel pressure 128, pitch bend 129) that a
// host maps its MIDI input onto.
class CVST3ParamLayout
{
public:
  static constexpr int kChannels = 16;
  static constexpr int kControllersPerChannel = 130;
  static constexpr int kAfterTouch = 128;
  static constexpr int kPitchBend = 129;
  static constexpr int kAddedCount = 1 + kChannels + kChannels * kControllersPerChannel;
  static constexpr double kProgramScale = 127.0;

  CVST3ParamLayout(int inputs, int outputs) : m_inputs(inputs), m_outputs(outputs) {}

  int GetInputCount() const { return m_inputs; }
  int GetOutputCount() const { return m_outputs; }
  int GetCount() const { return m_inputs + m_outputs + kAddedCount; }
  int GetFactoryPresetId() const { return m_inputs + m_outputs; }
  int GetFirstProgramChangeId() const { return m_inputs + m_outputs + 1; }
  int GetFirstControllerId() const { return m_inputs + m_outputs + 1 + kChannels; }

  bool IsInput(int64_t id) const { return id >= 0 && id < m_inputs; }
  bool IsOutput(int64_t id) const { return id >= m_inputs && id < m_inputs + m_outputs; }
  bool IsKnown(int64_t id) const { return id >= 0 && id < GetCount(); }
  // The channel (0-15) of a program change parameter, or -1.
  int GetProgramChangeChannel(int64_t id) const;
  // The channel (0-15) and controller (0-129) of a MIDI controller
  // parameter; false for other ids.
  bool GetController(int64_t id, int& channel, int& controller) const;
  int GetControllerId(int channel, int controller) const
  {
    return GetFirstControllerId() + channel * kControllersPerChannel + controller;
  }

  // "Factory Preset" and the program change parameters count programs
  // 0-127 in plain values; the two directions are inverses for every one of
  // them. The MIDI controller parameters are plain as normalized.
  double AddedToPlain(int64_t id, double normalized) const;
  double AddedToNormalized(int64_t id, double plain) const;

private:
  bool IsProgramScaled(int64_t id) const
  {
    return id >= GetFactoryPresetId() && id < GetFirstControllerId();
  }

  int m_inputs;
  int m_outputs;
};
} // namespace KorvaExt::VST3Plugin
