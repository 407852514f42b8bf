#pragma once

// Opening the VST3 modules the host's tests drive: our configurable test
// module and the JUCE-built peer, each opened as a host opens a bundle.
#include "VST3TestPluginControl.h"

#include "Korva/Audio/VST3Host/CVST3Module.h"
#include "Korva/Core/ICommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Korva::Testing::VST3 {
using KorvaTests::VST3::STestControl;

// A listener that runs a function.
class CLambdaCommand : public Core::ICommand
{
public:
  explicit CLambdaCommand(std::function<void()> body) : m_body(std::move(body)) {}
  void Execute() override { m_body(); }

private:
  std::function<void()> m_body;
};

// The test module, opened; its control record is reset to the defaults.
struct STestModule
{
  std::unique_ptr<Audio::VST3Host::CVST3Module> module;
  STestControl* control = nullptr;

  static STestModule Open();
  Steinberg::FUID ComponentId() const;
};

// The component and controller of one class, initialised and connected as
// a host sets them up before it hands them to its audio processor.
struct SInstance
{
  Audio::VST3Host::TVST3Ptr<Steinberg::Vst::IComponent> component;
  Audio::VST3Host::TVST3Ptr<Steinberg::Vst::IAudioProcessor> processor;
  Audio::VST3Host::TVST3Ptr<Steinberg::Vst::IEditController> controller;
  Audio::VST3Host::TVST3Ptr<Steinberg::FUnknown> host;
  std::string classIdText;

  // Creates the first audio class of the module with its controller.
  static SInstance Create(const Audio::VST3Host::CVST3Module& module);
  SInstance() = default;
  SInstance(SInstance&&) = default;
  SInstance& operator=(SInstance&&) = default;
  ~SInstance();
  void Terminate();
};
} // namespace Korva::Testing::VST3
