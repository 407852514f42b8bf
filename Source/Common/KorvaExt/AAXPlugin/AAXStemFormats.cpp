/*
 * Maps channel counts to stem formats through one table per family and decides from that which of
 * the core's configurations can be offered. IsIOConfigurationSupported asks the tables through
 * HasStemFormat, and GetSortedIOConfigurations uses it to filter, then keeps one configuration per
 * pair from MainCounts. GetNormalisedCounts starts from the same pair but fills in zeros, so its
 * result can differ from the sorting key.
 */
#include "KorvaExt/AAXPlugin/AAXStemFormats.h"

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"

#include <map>
#include <tuple>
#include <utility>

namespace KorvaExt::AAXPlugin {
namespace {
struct SStem
{
  int channels;
  // Unsigned because 0xff9c0000 does not fit a signed 32-bit field in a braced initialiser.
  uint32_t format;
};

// The low 16 bits of each format repeat the channel count (36 is 0x24 in 0x200024), a quick check
// for a new row. Only this family has a row for 0 channels.
constexpr SStem kFamily0[] = {{0, 0xff9c0000}, {1, 0x1},       {2, 0x10002},   {3, 0x20003},   {4, 0x40004},
                              {5, 0x50005},    {6, 0x60006},   {7, 0x80007},   {8, 0xa0008},   {9, 0x140009},
                              {10, 0xd000a},   {11, 0x19000b}, {12, 0x1a000c}, {13, 0x23000d}, {14, 0x24000e},
                              {15, 0x1d000f},  {16, 0x130010}, {25, 0x1f0019}, {36, 0x200024}, {49, 0x210031},
                              {64, 0x220040}};
constexpr SStem kFamily1[] = {{4, 0x30004},   {6, 0x70006},   {7, 0x90007},   {8, 0xc0008},  {9, 0x120009},
                              {10, 0x18000a}, {13, 0x1b000d}, {14, 0x1c000e}, {16, 0x1e0010}};
constexpr SStem kFamily2[] = {{4, 0xe0004}, {7, 0xb0007}, {8, 0x160008}, {9, 0x170009}};
constexpr SStem kFamily3[] = {{7, 0x150007}};

template <size_t N>
AAX::StemFormat Find(const SStem (&table)[N], int channels)
{
  for (const SStem& stem : table)
    if (stem.channels == channels)
      return static_cast<AAX::StemFormat>(stem.format);
  return AAX::kStemFormat_INT32_MAX;
}

int BusChannels(const Korva::Containers::IConstVector<Korva::Audio::DSP::IBusInfo>& buses, int bus)
{
  // A missing or null bus counts as 0 channels.
  const auto* info = bus < buses.GetCount() ? buses.GetAt(bus) : nullptr;
  return info != nullptr ? info->GetChannelsCount() : 0;
}

// The unnormalised main counts that key the sorted list.
std::pair<int, int> MainCounts(const IIOConfiguration& configuration)
{
  // Each direction decides for itself: bus 0 if it lists buses, else its channel total.
  const auto& in = configuration.GetInputBusesInfo();
  const auto& out = configuration.GetOutputBusesInfo();
  return {in.GetCount() > 0 ? BusChannels(in, 0) : configuration.GetInputsInfo().GetCount(),
          out.GetCount() > 0 ? BusChannels(out, 0) : configuration.GetOutputsInfo().GetCount()};
}
} // namespace

AAX::StemFormat GetStemFormat(int channels, int family)
{
  switch (family)
  {
  case 0: return Find(kFamily0, channels);
  case 1: return Find(kFamily1, channels);
  case 2: return Find(kFamily2, channels);
  case 3: return Find(kFamily3, channels);
  default: return AAX::kStemFormat_INT32_MAX;
  }
}

void GetNormalisedCounts(const IIOConfiguration& configuration, int& inputs, int& outputs)
{
  std::tie(inputs, outputs) = MainCounts(configuration);
  // A configuration of 0 inputs and 6 outputs becomes 6 and 6.
  if (inputs == 0 && outputs == 0)
    inputs = outputs = 2;
  else if (inputs == 0)
    inputs = outputs;
  else if (outputs == 0)
    outputs = inputs;
}

bool IsIOConfigurationSupported(const IIOConfiguration& configuration, int family)
{
  const auto& in = configuration.GetInputBusesInfo();
  const auto& out = configuration.GetOutputBusesInfo();
  if (in.GetCount() == 0 && out.GetCount() == 0)
  {
    // No table is asked here; Describe sets the stems of these two families itself.
    if (configuration.GetInputsInfo().GetCount() == 0 && configuration.GetOutputsInfo().GetCount() == 0)
      return family == 0 || family == 1;
    int inputs = 0;
    int outputs = 0;
    GetNormalisedCounts(configuration, inputs, outputs);
    return HasStemFormat(inputs, family) && HasStemFormat(outputs, family);
  }
  // From here at least one direction lists buses. A side-chain bus is not tested, and neither is
  // the channel total of a direction without buses. Each output bus must exist in this same
  // family, even where Describe later takes family 0 for it.
  if (in.GetCount() > 0 && !HasStemFormat(BusChannels(in, 0), family))
    return false;
  for (int b = 0; b < out.GetCount(); ++b)
    if (!HasStemFormat(BusChannels(out, b), family))
      return false;
  return true;
}

std::vector<int> GetSortedIOConfigurations(const IProcessInfo& info)
{
  const auto& list = info.GetIOConfigurations();
  if (list.GetCount() == 0)
    return {0};
  // The map's order is the result's order. Keys are not normalised, so (0, 2) and (2, 2) both
  // stay, with (0, 2) first.
  std::map<std::pair<int, int>, int> kept;
  for (int c = 0; c < list.GetCount(); ++c)
  {
    const IIOConfiguration& configuration = *list.GetAt(c);
    // Every channel count of families 1 to 3 also has a row in family 0, so this filter loses
    // nothing they could express.
    if (!IsIOConfigurationSupported(configuration, 0))
      continue;
    const auto [found, inserted] = kept.try_emplace(MainCounts(configuration), c);
    if (inserted)
      continue;
    const IIOConfiguration& other = *list.GetAt(found->second);
    const bool laterSide = HasSideChain(configuration);
    const bool keptSide = HasSideChain(other);
    // A side chain outweighs any number of output buses: a later configuration with one replaces a
    // kept one without, never the reverse. If both or neither have one, more output buses win, and
    // on a tie the earlier index stays.
    if ((laterSide && !keptSide) ||
        (laterSide == keptSide &&
         configuration.GetOutputBusesInfo().GetCount() > other.GetOutputBusesInfo().GetCount()))
      found->second = c;
  }
  std::vector<int> sorted;
  for (const auto& entry : kept)
    sorted.push_back(entry.second);
  return sorted;
}

bool HasSideChain(const IIOConfiguration& configuration)
{
  return configuration.GetInputBusesInfo().GetCount() > 1;
}

// The process info's own buses count only when the list is empty. Otherwise each listed
// configuration is tested, including those the sorted list drops.
bool ProcessInfoHasSideChain(const IProcessInfo& info)
{
  const auto& list = info.GetIOConfigurations();
  if (list.GetCount() == 0)
  {
    return HasSideChain(info);
  }
  for (int c = 0; c < list.GetCount(); ++c)
    if (HasSideChain(*list.GetAt(c)))
      return true;
  return false;
}

} // namespace KorvaExt::AAXPlugin
