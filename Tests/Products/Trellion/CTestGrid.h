#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Products/Trellion/CTrellion.h"
#include "Support/CTestCellPlugin.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters::Testing {

using Grid::CColumn;
using Grid::CRow;
using Korva::Testing::CTestCellValue;
using Korva::Testing::STestPluginLog;
using Korva::Testing::STestPluginShape;

constexpr double kRate = 48000.0;

inline STestPluginShape GainShape(float gain, int latency = 0, int inputs = 2, int outputs = 2)
{
  STestPluginShape shape;
  shape.gain = gain;
  shape.latency = latency;
  shape.inputs = inputs;
  shape.outputs = outputs;
  return shape;
}

// The value of the MIDI routing property holding a table of these
// connections; the caller owns the reference.
inline Korva::Audio::DSP::CustomPropertyItem*
MakeRouting(const std::vector<Korva::Audio::MIDI::CMIDIRoutingTable::MIDIConnection>& connections)
{
  auto* table = new Korva::Audio::MIDI::CMIDIRoutingTable();
  for (const auto& connection : connections)
    (void)table->AddConnection(connection);
  return new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(table);
}

// A parameterised test's name from its case's description: the letters and
// digits.
struct CaseName
{
  template <typename Info>
  std::string operator()(const Info& info) const
  {
    std::string name;
    for (char c : info.param.name)
      if (std::isalnum(static_cast<unsigned char>(c)))
        name += c;
    return name;
  }
};

// A parameterised grid test whose cases may run their rows on a pool of
// four workers.
template <class TCase>
class CPoolGridTest : public ::testing::TestWithParam<TCase>
{
protected:
  Korva::System::CWorkerThreadsPool m_pool{4, 1.0f};
};

// A playing transport at a sample position the test sets.
class CTestTransport : public Korva::Audio::MIDI::ITransportInfo
{
public:
  double GetTempo() const override { return 120.0; }
  int GetTimeSignatureNumerator() const override { return 4; }
  int GetTimeSignatureDenominator() const override { return 4; }
  bool IsPlaying() const override { return true; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  int64_t GetSamplePosition() const override { return position; }
  double GetTimeInSeconds() const override { return static_cast<double>(position) / kRate; }
  double GetQuarterNotePosition() const override { return GetTimeInSeconds() * 2.0; }
  double GetBarStartPosition() const override { return 0.0; }
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 0.0; }
  int GetSMPTEFrameRate() const override { return 0; }
  double GetSMPTEOffset() const override { return 0.0; }

  int64_t position = 0;
};

// A host of one product core: the property sets the plug-in internals would
// hand it (end values written by the test, the variations computed per
// block), and host buffers filled by a function of the absolute sample index.
class CTestGrid
{
public:
  explicit CTestGrid(std::unique_ptr<CTrellion> core, int block = 256)
      : input(0, block), output(0, block), m_core(std::move(core)), m_block(block)
  {
    m_variations.PrepareForFilter(*m_core, 2);
    m_variations.ResetForFilter(*m_core, 2);
  }
  CTestGrid(int inputs, int outputs, int block = 256)
      : CTestGrid(std::make_unique<CTrellion>(inputs, outputs), block)
  {}

  // The configuration index -1 is the default one.
  void Initialize(int configuration = -1, Korva::System::CWorkerThreadsPool* pool = nullptr, bool applyDefaults = true)
  {
    if (pool != nullptr)
      m_core->UseWorkerPool(pool);
    Korva::Audio::DSP::FilterInitRecord init;
    init.applyDefaults = applyDefaults;
    init.maxBlockSize = m_block;
    init.variationReserve = 2;
    init.ioConfigurationIndex = configuration < 0 ? m_core->GetProcessInfo().GetDefaultIOConfigurationIndex()
                                                  : configuration;
    m_core->Initialize(init, kRate);
    input.Resize(m_core->GetInputsInUse(), m_block);
    output.Resize(m_core->GetOutputsInUse(), m_block);
  }
  void Param(int index, double value)
  {
    m_variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    m_variations.GetEnd().GetFlags(Korva::Audio::DSP::kInputParamsGroup).GetItem(index).SetDirty();
  }
  void Property(int index, Korva::Audio::DSP::CustomPropertyItem* item)
  {
    m_variations.GetEnd().GetInputCustomProperties().SetValue(index, item);
    m_variations.GetEnd().GetFlags(Korva::Audio::DSP::kInputCustomPropertiesGroup).GetItem(index).SetDirty();
    if (item != nullptr)
      item->Release();
  }
  // A plug-in in cell k (property index); its log.
  std::shared_ptr<STestPluginLog> Cell(int cell, const STestPluginShape& shape)
  {
    auto log = std::make_shared<STestPluginLog>();
    Property(cell, CTestCellValue::MakeItem(shape, log));
    return log;
  }
  void SetSignal(std::function<float(int channel, int64_t sample)> signal) { m_signal = std::move(signal); }
  // One block; the host value says a GUI is connected, so meters measure.
  void Block(int samples = -1)
  {
    const int n = samples < 0 ? m_block : samples;
    const int64_t start = m_position;
    input.Fill([&](int channel, int k) { return m_signal(channel, start + k); });
    m_variations.ComputeVariations(n, nullptr, nullptr);
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = hostInputs != nullptr ? hostInputs : &input.Streams();
    record.outputs = hostOutputs != nullptr ? hostOutputs : &output.Streams();
    record.samplesCount = n;
    record.variations = &m_variations;
    record.midiInput = midiInput;
    record.midiOutput = midiOutput;
    record.midiQueue = midiQueue;
    record.hostValue = 1;
    record.transport = transport;
    m_core->Process(record);
    m_variations.Commit(true);
    m_position += n;
  }
  // The property set as it stands, outside a block.
  void Apply() { m_core->SetProperties(m_variations.GetEnd()); }

  CTrellion& Core() { return *m_core; }
  int64_t GetPosition() const { return m_position; }
  float Input(int channel, int64_t sample) const { return m_signal(channel, sample); }

  Korva::Testing::CTestAudioStreams input;
  Korva::Testing::CTestAudioStreams output;
  const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>* midiInput = nullptr;
  Korva::Audio::MIDI::IMIDITarget* midiOutput = nullptr;
  Korva::Audio::MIDI::IMIDITarget* midiQueue = nullptr;
  const Korva::Audio::MIDI::ITransportInfo* transport = nullptr;
  // The streams a block hands the core in place of input and output (a
  // host's own buffers); the test fills them.
  Korva::Audio::DSP::IAudioStreams* hostInputs = nullptr;
  Korva::Audio::DSP::IAudioStreams* hostOutputs = nullptr;

private:
  std::unique_ptr<CTrellion> m_core;
  int m_block;
  Korva::Audio::DSP::CFilterPropertiesVariations m_variations;
  std::function<float(int, int64_t)> m_signal = [](int channel, int64_t k) {
    // Distinct per channel and sample, so misplaced or late samples show.
    return static_cast<float>(((k * 37 + channel * 101) % 199) - 99) / 128.0f;
  };
  int64_t m_position = 0;
};

} // namespace PluginsFilters::Testing
