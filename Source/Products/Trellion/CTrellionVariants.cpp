/*
 * Builds the lists of channel layouts that four variants of one synth core report, and sets up the
 * recorder the standalone variant owns. Small builders make single layouts or whole runs of them,
 * and each GetProcessInfo() joins them into a list and wraps it once in a function-local static
 * that all instances of its class share. Order within a list matters, because the default layout
 * is given as an index. The standalone's constructors, folder lookup and latency setter all serve
 * its recorder.
 */
#include "Products/Trellion/CTrellionVariants.h"

#include "Korva/Audio/DSP/Composites/CBusInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace PluginsFilters {

using Korva::Audio::DSP::CBusInfo;
using Korva::Audio::DSP::CIOConfiguration;
using Korva::Audio::DSP::CProcessInfo;

namespace {

// "Mono > Stereo", "Mono", "Stereo" and "Surround" 3 to 8: the layouts every
// variant offers after its own.
void AddPlainLayouts(std::vector<CIOConfiguration>& list)
{
  list.emplace_back(1, 2, "Mono > Stereo");
  list.emplace_back(1, 1, "Mono");
  list.emplace_back(2, 2, "Stereo");
  for (int channels = 3; channels <= 8; ++channels)
    list.emplace_back(channels, channels, "Surround");
}

// A main output bus as wide as the input, then auxiliary buses of two
// channels until the outputs are used up, the last taking what is left.
CIOConfiguration MultiOut(int inputs, int outputs)
{
  // Channel offsets run on without gaps from the main bus. MultiOut(3, 16) gives Main at 0 with 3
  // channels, six pairs at 3, 5, 7, 9, 11 and 13, and one single channel at 15.
  std::vector<CBusInfo> buses;
  buses.emplace_back("Main", 0, inputs);
  int used = inputs;
  // With 8 outputs the auxiliary buses are mono, so MultiOut(1, 8) yields Main and seven single
  // channels; pairs would leave only four auxiliary buses.
  const int width = outputs == 8 ? 1 : 2;
  for (int aux = 1; used < outputs; ++aux)
  {
    char name[24];
    std::snprintf(name, sizeof(name), "TR Aux %d", aux);
    // Without the minimum, an odd remainder would push the last bus past the output count: with 15
    // of 16 channels used, it gets 1 channel, not 2.
    const int channels = std::min(width, outputs - used);
    buses.emplace_back(name, used, channels);
    used += channels;
  }
  return CIOConfiguration(inputs, outputs, "Multi Out", nullptr, nullptr, 0, static_cast<int>(buses.size()), nullptr,
                          buses.data());
}

// A main output bus as wide as the input, then auxiliary buses of the
// given widths, in order.
CIOConfiguration MultiOutOfWidths(int inputs, const std::vector<int>& widths)
{
  // The output count is not passed in but is the sum of all widths: 2 inputs with seven ones make
  // 9 outputs.
  std::vector<CBusInfo> buses;
  buses.emplace_back("Main", 0, inputs);
  int used = inputs;
  for (size_t aux = 0; aux < widths.size(); ++aux)
  {
    char name[24];
    std::snprintf(name, sizeof(name), "TR Aux %d", static_cast<int>(aux) + 1);
    buses.emplace_back(name, used, widths[aux]);
    used += widths[aux];
  }
  return CIOConfiguration(inputs, used, "Multi Out", nullptr, nullptr, 0, static_cast<int>(buses.size()), nullptr,
                          buses.data());
}

// The instrument's layouts: "Multi Out" 1 > 8 and 2 to 8 > 16, then the
// plain ones.
std::vector<CIOConfiguration> InstrumentLayouts()
{
  std::vector<CIOConfiguration> list;
  // Index 0 is 1 > 8, which puts 2 > 16 at index 1, the entry the callers name as default.
  // Anything inserted ahead of it would shift that default.
  list.push_back(MultiOut(1, 8));
  for (int inputs = 2; inputs <= 8; ++inputs)
    list.push_back(MultiOut(inputs, 16));
  AddPlainLayouts(list);
  return list;
}

// The main input bus (no name) and a side chain as wide up to 4 main
// channels, one channel from 5 on.
CIOConfiguration SideChain(int mainChannels)
{
  // Inputs are the sum of both buses, outputs the main width alone: 4 main channels take 8 inputs,
  // 5 take 6, and 8 take 9, the most this rule reaches and the input count CTrellionWithSideChain
  // passes to its base.
  const int side = mainChannels <= 4 ? mainChannels : 1;
  const CBusInfo buses[] = {CBusInfo(nullptr, 0, mainChannels), CBusInfo("Side Chain", mainChannels, side)};
  const char* name = mainChannels == 1 ? "SC Mono" : mainChannels == 2 ? "SC Stereo" : "SC Srnd";
  return CIOConfiguration(mainChannels + side, mainChannels, name, nullptr, nullptr, 2, 0, buses, nullptr);
}

// The index must lie within the list, which therefore may not be empty.
CProcessInfo MakeProcessInfo(const std::vector<CIOConfiguration>& list, int defaultIndex)
{
  return CProcessInfo(static_cast<int>(list.size()), list.data(), defaultIndex);
}

} // namespace

const Korva::Audio::DSP::IProcessInfo& CTrellionSynth::GetProcessInfo() const
{
  static const CProcessInfo info = MakeProcessInfo(InstrumentLayouts(), 1);
  return info;
}

const Korva::Audio::DSP::IProcessInfo& CTrellionAUSynth::GetProcessInfo() const
{
  // The lambda lets the list be assembled in several steps while the static is still initialised
  // just once, on the first call, even if threads race for it.
  static const CProcessInfo info = [] {
    std::vector<CIOConfiguration> list = InstrumentLayouts();
    // Appended at the end so that the indices of the 17 shared layouts, the default among them,
    // stay as they are.
    list.push_back(MultiOutOfWidths(2, {1, 1, 1, 1, 1, 1, 1}));
    list.push_back(MultiOutOfWidths(2, {2, 2, 2, 1, 1, 1, 1}));
    return MakeProcessInfo(list, 1);
  }();
  return info;
}

const Korva::Audio::DSP::IProcessInfo& CTrellionWithSideChain::GetProcessInfo() const
{
  // Side-chain layouts come first, so index 1 is "SC Stereo" with 4 inputs and 2 outputs.
  static const CProcessInfo info = [] {
    std::vector<CIOConfiguration> list;
    for (int main = 1; main <= 8; ++main)
      list.push_back(SideChain(main));
    AddPlainLayouts(list);
    return MakeProcessInfo(list, 1);
  }();
  return info;
}

const Korva::Audio::DSP::IProcessInfo& CTrellionStandalone::GetProcessInfo() const
{
  // Here the plain layouts lead, with "Mono" and "Stereo" ahead of "Mono > Stereo", so index 1 is
  // 2 > 2. AddPlainLayouts() would put "Mono" at that index.
  static const CProcessInfo info = [] {
    std::vector<CIOConfiguration> list;
    list.emplace_back(1, 1, "Mono");
    list.emplace_back(2, 2, "Stereo");
    for (int channels = 3; channels <= 8; ++channels)
      list.emplace_back(channels, channels, "Surround");
    list.emplace_back(1, 2, "Mono > Stereo");
    list.emplace_back(1, 8, "Multi Out");
    for (int inputs = 2; inputs <= 8; ++inputs)
      list.emplace_back(inputs, 16, "Multi Out");
    for (int main = 1; main <= 8; ++main)
    {
      // Repeats the width and name rule of SideChain() but adds entries without bus descriptions;
      // a change to the rule there does not reach this list.
      const int side = main <= 4 ? main : 1;
      list.emplace_back(main + side, main, main == 1 ? "SC Mono" : main == 2 ? "SC Stereo" : "SC Srnd");
    }
    list.emplace_back(16, 16, "Full I/O");
    return MakeProcessInfo(list, 1);
  }();
  return info;
}

// ---------------------------------------------------------------------------
// The standalone's recorder

namespace {

// Equals the output count the standalone's constructor passes to its base, so the recorder is set
// up for the full width.
constexpr int kRecordedChannels = 16;

} // namespace

// Asks for the documents folder to be created as a side effect, and returns an empty string if no
// path comes back. "Recordings" is only appended to the path here; this function does not request
// its creation.
std::string CTrellionStandalone::GetDefaultRecordingsFolder()
{
  using namespace Korva::Audio::Plugin;
  // The product's documents folder, as its package names it.
  const IPackageInfo& package = TrellionDefinition::GetPackageInfo();
  Korva::Core::CCharString folder = GetUserDocumentsFolderPath(GetSystemPluginPathRoots(), package.GetVendor(),
                                                               package.GetTitle(), EFolderCreation::kCreate);
  if (folder.IsEmpty())
    return "";
  AppendPluginPath(folder, "Recordings");
  return folder.GetString();
}

// Each default construction looks the folder up again, whereas copying does not. The recorder
// exists from here on, before any latency is set.
CTrellionStandalone::CTrellionStandalone() : CTrellion(16, 16)
{
  Korva::Audio::DSP::Filters::CFileRecorder::Settings settings;
  settings.channelsCount = kRecordedChannels;
  settings.fileName = "Recording";
  settings.directory = GetDefaultRecordingsFolder();
  m_recorder = std::make_unique<Korva::Audio::DSP::Filters::CFileRecorder>(settings);
  m_forceGenerator = true;
}

// A clone gets a recorder of its own, copied from the source's, since the unique_ptr cannot be
// shared; a source without one gives a clone without one. IFilter is a virtual base, so this most
// derived class has to initialise it itself.
CTrellionStandalone::CTrellionStandalone(const CTrellionStandalone& source)
    : IFilter(), CTrellion(source),
      m_recorder(source.m_recorder != nullptr
                     ? std::make_unique<Korva::Audio::DSP::Filters::CFileRecorder>(*source.m_recorder)
                     : nullptr)
{}

// Reaches the same recorder that GetOutputDataSource() hands out; without a recorder the call does
// nothing and the value is not kept.
void CTrellionStandalone::SetOutputDataSourceLatency(int latency)
{
  if (m_recorder != nullptr)
    m_recorder->SetLatencyCompensation(latency, 0);
}

} // namespace PluginsFilters
