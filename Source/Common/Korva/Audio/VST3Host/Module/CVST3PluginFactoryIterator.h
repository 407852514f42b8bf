#pragma once

#include "Korva/Audio/PluginHost/Loaders/IPluginLoadProblem.h"
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"
#include "Korva/Audio/VST3Host/Module/CVST3PluginIterator.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValueFactory.h"

namespace Korva::Audio::VST3Host {

// One audio class of a VST3 bundle seen as the scanner and the file loader
// see any plug-in; its id is the class id text, as the value's.
class CVST3AudioPluginFactory : public PluginHost::IAudioPluginPropertyValueFactory
{
public:
  CVST3AudioPluginFactory() = default;
  explicit CVST3AudioPluginFactory(CVST3PluginPropertyValueFactory factory) : m_factory(std::move(factory)) {}

  const char* GetVendor() const override { return m_factory.GetVendor(); }
  const char* GetName() const override { return m_factory.GetName(); }
  const char* GetId() const override { return m_factory.GetClassIdText().c_str(); }
  const char* GetPath() const override { return m_factory.GetPath(); }
  // A CVST3PluginPropertyValue: a reference to the class, or the opened
  // plug-in (null when it does not open).
  PluginHost::IAudioPluginPropertyValue* CreatePropertyValue(bool load) const override;
  CVST3AudioPluginFactory* Clone() const override { return new CVST3AudioPluginFactory(m_factory); }

  void Set(const CVST3PluginPropertyValueFactory& factory) { m_factory = factory; }

private:
  CVST3PluginPropertyValueFactory m_factory;
};

// The walk over the audio classes of one VST3 bundle (CVST3PluginIterator)
// as a plug-in factory iterator. Start opens the bundle.
class CVST3PluginFactoryIterator : public PluginHost::IAudioPluginFactoryIterator,
                                   public PluginHost::IPluginLoadProblem
{
public:
  explicit CVST3PluginFactoryIterator(const char* path) : m_classes(path) {}

  void Start() override;
  bool IsDone() const override { return m_classes.IsDone(); }
  void Next() override;
  void Close() override { m_classes.Close(); }
  const std::string& GetLoadProblem() const override { return m_classes.GetLoadProblem(); }
  // The iterator's own item, valid until the next step; null once done.
  const CVST3AudioPluginFactory* GetCurrent() const override { return IsDone() ? nullptr : &m_current; }

private:
  void TakeCurrent();

  CVST3PluginIterator m_classes;
  CVST3AudioPluginFactory m_current;
};

} // namespace Korva::Audio::VST3Host
