/*
 * Gives tests of CAudioPluginPropertyValue a minimal concrete value and a plug-in whose life they
 * can follow. Loading the value creates a CProbedPlugin, attaches it and, once audio is set up,
 * initializes it; the plug-in notes each step in an SValueProbe. Value, plug-in and test hold the
 * probe by shared pointer, so its counts can still be read after the plug-in is gone.
 */
#pragma once

#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"

#include "Support/CTestCellPlugin.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Korva::Audio::PluginHost::Testing {

using Korva::Testing::CTestCellPlugin;
using Korva::Testing::STestPluginLog;
using Korva::Testing::STestPluginShape;

// A state lock that counts how often it is held; several holders at once
// show as a count above 1.
class CCountingStateLock : public DataModel::IObjectStateLock
{
public:
  // Never blocks: a second holder gets in at once and raises the count to 2, where a real mutex
  // would make it wait and hide the overlap.
  void Lock() override { ++held; }
  void Unlock() override { --held; }
  std::atomic<int> held{0};
};

// What the test plug-ins of one value share with the test.
struct SValueProbe
{
  // Created minus destroyed is the number of plug-ins alive now.
  std::atomic<int> created{0};
  std::atomic<int> initializations{0};
  std::atomic<int> destroyed{0};
  double lastSampleRate = 0;
  Plugin::ProcessingSettings lastSettings;
  CCountingStateLock stateLock;
  // Set to false, it makes the plug-ins report that they have no state lock; it is looked up on
  // every request, so a test may switch it midway.
  bool withStateLock = true;
};

// A test plug-in that reports its set-up and lock to its probe.
class CProbedPlugin : public CTestCellPlugin
{
public:
  CProbedPlugin(const STestPluginShape& shape, std::shared_ptr<SValueProbe> probe)
      : CTestCellPlugin(shape, std::make_shared<STestPluginLog>()), m_probe(std::move(probe))
  {
    // The parameter was moved from in the initializer list and is null by now, so the count goes
    // through the member.
    ++m_probe->created;
  }
  ~CProbedPlugin() override { ++m_probe->destroyed; }
  void Initialize(const Plugin::ProcessingSettings& settings, double sampleRate) override
  {
    ++m_probe->initializations;
    m_probe->lastSettings = settings;
    m_probe->lastSampleRate = sampleRate;
  }
  DataModel::IObjectStateLock* GetStateLock() override
  {
    // The lock lives in the probe, not in the plug-in, so it stays valid for as long as somebody
    // holds the probe.
    return m_probe->withStateLock ? &m_probe->stateLock : nullptr;
  }

private:
  std::shared_ptr<SValueProbe> m_probe;
};

// The smallest format value: it refers to a test plug-in shape and creates
// the plug-in from it.
class CTestPluginPropertyValue : public CAudioPluginPropertyValue
{
public:
  // Without a probe argument each value gets one of its own; pass one in to watch the counts.
  explicit CTestPluginPropertyValue(const STestPluginShape& shape = {},
                                    std::shared_ptr<SValueProbe> probe = std::make_shared<SValueProbe>())
      : m_shape(shape), m_probe(std::move(probe))
  {}
  void Load()
  {
    AttachPlugin(new CProbedPlugin(m_shape, m_probe));
    if (IsAudioSetUp())
      InitializePlugin(true);
  }
  // The copy shares the probe, so plug-ins loaded by the original and by the clone add to the same
  // counts.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CTestPluginPropertyValue(*this); }
  const char* GetTypeId() const override { return "{0B0D2C6E-51B8-4C35-8C43-6A1B3F4D2E10}"; }
  const char* GetPluginName() const override { return "Test"; }
  const char* GetPluginId() const override { return "test"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override
  {
    ++reloads;
    // Detaches the old plug-in before Load creates its successor.
    AttachPlugin(nullptr);
    Load();
  }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    lastReadChanged = ReadOptions(stream);
    // Reloads only for changed options, and only if a plug-in is held and audio is set up;
    // otherwise the options are just kept.
    if (lastReadChanged && GetHeldPlugin() != nullptr && IsAudioSetUp())
      ReloadPlugin();
    // Unchanged options are no failure, so the outcome of the read goes to lastReadChanged instead
    // of the return value.
    return true;
  }
  using CAudioPluginPropertyValue::AttachPlugin;
  using CAudioPluginPropertyValue::GetHeldPlugin;
  using CAudioPluginPropertyValue::InitializePlugin;

  int reloads = 0;
  bool lastReadChanged = false;

private:
  CTestPluginPropertyValue(const CTestPluginPropertyValue&) = default;

  STestPluginShape m_shape;
  std::shared_ptr<SValueProbe> m_probe;
};

} // namespace Korva::Audio::PluginHost::Testing
