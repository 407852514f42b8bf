#pragma once

// How the AAX wrapper expresses the core's I/O configurations: the stem
// format of a channel count in one of the four layout families, whether a
// configuration can be expressed at all, the ordered list of the
// configurations the description offers, and the side-chain tests.

#include "Platform/AAX/AAXTypes.h"

#include <vector>

namespace Korva::Audio::DSP {
class IIOConfiguration;
class IProcessInfo;
} // namespace Korva::Audio::DSP

namespace KorvaExt::AAXPlugin {
using Korva::Audio::DSP::IIOConfiguration;
using Korva::Audio::DSP::IProcessInfo;

constexpr int kLayoutFamilies = 4;

// kStemFormat_INT32_MAX when the family has no layout of that many
// channels.
AAX::StemFormat GetStemFormat(int channels, int family);
inline bool HasStemFormat(int channels, int family)
{
  return GetStemFormat(channels, family) != AAX::kStemFormat_INT32_MAX;
}
// Bus 0's count when the configuration lists buses, else all channels;
// then a zero count takes the other one, two zeros become 2 and 2.
void GetNormalisedCounts(const IIOConfiguration& configuration, int& inputs, int& outputs);
bool IsIOConfigurationSupported(const IIOConfiguration& configuration, int family);
// The indexes of the configurations supported in family 0, one per
// (main inputs, main outputs), in ascending order of that pair; {0} for a
// description that lists none.
std::vector<int> GetSortedIOConfigurations(const IProcessInfo& info);
// More than one input bus.
bool HasSideChain(const IIOConfiguration& configuration);
bool ProcessInfoHasSideChain(const IProcessInfo& info);

} // namespace KorvaExt::AAXPlugin
