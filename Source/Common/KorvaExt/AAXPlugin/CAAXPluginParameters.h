#pragma once

#include "Korva/Audio/Plugin/Internals/CHostParamAdapter.h"
#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "KorvaExt/AAXPlugin/CAAXPluginAlgo.h"
#include "Platform/AAX/AAXHostInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
class CAudioPluginFromCore;
struct PluginCreationRecord;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::AAXPlugin {

// The data-model object of one AAX instance: the plug-in, its host
// parameters ("MasterBypassID" first, then the inputs by name, then the
// outputs as "OUT:" and their name), the plug-in's state chunk beside the
// base's parameter chunk, the host's notifications and the editor's custom
// data. The plug-in's own gestures reach the host's automation delegate
// from the timer (OnTimer), never from inside a block.
//
// Threads: the host's main thread calls everything but the algorithm's
// Process; the notifications may come on another host thread; the chunk
// lock serialises the chunk calls and their cached text.
class CAAXPluginParameters : public Korva::Audio::Plugin::IHostParamEdits
{
public:
  static constexpr int kTimerPeriodMs = 100;
  // The base's own chunk comes first: ours is the second of two.
  static constexpr int kBaseChunkCount = 1;
  static constexpr uint32_t kBaseChunkID = AAX::FourCC("elck");

  CAAXPluginParameters(const Korva::Audio::Plugin::PluginCreationRecord& record, uint32_t chunkID);
  ~CAAXPluginParameters() override;
  CAAXPluginParameters(const CAAXPluginParameters&) = delete;
  CAAXPluginParameters& operator=(const CAAXPluginParameters&) = delete;

  // The host initialises the instance: host channels from its stem formats,
  // the algorithm prepared, the algorithm's address posted on field 1.
  AAX::Result EffectInit(AAX::AAX_IController* controller, AAX::AAX_ITransport* transport,
                         AAX::AAX_IAutomationDelegate* automation);
  AAX::Result NotificationReceived(uint32_t type, const void* data, uint32_t size);

  // Chunks.
  int GetNumberOfChunks() const { return kBaseChunkCount + 1; }
  AAX::Result GetChunkIDFromIndex(int index, uint32_t& id) const;
  AAX::Result GetChunkSize(uint32_t id, uint32_t& size);
  // capacity: the bytes the host's chunk holds.
  AAX::Result GetChunk(uint32_t id, uint8_t* chunk, size_t capacity);
  AAX::Result SetChunk(uint32_t id, const uint8_t* chunk, size_t size);
  AAX::Result CompareActiveChunk(uint32_t id, const uint8_t* chunk, size_t size, bool& equal);
  AAX::Result GetCustomData(uint32_t block, uint32_t size, void* data, uint32_t& written) const;
  // 'AXeq' and 'AXdy': the core's output curve named "EQ" or "Dynamics",
  // as the plug-in last published it, at each of the count inputs.
  // AAX_ERROR_UNIMPLEMENTED for another type, a core without that curve or
  // a curve not published yet. Not on the audio thread (it copies the curve).
  AAX::Result GetCurveData(uint32_t type, const float* inputs, uint32_t count, float* outputs);

  // The host parameters.
  int GetParameterCount() const { return static_cast<int>(m_identifiers.size()); }
  const std::string& GetIdentifier(int index) const { return m_identifiers[static_cast<size_t>(index)]; }
  // The full name: "OUT:" before an output's, a renamed parameter's new
  // name once the timer refreshed the names. Any thread.
  std::string GetName(int index) const;
  // The name the host shows in length characters: the full name when it
  // fits (or length is negative), else the full name shortened for 16 and
  // more, the bare name (without "OUT:") shortened below that.
  std::string GetShortenedName(int index, int length) const;
  // The host's change of a parameter (its normalized value).
  AAX::Result SetParameterNormalized(const std::string& identifier, double normalized);
  double GetParameterNormalized(int index) const;

  void OnTimer();
  // The timer's: when parameter descriptions changed, takes the new names,
  // tells the host of each renamed one ('AXpn' with its identifier) and
  // then of the new mapping ('AXpm').
  void RefreshParameters();
  CAAXPluginAlgo& GetAlgorithm() { return m_algorithm; }
  Korva::Audio::Plugin::CAudioPluginFromCore& GetPlugin() { return *m_plugin; }
  Korva::Audio::Plugin::IAudioProcessor& GetProcessor() { return m_processor; }

private:
  void BeginEdit(int index) override;
  void Automate(int index, double normalized) override;
  void EndEdit(int index) override;
  void RequestFlush() override { m_flushRequested.store(true); }

  // The state document's text; false when the plug-in cannot write it.
  bool WriteStateText(std::string& text);
  bool IsOwnChunk(uint32_t id) const { return id == m_chunkID; }

  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  Korva::Audio::Plugin::IAudioProcessor& m_processor;
  CAAXPluginAlgo m_algorithm;
  const uint32_t m_chunkID;
  int m_inputCount = 0;
  std::vector<std::string> m_identifiers;
  // Changed by the timer's refresh, read by the host's threads.
  mutable Korva::System::CCriticalSection m_namesLock;
  std::vector<std::string> m_names KORVA_GUARDED_BY(m_namesLock);
  std::vector<std::unique_ptr<Korva::Audio::Plugin::CHostParamAdapter>> m_adapters;
  std::atomic<bool> m_flushRequested{false};
  // One flush at a time: the timer's and a caller's of OnTimer.
  Korva::System::CCriticalSection m_flushLock;
  AAX::AAX_IController* m_controller = nullptr;
  AAX::AAX_IAutomationDelegate* m_automation = nullptr;
  void* m_postedAlgorithm = nullptr;

  // The size call caches the text the chunk call sends, so both send the same
  // state.
  Korva::System::CCriticalSection m_chunkLock;
  std::string m_cachedText KORVA_GUARDED_BY(m_chunkLock);

  Korva::Audio::Plugin::CAudioPluginMessageLoopInstance m_loop;
  Korva::Core::TCommand<CAAXPluginParameters> m_timer{this, &CAAXPluginParameters::OnTimer};
};
} // namespace KorvaExt::AAXPlugin
