/*
 * Picks the I/O configuration that best fits the bus arrangements a host asks for.
 * MatchIOConfiguration walks the list once, gives each entry a three-part score built from
 * MainBusChannels and AuxMismatch, drops entries that are too small, and keeps the current best
 * through Replaces. The parts are compared in a fixed order, so a later part matters only when the
 * earlier ones are equal. Nothing is stored between calls.
 */
#include "KorvaExt/VST3Plugin/VST3IOMatching.h"

#include <algorithm>
#include <cstdlib>

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/DSP/Composites/IBusInfo.h"

namespace KorvaExt::VST3Plugin {
using Korva::Audio::DSP::IIOConfiguration;

namespace {
// The default of zero on both sides doubles as the perfect value that the exactness test compares
// against.
struct SPair
{
  int in = 0;
  int out = 0;
  bool operator==(const SPair& other) const { return in == other.in && out == other.out; }
};

// Better when one side is smaller and the other no larger.
bool IsBetter(const SPair& a, const SPair& b)
{
  return (a.in < b.in && a.out <= b.out) || (a.out < b.out && a.in <= b.in);
}

// The criteria in order of weight: spare main channels, spare buses, then the summed channel
// differences on the auxiliary buses.
struct SScore
{
  SPair diff;
  SPair surplus;
  SPair aux;
};

// Trailing zero counts are buses the host leaves off, so {2, 0, 2, 0} gives 2 and three buses are
// needed. A list that is empty or all zero gives -1, hence none needed.
int LastNonZero(const std::vector<int>& channels)
{
  for (int index = static_cast<int>(channels.size()) - 1; index >= 0; --index)
    if (channels[static_cast<size_t>(index)] != 0)
      return index;
  return -1;
}

int AuxMismatch(const IIOConfiguration& configuration, bool input, const std::vector<int>& requested, int needed)
{
  const auto& buses = input ? configuration.GetInputBusesInfo() : configuration.GetOutputBusesInfo();
  int sum = 0;
  // Bus 0 is left out because the main bus is scored separately. The bound keeps both lookups in
  // range, as needed never exceeds the requested size.
  for (int bus = 1; bus < std::min(needed, buses.GetCount()); ++bus)
    sum += std::abs(buses.GetAt(bus)->GetChannelsCount() - requested[static_cast<size_t>(bus)]);
  return sum;
}

// Whether the new score replaces the best: the first criterion that differs
// decides, one that is neither better nor equal keeps the best.
bool Replaces(const SScore& candidate, const SScore& best)
{
  // With diffs {2, 0} against {0, 2} neither is better and they are not equal, so the earlier
  // configuration stays.
  for (const auto& [mine, theirs] : {std::pair{candidate.diff, best.diff}, std::pair{candidate.surplus, best.surplus},
                                     std::pair{candidate.aux, best.aux}})
  {
    if (IsBetter(mine, theirs))
      return true;
    if (!(mine == theirs))
      return false;
  }
  return false;
}
} // namespace

int MainBusChannels(const IIOConfiguration& configuration, bool input)
{
  const auto& buses = input ? configuration.GetInputBusesInfo() : configuration.GetOutputBusesInfo();
  if (buses.GetCount() > 0)
    return buses.GetAt(0)->GetChannelsCount();
  int in = configuration.GetInputsInfo().GetCount();
  int out = configuration.GetOutputsInfo().GetCount();
  if (in == 0 && out == 0)
    in = out = 2;
  else if (in == 0)
    in = out;
  else if (out == 0)
    out = in;
  return input ? in : out;
}

SIOMatch MatchIOConfiguration(const Korva::Audio::DSP::IProcessInfo& processInfo, const std::vector<int>& inputs,
                              const std::vector<int>& outputs, int inputRecords, int outputRecords)
{
  const int lastIn = LastNonZero(inputs);
  const int lastOut = LastNonZero(outputs);
  const SPair needed{lastIn + 1, lastOut + 1};
  const auto& configurations = processInfo.GetIOConfigurations();
  SIOMatch match;
  SScore best;
  for (int index = 0; index < configurations.GetCount(); ++index)
  {
    const IIOConfiguration& configuration = *configurations.GetAt(index);
    SScore score;
    // A direction with no requested bus makes no demand, and the test also keeps an empty list
    // from being indexed.
    score.diff.in = lastIn >= 0 ? MainBusChannels(configuration, true) - inputs[0] : 0;
    score.diff.out = lastOut >= 0 ? MainBusChannels(configuration, false) - outputs[0] : 0;
    // A configuration without bus descriptions counts as one bus, in line with the fallback in
    // MainBusChannels.
    score.surplus.in = std::max(configuration.GetInputBusesInfo().GetCount(), 1) - needed.in;
    score.surplus.out = std::max(configuration.GetOutputBusesInfo().GetCount(), 1) - needed.out;
    score.aux.in = AuxMismatch(configuration, true, inputs, needed.in);
    score.aux.out = AuxMismatch(configuration, false, outputs, needed.out);
    // This must come before the comparison, where a negative value would look better than a
    // perfect zero.
    if (score.diff.in < 0 || score.diff.out < 0 || score.surplus.in < 0 || score.surplus.out < 0)
      continue;
    // The first fit is taken without comparing, since the default score of all zeros could not be
    // beaten.
    if (match.index < 0 || Replaces(score, best))
    {
      match.index = index;
      best = score;
    }
  }
  if (match.index < 0)
    return match;
  // A spare bus still counts as exact when the host did not ask for every
  // record.
  const auto surplusFits = [](int surplus, int neededBuses, int records) {
    return surplus == 0 || (surplus > 0 && neededBuses != records);
  };
  // With a main and a side input, a request of {2, 0} needs one of two records, so the spare bus
  // still allows an exact match.
  match.exact = best.diff == SPair{} && best.aux == SPair{} && surplusFits(best.surplus.in, needed.in, inputRecords) &&
                surplusFits(best.surplus.out, needed.out, outputRecords);
  return match;
}
} // namespace KorvaExt::VST3Plugin
