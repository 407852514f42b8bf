/*
 * Runs a list of biquad sections over a block, taking the channels four at a time as the lanes of
 * one vector. Process gathers a group's histories through the pointers in m_refs into m_lanes,
 * RunSections advances them chunk by chunk, and StoreGroup scatters them back to their owners. The
 * list is built in order: Reserve, Clear, then for each section an Add call followed by its Bind
 * calls, which address the section added last. It stays in place after Process, so later blocks
 * can reuse it while the bound histories live.
 */
#include "Korva/Audio/DSP/Algorithm/CFusedBiquadCascade.h"

#include "Korva/Core/TargetClones.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Korva::Audio::DSP::Algorithm {

namespace {

typedef double V4 __attribute__((vector_size(32)));
typedef float V4f __attribute__((vector_size(16)));
typedef int V4i __attribute__((vector_size(16)));

// Doubles of one section's history in the lanes: x1, x2, y1, y2.
constexpr int kHistoryStride = 4 * CFusedBiquadCascade::kLanes;

// Inlined into each build of the kernel, so that each is compiled for that
// build's instruction set; by reference, as a vector argument would change
// the calling convention between the builds.
inline __attribute__((always_inline)) void Load(const double* lanes, V4& value)
{
  std::memcpy(&value, lanes, sizeof(value));
}

inline __attribute__((always_inline)) void Store(double* lanes, const V4& value)
{
  std::memcpy(lanes, &value, sizeof(value));
}

// The kernel: sample after sample, each through every section.
KORVA_TARGET_CLONES void RunSections(const BiquadCoefficients<double>* coefficients, double* history, int count,
                                     const float* const* in, float* const* out, int samplesCount)
{
  const float* in0 = in[0];
  const float* in1 = in[1];
  const float* in2 = in[2];
  const float* in3 = in[3];
  float* out0 = out[0];
  float* out1 = out[1];
  float* out2 = out[2];
  float* out3 = out[3];
  const V4f smallest = {std::numeric_limits<float>::min(), std::numeric_limits<float>::min(),
                        std::numeric_limits<float>::min(), std::numeric_limits<float>::min()};
  for (int index = 0; index < samplesCount; ++index)
  {
    // All four inputs of an index are read before its outputs are written, so an output can be its
    // own channel's input and spare lanes still see the first channel's unprocessed sample.
    V4 x = {in0[index], in1[index], in2[index], in3[index]};
    for (int k = 0; k < count; ++k)
    {
      const BiquadCoefficients<double>& c = coefficients[k];
      // The offsets 0, 4, 8 and 12 below are the x1, x2, y1 and y2 lanes as LoadGroup lays them
      // out, with kLanes equal to 4.
      double* h = history + k * kHistoryStride;
      V4 x1, x2, y1, y2;
      Load(h, x1);
      Load(h + 4, x2);
      Load(h + 8, y1);
      Load(h + 12, y2);
      // The older terms first, then the last output, then the input: the
      // recursion and the section before each wait for one multiply-add.
      const V4 older = c.b1 * x1 + c.b2 * x2 + c.a2 * y2;
      const V4 past = older + c.a1 * y1;
      // Feedback is added, so a1 and a2 carry its sign: with b0 = 1, a1 = 0.5 and the rest 0, an
      // impulse of 1 gives 1, 0.5, 0.25.
      const V4 y = past + c.b0 * x;
      Store(h, x);
      Store(h + 4, x1);
      Store(h + 8, y);
      Store(h + 12, y1);
      x = y;
    }
    const V4f sample = __builtin_convertvector(x, V4f);
    const V4f magnitude = sample < V4f{} ? -sample : sample;
    // All ones in a lane whose magnitude is at least 2^-126, else zero, so the AND below keeps the
    // bits or clears them to +0. NaN fails the comparison and becomes 0 too; infinity passes.
    const V4i normal = magnitude >= smallest;
    V4f written;
    V4i bits;
    std::memcpy(&bits, &sample, sizeof(bits));
    bits &= normal;
    std::memcpy(&written, &bits, sizeof(written));
    out0[index] = written[0];
    out1[index] = written[1];
    out2[index] = written[2];
    out3[index] = written[3];
  }
}

double FlushTinyState(double value)
{
  return FlushTiny(value);
}

} // namespace

CFusedBiquadCascade::CFusedBiquadCascade(const CFusedBiquadCascade& source)
{
  Reserve(source.m_sectionsCapacity, source.m_channelsCapacity);
}

void CFusedBiquadCascade::Reserve(int sections, int channels)
{
  m_sectionsCapacity = std::max(sections, 0);
  m_channelsCapacity = std::max(channels, 0);
  m_coefficients.assign(static_cast<size_t>(m_sectionsCapacity), {});
  m_refs.assign(static_cast<size_t>(m_sectionsCapacity) * static_cast<size_t>(m_channelsCapacity), {});
  m_lanes.assign(static_cast<size_t>(m_sectionsCapacity) * kHistoryStride, 0.0);
  m_sink.assign(kChunk, 0.0f);
  m_count = 0;
  m_channelsCount = 0;
}

bool CFusedBiquadCascade::Clear(int channelsCount)
{
  // Zeroed before the check, so that after a refused count Process has no channels to loop over
  // and leaves the outputs untouched.
  m_count = 0;
  m_channelsCount = 0;
  if (channelsCount < 0 || channelsCount > m_channelsCapacity)
    return false;
  m_channelsCount = channelsCount;
  return true;
}

bool CFusedBiquadCascade::AddSection(const BiquadCoefficients<double>& coefficients)
{
  if (m_count >= m_sectionsCapacity)
    return false;
  m_coefficients[static_cast<size_t>(m_count)] = coefficients;
  // The slots may still point at histories of an earlier list. Once emptied, a channel left
  // unbound starts the section from zeros in each Process call.
  for (int channel = 0; channel < m_channelsCount; ++channel)
    RefOf(m_count, channel) = {};
  ++m_count;
  return true;
}

// Relies on b2 and a2 being 0 by default in BiquadCoefficients: the kernel moves x1 into the x2
// lanes here too, so other values would take effect.
bool CFusedBiquadCascade::AddFirstOrderSection(double b0, double b1, double a1)
{
  BiquadCoefficients<double> coefficients;
  coefficients.b0 = b0;
  coefficients.b1 = b1;
  coefficients.a1 = a1;
  return AddSection(coefficients);
}

// Needs a preceding Add call that returned true; otherwise m_count - 1 names an earlier section or
// none. Only pointers are kept, so the history must not move while the list is in use.
void CFusedBiquadCascade::BindHistory(int channel, BiquadSectionState<double>& history)
{
  RefOf(m_count - 1, channel) = {&history.x1, &history.x2, &history.y1, &history.y2};
}

void CFusedBiquadCascade::BindFirstOrderHistory(int channel, double& x1, double& y1)
{
  RefOf(m_count - 1, channel) = {&x1, nullptr, &y1, nullptr};
}

void CFusedBiquadCascade::LoadGroup(int firstChannel, int lanes)
{
  const auto read = [](const double* value) { return value != nullptr ? *value : 0.0; };
  for (int section = 0; section < m_count; ++section)
  {
    double* target = m_lanes.data() + section * kHistoryStride;
    for (int lane = 0; lane < kLanes; ++lane)
    {
      const CHistoryRef ref = lane < lanes ? RefOf(section, firstChannel + lane) : CHistoryRef{};
      target[lane] = read(ref.x1);
      target[kLanes + lane] = read(ref.x2);
      target[2 * kLanes + lane] = read(ref.y1);
      target[3 * kLanes + lane] = read(ref.y2);
    }
  }
}

// The block's one flush of the recursive state, on its way back.
void CFusedBiquadCascade::StoreGroup(int firstChannel, int lanes)
{
  const auto write = [](double* target, double value) {
    if (target != nullptr)
      *target = FlushTinyState(value);
  };
  for (int section = 0; section < m_count; ++section)
  {
    const double* source = m_lanes.data() + section * kHistoryStride;
    for (int lane = 0; lane < lanes; ++lane)
    {
      const CHistoryRef& ref = RefOf(section, firstChannel + lane);
      write(ref.x1, source[lane]);
      write(ref.x2, source[kLanes + lane]);
      write(ref.y1, source[2 * kLanes + lane]);
      write(ref.y2, source[3 * kLanes + lane]);
    }
  }
}

void CFusedBiquadCascade::Process(const float* const* inputs, float* const* outputs, int samplesCount)
{
  for (int first = 0; first < m_channelsCount; first += kLanes)
  {
    const int lanes = std::min(kLanes, m_channelsCount - first);
    LoadGroup(first, lanes);
    // m_lanes carries the histories across chunks, so the split does not change the result: 600
    // samples run as 256, 256 and 88. The limit keeps spare lanes within m_sink.
    for (int done = 0; done < samplesCount; done += kChunk)
    {
      const int count = std::min(kChunk, samplesCount - done);
      // Lanes without a channel read the first one and write into the sink.
      const float* in[kLanes];
      float* out[kLanes];
      for (int lane = 0; lane < kLanes; ++lane)
      {
        in[lane] = (lane < lanes ? inputs[first + lane] : inputs[first]) + done;
        out[lane] = lane < lanes ? outputs[first + lane] + done : m_sink.data();
      }
      RunSections(m_coefficients.data(), m_lanes.data(), m_count, in, out, count);
    }
    StoreGroup(first, lanes);
  }
}

} // namespace Korva::Audio::DSP::Algorithm
