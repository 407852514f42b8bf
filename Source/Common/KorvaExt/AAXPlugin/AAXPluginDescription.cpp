/*
 * Builds the records that describe the product to the host: name lines, category bits and one
 * component per offered layout. DescribeComponents drives the rest: it takes indexes from
 * GetSortedIOConfigurations, tries each configuration in the layout families, drops those the
 * format or the host cannot take, and lets Describe fill in stems, auxiliary outputs and ids. For
 * these layouts Describe checks nothing itself and relies on IsIOConfigurationSupported and
 * IsStemLayoutAllowed having passed first. No state is kept between calls.
 */
#include "KorvaExt/AAXPlugin/AAXPluginDescription.h"

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "KorvaExt/AAXPlugin/AAXStemFormats.h"

#include <cstdio>

namespace KorvaExt::AAXPlugin {
namespace {
using Korva::Audio::DSP::IIOConfiguration;

// The length is compared in bytes; a text that already fits comes back untouched.
std::string Abbreviate(const std::string& text, int length)
{
  if (static_cast<int>(text.size()) <= length)
    return text;
  return Korva::Graphics::AbbreviateText(text.c_str(), length).GetString();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
  // The search resumes behind the inserted text, so a replacement that contained the searched text
  // could not loop. An empty search text would match forever; callers must pass a non-empty one.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

int BusChannels(const Korva::Containers::IConstVector<Korva::Audio::DSP::IBusInfo>& buses, int bus)
{
  // There is no range check here: callers pass a bus below GetCount().
  return buses.GetAt(bus)->GetChannelsCount();
}

// The auxiliary stems' family: the component's when the bus is as wide as
// bus 0, else family 0.
int AuxFamily(int channels, int mainChannels, int family)
{
  // With a main bus of 7 channels in family 1, an auxiliary bus of 6 takes family 0's 0x60006, not
  // family 1's 0x70006.
  return channels == mainChannels ? family : 0;
}

// Every stem the component would declare stays below 0xD0000, the layouts
// hosts without the feature know.
bool IsStemLayoutAllowed(const IIOConfiguration& configuration, int family, bool hostAllowsAll)
{
  // Without the feature, family 0 passes with 8 channels (0xa0008) but not with 9 (0x140009).
  if (hostAllowsAll)
    return true;
  const auto known = [](AAX::StemFormat format) { return format < 0xD0000; };
  const auto& in = configuration.GetInputBusesInfo();
  const auto& out = configuration.GetOutputBusesInfo();
  // Only input bus 0 is tested, as the side chain gets no stem format of its own. Without input
  // buses the channel total counts, and a total of zero passes.
  if (in.GetCount() > 0 ? !known(GetStemFormat(BusChannels(in, 0), family))
                        : configuration.GetInputsInfo().GetCount() > 0 &&
                              !known(GetStemFormat(configuration.GetInputsInfo().GetCount(), family)))
    return false;
  if (out.GetCount() == 0)
    return configuration.GetOutputsInfo().GetCount() == 0 ||
           known(GetStemFormat(configuration.GetOutputsInfo().GetCount(), family));
  const int main = BusChannels(out, 0);
  // The family is chosen exactly as in Describe; if the two differed, a stem could be declared
  // that was never tested.
  for (int b = 0; b < out.GetCount(); ++b)
    if (!known(GetStemFormat(BusChannels(out, b), AuxFamily(BusChannels(out, b), main, family))))
      return false;
  return true;
}

// With extraMono the counts stay 1 and 1 and no auxiliary stems are added, whatever the
// configuration holds; only the side-chain flag still comes from it.
SComponentDescription Describe(const IIOConfiguration& configuration, int index, int family, int base, bool extraMono)
{
  SComponentDescription component;
  component.configuration = index;
  component.family = family;
  component.extraMono = extraMono;
  component.sideChain = HasSideChain(configuration);
  int inputs = 1;
  int outputs = 1;
  if (!extraMono)
    GetNormalisedCounts(configuration, inputs, outputs);
  // A configuration without any channels normalises to 2 and 2, but family 1 has no 2-channel row.
  // The two formats are therefore set directly, for the same two families that
  // IsIOConfigurationSupported accepts in this case.
  if (!extraMono && configuration.GetInputsInfo().GetCount() == 0 && configuration.GetOutputsInfo().GetCount() == 0)
  {
    const AAX::StemFormat stereo = family == 0 ? 0x10002 : family == 1 ? 0x1 : AAX::kStemFormat_INT32_MAX;
    component.inputStem = component.outputStem = stereo;
  }
  else
  {
    component.inputStem = GetStemFormat(inputs, family);
    component.outputStem = GetStemFormat(outputs, family);
  }
  const auto& out = configuration.GetOutputBusesInfo();
  // Bus 0 is already the output stem, so auxiliary stems start at bus 1.
  for (int b = 1; !extraMono && b < out.GetCount(); ++b)
  {
    const int channels = BusChannels(out, b);
    const char* name = out.GetAt(b)->GetName();
    component.auxStems.push_back(
        {name != nullptr ? name : "", GetStemFormat(channels, AuxFamily(channels, BusChannels(out, 0), family))});
  }
  component.realtimeTypeID = MakeAAXPluginTypeID(base);
  component.offlineTypeID = MakeAAXPluginTypeID(base + 1000);
  return component;
}
} // namespace

// The first digit lands in the highest byte: 1021 gives 0x31303231. The remainder keeps the text
// at four digits, so 12345 becomes '2345', and a negative number loses its sign.
uint32_t MakeAAXPluginTypeID(int number)
{
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%04d", number % 10000 < 0 ? -(number % 10000) : number % 10000);
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i)
    code = (code << 8) | static_cast<uint8_t>(digits[i]);
  return code;
}

std::vector<std::string> MakeAAXPluginNames(const std::string& name, const std::string& shortName)
{
  std::string title = name;
  // Marks with a leading space go first: "Gain (Mono)" becomes "Gain M", whereas the bare mark
  // first would leave two spaces.
  for (const auto& [from, to] : {std::pair{" (Stereo)", ""}, {" (Mono)", " M"}, {" (Dual)", " Dual"},
                                 {"(Stereo)", ""}, {"(Mono)", " M"}, {"(Dual)", " Dual"}})
    ReplaceAll(title, from, to);
  // The fallback is the name as given, not the title, so its marks remain in the four short lines.
  const std::string shortText = shortName.empty() ? name : shortName;
  return {Abbreviate(title, 31), Abbreviate(shortText, 16), Abbreviate(shortText, 12), Abbreviate(shortText, 8),
          Abbreviate(shortText, 4)};
}

// An index without a case, such as 3 or 11, gives kCategory_None.
uint32_t GetAAXCategory(int categoryIndex)
{
  switch (categoryIndex)
  {
  case 0:
  case 6: return AAX::kCategory_Effect;
  case 1:
  case 12: return AAX::kCategory_SWGenerators;
  case 2: return AAX::kCategory_MIDIEffect;
  case 4: return AAX::kCategory_Dynamics;
  case 5: return AAX::kCategory_EQ;
  case 7: return AAX::kCategory_Harmonic;
  case 8: return AAX::kCategory_Delay;
  case 9: return AAX::kCategory_Reverb;
  case 10: return AAX::kCategory_Modulation;
  default: return AAX::kCategory_None;
  }
}

std::vector<SComponentDescription> DescribeComponents(const Korva::Audio::DSP::IProcessInfo& info,
                                                      const SDescriptionOptions& options)
{
  std::vector<SComponentDescription> components;
  const std::vector<int> sorted = GetSortedIOConfigurations(info);
  const auto& list = info.GetIOConfigurations();
  int lastBase = 0;
  for (const int index : sorted)
  {
    // For a core that lists no configurations the sorted list is {0}, and the process info itself
    // serves as the configuration.
    const IIOConfiguration& configuration =
        index < list.GetCount() ? *list.GetAt(index) : static_cast<const IIOConfiguration&>(info);
    for (int family = 0; family < kLayoutFamilies; ++family)
    {
      if (!IsIOConfigurationSupported(configuration, family))
        continue;
      const int base = 10 * index + family;
      // Recorded before the host's layout test, so the extra mono component's id does not depend
      // on what the host allows.
      lastBase = base;
      if (IsStemLayoutAllowed(configuration, family, options.hostAllowsAllLayouts))
        components.push_back(Describe(configuration, index, family, base, false));
    }
  }
  int inputs = 0;
  int outputs = 0;
  GetNormalisedCounts(info, inputs, outputs);
  // Families end at 3, so the last base + 1 stays free: a stereo-only core at index 0 has base 0
  // and its extra mono gets '0001'. A core already at 1 and 1 after normalising gets no second
  // mono.
  if (sorted.size() == 1 && options.hasExtraMonoLayout && !(inputs == 1 && outputs == 1))
    components.push_back(Describe(info, -1, 0, lastBase + 1, true));
  return components;
}

} // namespace KorvaExt::AAXPlugin
