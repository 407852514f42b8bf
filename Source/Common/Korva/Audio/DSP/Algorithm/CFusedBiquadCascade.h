#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"

#include <vector>

namespace Korva::Audio::DSP::Algorithm {

// Biquad sections in series run as one pass over the block: every sample
// goes through all sections before the next sample, four channels at a time
// in one vector, in double precision, floats only in and out. The histories
// stay with their owners (the stages that designed the sections): Process
// reads them at the start of the block and writes them back at its end.
//
// Each section adds the terms of its older history first, then its last
// output, then its input, so that its recursion and the section before it
// each wait for one multiply-add.
// Recursive state is flushed once per block (below 2^-1021 becomes 0);
// within the block the caller's denormals guard keeps products off the
// slow path. The output takes the effects' usual flush: a float that is not
// normal is written as 0.
//
// Reserve allocates; Clear, the Add calls and Process then allocate nothing
// while they stay within the reserved counts. One thread at a time.
class CFusedBiquadCascade
{
public:
  static constexpr int kLanes = 4;

  CFusedBiquadCascade() = default;
  // A copy has the source's capacity and no sections: the histories it
  // would point at are the source's stages'.
  CFusedBiquadCascade(const CFusedBiquadCascade& source);
  CFusedBiquadCascade& operator=(const CFusedBiquadCascade&) = delete;

  void Reserve(int sections, int channels);
  int GetSectionsCapacity() const { return m_sectionsCapacity; }
  int GetChannelsCapacity() const { return m_channelsCapacity; }
  int GetSectionsCount() const { return m_count; }

  // Starts a new list of sections for channelsCount channels; false (and
  // nothing to run) beyond the reserved channels.
  bool Clear(int channelsCount);
  // Appends a section; false when the reserved count is reached. Its
  // history per channel is bound with the Bind calls before Process.
  bool AddSection(const BiquadCoefficients<double>& coefficients);
  // A first-order section y = b0 x + b1 x1 + a1 y1.
  bool AddFirstOrderSection(double b0, double b1, double a1);
  // The history of the last section added for one channel.
  void BindHistory(int channel, BiquadSectionState<double>& history);
  void BindFirstOrderHistory(int channel, double& x1, double& y1);

  // One block of every channel through all sections. inputs[c] and
  // outputs[c] hold samplesCount floats each; an output may be its own
  // channel's input but must overlap no other channel's.
  void Process(const float* const* inputs, float* const* outputs, int samplesCount);

private:
  // Where one section's history of one channel lives; x2 and y2 are null
  // for a first-order section.
  struct CHistoryRef
  {
    double* x1 = nullptr;
    double* x2 = nullptr;
    double* y1 = nullptr;
    double* y2 = nullptr;
  };

  void LoadGroup(int firstChannel, int lanes);
  void StoreGroup(int firstChannel, int lanes);
  CHistoryRef& RefOf(int section, int channel) { return m_refs[static_cast<size_t>(section * m_channelsCapacity + channel)]; }

  // Samples per run of the kernel: the unused lanes write into m_sink.
  static constexpr int kChunk = 256;

  std::vector<BiquadCoefficients<double>> m_coefficients;
  std::vector<CHistoryRef> m_refs;
  // Per section the four lanes of x1, then of x2, y1 and y2.
  std::vector<double> m_lanes;
  std::vector<float> m_sink;
  int m_sectionsCapacity = 0;
  int m_channelsCapacity = 0;
  int m_count = 0;
  int m_channelsCount = 0;
};

} // namespace Korva::Audio::DSP::Algorithm
