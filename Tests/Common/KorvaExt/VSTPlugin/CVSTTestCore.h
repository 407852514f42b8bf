#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace KorvaExt::VSTPlugin::Testing {

// A stereo core for the effect's tests: output = input x 0.5, one "Gain"
// parameter (dB, -60 to 12, default 0), MIDI input recorded and echoed
// to the MIDI output, a latency the test sets and the SysEx the test
// queues sent in pieces.
class CVSTTestCore : public Korva::Audio::DSP::CBaseCoreDSPFilter
{
public:
  struct SReceived
  {
    double time;
    std::vector<unsigned char> bytes;
  };

  struct SChannels
  {
    int inputs;
    int outputs;
  };
  // Announced as inputs and outputs, with these configurations (in that
  // order; one of them as announced without).
  explicit CVSTTestCore(SChannels announced = {2, 2}, const std::vector<SChannels>& configurations = {})
      : m_processInfo(announced.inputs, announced.outputs)
  {
    const std::vector<SChannels> listed = configurations.empty() ? std::vector<SChannels>{announced} : configurations;
    m_processInfo.GetConfigurations().SetSize(static_cast<int>(listed.size()));
    for (int i = 0; i < static_cast<int>(listed.size()); ++i)
      m_processInfo.GetConfigurations().GetItem(i) =
          Korva::Audio::DSP::CIOConfiguration(listed[static_cast<size_t>(i)].inputs,
                                              listed[static_cast<size_t>(i)].outputs, "Main");
    m_inputParams.SetSize(1);
    m_inputParams.GetItem(0) =
        Korva::DataModel::Objects::CParamInfo(Korva::DataModel::Objects::kReal, "Gain", "dB", "", nullptr, -60.0,
                                              12.0, 0.0);
  }
  IFilter* Clone() const override { return new CVSTTestCore(); }
  const Korva::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override
  {
    static const Korva::Audio::DSP::CFilterProductInfo info("Korva Tests", "VST Test Core", "1.2.3", "", "", 14,
                                                            "VSTTest");
    return info;
  }
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override
  {
    ++tailReads;
    return m_tailSize;
  }

  // Set by the test between blocks; taken at the next block.
  std::atomic<int> latency{0};
  std::atomic<int> tail{0};
  // How often the tail was read.
  mutable std::atomic<int> tailReads{0};
  // Runs inside each block, on the block's thread.
  std::function<void()> duringBlock;
  // Off, a block only scales the audio: recording and echoing allocate, and
  // the realtime tests count the effect's own allocations.
  std::atomic<bool> recording{true};
  // Pieces sent one per block to the MIDI output, or all in the next block.
  std::vector<Korva::Audio::MIDI::CMIDIEvent> sysExPieces;
  std::atomic<bool> sysExPiecesInOneBlock{false};
  // Note-ons each block sends to the MIDI output besides its echo.
  std::atomic<int> extraOutputNotes{0};
  // What each block received.
  std::vector<std::vector<SReceived>> blocks;
  // The tempo of each block's transport (-1 without one), asked three times.
  std::vector<double> tempos;
  // Each block's offline flag.
  std::vector<bool> offline;

protected:
  void DoProcess(const Korva::Audio::DSP::FilterProcessRecord& record) override
  {
    m_latency = latency.load();
    m_tailSize = tail.load();
    if (duringBlock)
      duringBlock();
    if (!recording.load())
    {
      ScaleAudio(record);
      return;
    }
    double tempo = -1.0;
    if (record.transport != nullptr)
      for (int i = 0; i < 3; ++i)
        tempo = record.transport->GetTempo();
    tempos.push_back(tempo);
    offline.push_back(record.offline);
    ScaleAudio(record);
    std::vector<SReceived> received;
    if (record.midiInput != nullptr)
      for (int i = 0; i < record.midiInput->GetCount(); ++i)
      {
        const auto* event = record.midiInput->GetAt(i);
        received.push_back({event->GetTime(), {event->GetData(), event->GetData() + event->GetSize()}});
        if (record.midiOutput != nullptr && event->GetSize() <= 3)
          record.midiOutput->AddEvent(*event);
      }
    blocks.push_back(std::move(received));
    while (record.midiOutput != nullptr && !sysExPieces.empty())
    {
      record.midiOutput->AddEvent(sysExPieces.front());
      sysExPieces.erase(sysExPieces.begin());
      if (!sysExPiecesInOneBlock.load())
        break;
    }
    for (int i = 0; record.midiOutput != nullptr && i < extraOutputNotes.load(); ++i)
    {
      Korva::Audio::MIDI::CMIDIEvent note;
      note.GetWritableData()[0] = 0x90;
      note.GetWritableData()[1] = static_cast<unsigned char>(i % 128);
      note.GetWritableData()[2] = 1;
      note.SetSize(3);
      note.SetTime(0.0);
      (void)record.midiOutput->AddEvent(note);
    }
  }

private:
  static void ScaleAudio(const Korva::Audio::DSP::FilterProcessRecord& record)
  {
    if (record.inputs == nullptr || record.outputs == nullptr)
      return;
    for (int c = 0; c < record.outputs->GetCount() && c < record.inputs->GetCount(); ++c)
    {
      const float* in = record.inputs->GetAt(c)->GetReadData();
      float* out = record.outputs->GetAt(c)->GetWriteData();
      const int stride = record.inputs->GetAt(c)->GetStride();
      for (int i = 0; i < record.samplesCount; ++i)
        out[i] = in[i * stride] * 0.5f;
    }
  }

  Korva::Audio::DSP::CProcessInfo m_processInfo;
};

// The test core that publishes its tail, as the product's grid does: the
// value the test sets, for any thread. It counts the reads, since the grid
// publishes after every block once read.
class CVSTPublishingTestCore : public CVSTTestCore
{
public:
  IFilter* Clone() const override { return new CVSTPublishingTestCore(); }
  std::optional<int> GetPublishedTailSize() const override
  {
    ++publishedReads;
    return published.load();
  }
  bool PublishesTailSize() const override { return true; }

  std::atomic<int> published{0};
  mutable std::atomic<int> publishedReads{0};
};

// The test core with one output parameter, "Level" (0 to 1), whose value
// the test sets between blocks.
class CVSTOutputTestCore : public CVSTTestCore
{
public:
  CVSTOutputTestCore()
  {
    m_outputParams.SetSize(1);
    m_outputParams.GetItem(0) = Korva::DataModel::Objects::CParamInfo(Korva::DataModel::Objects::kReal, "Level", "",
                                                                      "", nullptr, 0.0, 1.0, 0.0);
    m_values.SetSize(1);
  }
  IFilter* Clone() const override { return new CVSTOutputTestCore(); }
  const Korva::Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_values; }

  std::atomic<double> level{0.0};

protected:
  void ComputeOutputParams() override { m_values.SetValue(0, level.load()); }

private:
  Korva::Audio::DSP::CDynamicParamsValues m_values;
};

// The test core whose "Gain" carries a "display_name" the test renames, as
// the product's macros are renamed after what they drive.
class CVSTNamedTestCore : public CVSTTestCore
{
public:
  CVSTNamedTestCore()
  {
    Korva::DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddString("display_name", Korva::DataModel::Objects::CStringInfo("", "", "Gain"));
    m_inputParams.GetItem(0).SetMetadata(&metadata);
  }
  IFilter* Clone() const override { return new CVSTNamedTestCore(); }

  void Rename(const char* name)
  {
    const Korva::Runtime::IClonableNamedObjectsFactory* metadata = GetInputParamsInfo().GetAt(0)->GetMetadata();
    auto* text = static_cast<Korva::DataModel::ICaptureString*>(
        Korva::DataModel::CreateMetadataItem(metadata, "display_name", Korva::DataModel::Ids::kICaptureString));
    if (text == nullptr)
      return;
    text->SetValue(name);
    Korva::DataModel::ReleaseMetadataItem<Korva::DataModel::ICaptureString>(metadata, text,
                                                                            Korva::DataModel::Ids::kICaptureString);
  }
};

} // namespace KorvaExt::VSTPlugin::Testing
