#pragma once

// What the AAX description says of the product: its name lines, its
// category, and one algorithm component per layout the core offers, each
// with its stem formats, auxiliary output stems and plug-in type ids. The
// SDK's descriptor calls take these records as they are.
//
// Type ids are what a host's saved session names a component by, so they
// come from one stable definition: the base is 10 x (the configuration's
// index in the core's description) + the layout family, packed as four
// decimal digits ('0010'), the offline id the base + 1000. The index in the
// description is what the plug-in state already stores; a position in the
// sorted list would move whenever a layout is added.

#include "Platform/AAX/AAXTypes.h"

#include <string>
#include <vector>

namespace Korva::Audio::DSP {
class IProcessInfo;
} // namespace Korva::Audio::DSP

namespace KorvaExt::AAXPlugin {

// The number in decimal, its last four digits, padded with '0' on the
// left, packed as a four-character code: 10 gives '0010'.
uint32_t MakeAAXPluginTypeID(int number);
// Five lines: the name without its " (Stereo)", " (Mono)", " (Dual)"
// marks, shortened to 31 characters; the short name shortened to 16, 12, 8
// and 4 (the name when the short name is empty).
std::vector<std::string> MakeAAXPluginNames(const std::string& name, const std::string& shortName);
// The category bits of a product category index.
uint32_t GetAAXCategory(int categoryIndex);

struct SAuxStem
{
  std::string name;
  AAX::StemFormat format = 0;
};

struct SComponentDescription
{
  int configuration = 0;
  int family = 0;
  bool extraMono = false;
  AAX::StemFormat inputStem = 0;
  AAX::StemFormat outputStem = 0;
  bool sideChain = false;
  std::vector<SAuxStem> auxStems;
  uint32_t realtimeTypeID = 0;
  uint32_t offlineTypeID = 0;
};

struct SDescriptionOptions
{
  // The host knows the feature that allows every stem layout.
  bool hostAllowsAllLayouts = false;
  bool hasExtraMonoLayout = false;
};

// Every component of the description, in the order the SDK adds them; empty
// when the core offers no layout the format can express.
std::vector<SComponentDescription> DescribeComponents(const Korva::Audio::DSP::IProcessInfo& info,
                                                      const SDescriptionOptions& options);

} // namespace KorvaExt::AAXPlugin
