/*
 * Finds the bus layouts a VST3 class accepts by setting them on a live instance, and keeps the
 * answer per class id. A lookup takes the cache lock; on a miss a probe object reads the buses as
 * they stand, walks a grid of channel counts and records what the plug-in takes. The recorded
 * channel counts come from the bus infos read back after a proposal, not from the proposal itself,
 * so the proposal that is to be recorded must be the last one set before reading. Bus lists hold
 * the inputs first and the outputs after them throughout.
 */
#include "Korva/Audio/VST3Host/Processing/VST3IOConfigurationProbe.h"

#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <map>
#include <memory>
#include <set>

namespace Korva::Audio::VST3Host {
namespace {
using Steinberg::Vst::BusInfo;
using Steinberg::Vst::SpeakerArrangement;

// The probed records of the process and their lock; both live until the
// program exits.
struct SCache
{
  System::CCriticalSection lock;
  std::map<std::string, std::unique_ptr<CVST3ProcessInfo>> records KORVA_GUARDED_BY(lock);
};

SCache& Cache()
{
  // A function-local static is built on first use, and C++ makes that first construction safe
  // between threads; the lock inside covers everything after it.
  static SCache cache;
  return cache;
}

class CProbe
{
public:
  // The bus counts are read once here and stay fixed for the whole search, since they size every
  // arrangement list and give the offset of the first output bus.
  CProbe(Steinberg::Vst::IComponent& component, Steinberg::Vst::IAudioProcessor& processor)
      : m_component(component), m_processor(processor),
        m_inputs(component.getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kInput)),
        m_outputs(component.getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput))
  {}

  // The default layout is read before the search changes the buses, and it is added first so that
  // it can be index 0. Finish comes after the last Add. The explicit move is needed because
  // m_result is a member; it is null afterwards.
  std::unique_ptr<CVST3ProcessInfo> Run()
  {
    m_result = std::make_unique<CVST3ProcessInfo>();
    AddDefaultConfiguration();
    Search();
    m_result->Finish();
    return std::move(m_result);
  }

private:
  // Combinations estimated; auxiliary buses get 1 to 4 channels while that
  // stays near 10000 tries, 1 or 2 otherwise.
  int AuxiliaryChannelsLimit() const
  {
    const int directions = (m_inputs > 0 ? 1 : 0) + (m_outputs > 0 ? 1 : 0);
    const int auxiliaryDirections = (m_inputs > 1 ? 1 : 0) + (m_outputs > 1 ? 1 : 0);
    // Each direction counts 16 main widths, each direction with auxiliary buses the factor, and
    // the bus counts stand for the shorter layouts. Two inputs and one output give 16 * 16 * 4 * 2
    // = 2048, so the limit is 4; two inputs and two outputs give 256 * 16 * 2 * 2 = 16384, so it
    // drops to 2.
    auto estimate = [&](double auxiliaryFactor) {
      double combinations = 1.0;
      for (int i = 0; i < directions; ++i)
        combinations *= 16.0;
      for (int i = 0; i < auxiliaryDirections; ++i)
        combinations *= auxiliaryFactor;
      return combinations * (m_inputs >= 2 ? m_inputs : 1) * (m_outputs >= 2 ? m_outputs : 1);
    };
    return estimate(4.0) <= 10000.0 ? 4 : 2;
  }

  void AddDefaultConfiguration()
  {
    CVST3ProcessInfo::CArrangementSet set(static_cast<size_t>(m_inputs + m_outputs));
    const int lastInput = ReadDefaults(Steinberg::Vst::kInput, m_inputs, set, 0);
    const int lastOutput = ReadDefaults(Steinberg::Vst::kOutput, m_outputs, set, m_inputs);
    DSP::CIOConfiguration configuration;
    // A layout is a leading run of buses, so everything up to the last active bus counts as used.
    // With inputs 0 and 2 active, three inputs are described and bus 1 stays marked inactive in
    // the set; with none active, -1 + 1 gives zero buses.
    if (Fill(configuration, lastInput + 1, lastOutput + 1))
      m_result->Add(configuration, std::move(set));
    m_result->SetDefaultIOConfigurationIndex(0);
  }

  // The buses of one direction as they are now; returns the last bus active
  // by default (-1 when none).
  int ReadDefaults(Steinberg::Vst::BusDirection direction, int count, CVST3ProcessInfo::CArrangementSet& set,
                   int first)
  {
    int lastActive = -1;
    for (int i = 0; i < count; ++i)
    {
      SBusArrangement& entry = set[static_cast<size_t>(first + i)];
      BusInfo info{};
      // A bus without info stays in the list as inactive, so that the positions of the buses after
      // it do not shift.
      if (m_component.getBusInfo(Steinberg::Vst::kAudio, direction, i, info) != Steinberg::kResultOk)
      {
        entry.active = false;
        continue;
      }
      if (m_processor.getBusArrangement(direction, i, entry.arrangement) != Steinberg::kResultOk)
        entry.arrangement = DefaultSpeakerArrangement(info.channelCount);
      if ((info.flags & BusInfo::kDefaultActive) != 0)
        lastActive = i;
      else
        entry.active = false;
    }
    return lastActive;
  }

  // A direction without buses runs from 0 to 0, so its loop still makes one pass and the other
  // direction is searched. No inputs and one output give 16 tries; one bus each way gives 256.
  void Search()
  {
    const int auxiliaryLimit = AuxiliaryChannelsLimit();
    const int mainInputsFrom = m_inputs > 0 ? 1 : 0;
    const int mainInputsTo = m_inputs > 0 ? 16 : 0;
    const int mainOutputsFrom = m_outputs > 0 ? 1 : 0;
    const int mainOutputsTo = m_outputs > 0 ? 16 : 0;
    const int auxInputsFrom = m_inputs >= 2 ? 1 : 0;
    const int auxInputsTo = m_inputs >= 2 ? auxiliaryLimit : 0;
    const int auxOutputsFrom = m_outputs >= 2 ? 1 : 0;
    const int auxOutputsTo = m_outputs >= 2 ? auxiliaryLimit : 0;
    for (int m = mainInputsFrom; m <= mainInputsTo; ++m)
      for (int n = mainOutputsFrom; n <= mainOutputsTo; ++n)
        for (int a = auxInputsFrom; a <= auxInputsTo; ++a)
          for (int b = auxOutputsFrom; b <= auxOutputsTo; ++b)
            TryCombination(m, n, a, b);
  }

  // Proposes the widths for all buses first, then every shorter run of leading buses. All
  // auxiliary buses of one direction share a width; bus 0 alone takes the main one.
  void TryCombination(int mainInputs, int mainOutputs, int auxInputs, int auxOutputs)
  {
    std::vector<SpeakerArrangement> full(static_cast<size_t>(m_inputs + m_outputs));
    for (int i = 0; i < m_inputs; ++i)
      full[static_cast<size_t>(i)] = DefaultSpeakerArrangement(i == 0 ? mainInputs : auxInputs);
    for (int i = 0; i < m_outputs; ++i)
      full[static_cast<size_t>(m_inputs + i)] = DefaultSpeakerArrangement(i == 0 ? mainOutputs : auxOutputs);
    const bool fullAccepted = Set(full);
    if (fullAccepted)
      AddSearched(m_inputs, m_outputs, full);
    // At least the main bus of each existing direction stays in use. With two inputs and one
    // output the single shorter layout is one input and one output.
    for (int used = m_inputs > 0 ? 1 : 0; used <= m_inputs; ++used)
      for (int usedOutputs = m_outputs > 0 ? 1 : 0; usedOutputs <= m_outputs; ++usedOutputs)
      {
        // This is the full layout, already tried above.
        if (used == m_inputs && usedOutputs == m_outputs)
          continue;
        std::vector<SpeakerArrangement> partial = full;
        for (int i = used; i < m_inputs; ++i)
          partial[static_cast<size_t>(i)] = Steinberg::Vst::SpeakerArr::kEmpty;
        for (int i = usedOutputs; i < m_outputs; ++i)
          partial[static_cast<size_t>(m_inputs + i)] = Steinberg::Vst::SpeakerArr::kEmpty;
        const bool partialAccepted = Set(partial);
        if (!partialAccepted && !fullAccepted)
          continue;
        // The plug-in refused the shorter layout but took the full one. The full one is set again
        // so that AddSearched reads the buses under it, and not the state a refused or earlier
        // shorter proposal left; the surplus buses are then just marked inactive.
        if (!partialAccepted)
          (void)Set(full);
        AddSearched(used, usedOutputs, partialAccepted ? partial : full);
      }
  }

  // The output arrangements start right behind the inputs in the same array, so the list must hold
  // m_inputs + m_outputs entries.
  bool Set(std::vector<SpeakerArrangement>& arrangements)
  {
    return m_processor.setBusArrangements(arrangements.data(), m_inputs, arrangements.data() + m_inputs, m_outputs) ==
           Steinberg::kResultOk;
  }

  void AddSearched(int usedInputs, int usedOutputs, const std::vector<SpeakerArrangement>& source)
  {
    DSP::CIOConfiguration configuration;
    // Different proposals can leave the plug-in with the same buses, so repeats are dropped by
    // what it reports and the first one is kept. The key is inserted only after Fill succeeds, as
    // a failed Fill leaves nothing to compare.
    if (!Fill(configuration, usedInputs, usedOutputs) || !m_seen.insert(KeyOf(configuration)).second)
      return;
    CVST3ProcessInfo::CArrangementSet set(source.size());
    for (int i = 0; i < m_inputs + m_outputs; ++i)
    {
      const bool input = i < m_inputs;
      // With two inputs, entry 2 is output 0, hence the subtraction before comparing with
      // usedOutputs.
      set[static_cast<size_t>(i)].active = input ? i < usedInputs : i - m_inputs < usedOutputs;
      set[static_cast<size_t>(i)].arrangement = source[static_cast<size_t>(i)];
    }
    m_result->Add(configuration, std::move(set));
  }

  // The buses in use as the plug-in now reports them; false when one of them
  // has no channels (a failed bus info leaves its bus empty).
  bool Fill(DSP::CIOConfiguration& configuration, int usedInputs, int usedOutputs)
  {
    std::vector<DSP::CBusInfo> inputs(static_cast<size_t>(usedInputs));
    std::vector<DSP::CBusInfo> outputs(static_cast<size_t>(usedOutputs));
    int inputChannels = 0;
    int outputChannels = 0;
    if (!FillBuses(Steinberg::Vst::kInput, inputs, inputChannels) ||
        !FillBuses(Steinberg::Vst::kOutput, outputs, outputChannels))
      return false;
    // Reached only when both directions were read; on failure the caller's configuration is left
    // untouched.
    configuration = DSP::CIOConfiguration(inputChannels, outputChannels, nullptr, nullptr, nullptr, usedInputs,
                                          usedOutputs, inputs.data(), outputs.data());
    return true;
  }

  bool FillBuses(Steinberg::Vst::BusDirection direction, std::vector<DSP::CBusInfo>& buses, int& total)
  {
    for (size_t k = 0; k < buses.size(); ++k)
    {
      BusInfo info{};
      if (m_component.getBusInfo(Steinberg::Vst::kAudio, direction, static_cast<Steinberg::int32>(k), info) !=
          Steinberg::kResultOk)
        continue;
      if (info.channelCount <= 0)
        return false;
      const std::string name = ToUTF8(info.name);
      if (!name.empty())
        buses[k].SetName(name.c_str());
      // Channels are numbered through the buses of one direction: a stereo bus followed by a mono
      // one gets first channels 0 and 2, and a total of 3.
      buses[k].SetFirstChannel(total);
      buses[k].SetChannelsCount(info.channelCount);
      total += info.channelCount;
    }
    return true;
  }

  // Equal configurations: the same channel counts and the same buses.
  static std::vector<int> KeyOf(const DSP::CIOConfiguration& configuration)
  {
    // A stereo input with a mono side input and a stereo output gives 3, 2, then 2, 0, 2, 2, 1 for
    // the inputs and 1, 0, 2 for the output. The bus count ahead of each list keeps the two lists
    // from running together. Names take no part.
    std::vector<int> key{configuration.GetInputsCount(), configuration.GetOutputsCount()};
    for (const auto* buses : {&configuration.GetInputBusesInfo(), &configuration.GetOutputBusesInfo()})
    {
      key.push_back(buses->GetCount());
      for (int i = 0; i < buses->GetCount(); ++i)
      {
        key.push_back(buses->GetAt(i)->GetFirstChannel());
        key.push_back(buses->GetAt(i)->GetChannelsCount());
      }
    }
    return key;
  }

  Steinberg::Vst::IComponent& m_component;
  Steinberg::Vst::IAudioProcessor& m_processor;
  const int m_inputs;
  const int m_outputs;
  std::unique_ptr<CVST3ProcessInfo> m_result;
  // Keys of the layouts the search has added; the default layout is not entered here.
  std::set<std::vector<int>> m_seen;
};
} // namespace

const CVST3ProcessInfo* ProbeIOConfigurations(const std::string& classId, Steinberg::Vst::IComponent* component,
                                              Steinberg::Vst::IAudioProcessor* processor)
{
  KORVA_ASSERT_NOT_REALTIME("ProbeIOConfigurations");
  if (component == nullptr || processor == nullptr)
    return nullptr;
  SCache& cache = Cache();
  const Core::CScopedLock guard(cache.lock);
  // The plain pointer stays valid after the lock is released: records are held by unique_ptr and
  // nothing here erases one.
  if (const auto found = cache.records.find(classId); found != cache.records.end())
    return found->second.get();
  std::unique_ptr<CVST3ProcessInfo> probed = CProbe(*component, *processor).Run();
  // Taken before the move below empties probed.
  CVST3ProcessInfo* result = probed.get();
  if (classId.empty())
  {
    // Not kept: handed to the caller's class id-less instance for its life
    // (under the cache's lock too).
    static std::vector<std::unique_ptr<CVST3ProcessInfo>> unnamed;
    // Growth of the vector moves the owning pointers, not the records, so results handed out
    // earlier stay valid.
    unnamed.push_back(std::move(probed));
    return result;
  }
  cache.records.emplace(classId, std::move(probed));
  return result;
}

// Records made for an empty class id live in a separate list and are not counted.
int GetProbedClassesCount()
{
  SCache& cache = Cache();
  const Core::CScopedLock guard(cache.lock);
  return static_cast<int>(cache.records.size());
}
} // namespace Korva::Audio::VST3Host
