/*
 * Opens the test module and sets up plug-in instances as a host does. Open loads the bundle and
 * fetches its control record; Create takes a component through initialisation, connection and
 * state transfer, and Terminate takes it down again. Failures are recorded in the running test and
 * an incomplete result is returned, so callers check for what they need.
 */
#include "VST3TestModules.h"

#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VST3Host/Module/CVST3HostApplication.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"

namespace Korva::Testing::VST3 {
using namespace Audio::VST3Host;

STestModule STestModule::Open()
{
  STestModule opened;
  std::string error;
  opened.module = CVST3Module::Open(KORVA_VST3_TEST_BUNDLE, &error);
  EXPECT_NE(opened.module, nullptr) << error;
  if (opened.module == nullptr)
    return opened;
  // The control function is looked up like any export of the module.
  auto* bundle = Audio::PluginHost::OpenPluginBundle(KORVA_VST3_TEST_BUNDLE);
  auto control = reinterpret_cast<KorvaTests::VST3::CGetControl>(
      Audio::PluginHost::GetBundleFunction(bundle, "KorvaVST3TestControl"));
  // The control function is called after this release, so it relies on opened.module to keep the
  // module loaded.
  Audio::PluginHost::ReleasePluginBundle(bundle);
  opened.control = control != nullptr ? control() : nullptr;
  EXPECT_NE(opened.control, nullptr);
  if (opened.control != nullptr)
    opened.control->Reset();
  return opened;
}

Steinberg::FUID STestModule::ComponentId() const
{
  using namespace KorvaTests::VST3;
  return Steinberg::FUID(kComponentUid[0], kComponentUid[1], kComponentUid[2], kComponentUid[3]);
}

SInstance SInstance::Create(const CVST3Module& module)
{
  SInstance instance;
  Steinberg::TUID classId{};
  // ADD_FAILURE is used rather than ASSERT, as gtest's ASSERT macros need a function that returns
  // void.
  if (!module.FindClass(kVstAudioEffectClass, classId))
  {
    ADD_FAILURE() << "no audio class in " << module.GetPath();
    return instance;
  }
  instance.classIdText = ClassIdToText(classId);
  instance.host = TVST3Ptr<Steinberg::FUnknown>(
      static_cast<Steinberg::Vst::IHostApplication*>(new CVST3HostApplication()));
  instance.component = module.CreateInstance<Steinberg::Vst::IComponent>(classId);
  if (!instance.component)
  {
    ADD_FAILURE() << "the component was not created";
    return instance;
  }
  EXPECT_EQ(instance.component->initialize(instance.host.Get()), Steinberg::kResultOk);
  instance.processor = TVST3Ptr<Steinberg::Vst::IAudioProcessor>::Query(instance.component.Get());
  instance.controller = TVST3Ptr<Steinberg::Vst::IEditController>::Query(instance.component.Get());
  // A plug-in may implement the controller in the component itself; then the query above finds it
  // and it is not initialised a second time. Otherwise the component names the controller's class.
  if (!instance.controller)
  {
    Steinberg::TUID controllerId{};
    if (instance.component->getControllerClassId(controllerId) == Steinberg::kResultOk)
      instance.controller = module.CreateInstance<Steinberg::Vst::IEditController>(controllerId);
    if (instance.controller)
    {
      EXPECT_EQ(instance.controller->initialize(instance.host.Get()), Steinberg::kResultOk);
    }
  }
  if (instance.controller)
  {
    auto componentPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(instance.component.Get());
    auto controllerPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(instance.controller.Get());
    if (componentPoint && controllerPoint)
    {
      controllerPoint->connect(componentPoint.Get());
      componentPoint->connect(controllerPoint.Get());
    }
    // Brings the controller to the component's values. Writing leaves the stream at its end, so it
    // is rewound before the controller reads it.
    TVST3Ptr<CVST3MemoryStream> state(new CVST3MemoryStream());
    if (instance.component->getState(state.Get()) == Steinberg::kResultOk &&
        state->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr) == Steinberg::kResultOk)
      instance.controller->setComponentState(state.Get());
  }
  return instance;
}

void SInstance::Terminate()
{
  // The points are disconnected while both objects live, the controller ends before the component,
  // and the host goes last because both were initialised with it. Clearing the pointers makes a
  // second call do nothing.
  if (controller)
  {
    auto componentPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(component.Get());
    auto controllerPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(controller.Get());
    if (componentPoint && controllerPoint)
    {
      controllerPoint->disconnect(componentPoint.Get());
      componentPoint->disconnect(controllerPoint.Get());
    }
    controller->terminate();
    controller.Reset();
  }
  processor.Reset();
  if (component)
  {
    component->terminate();
    component.Reset();
  }
  host.Reset();
}

SInstance::~SInstance()
{
  // Covers instances that a test did not terminate itself.
  Terminate();
}
} // namespace Korva::Testing::VST3
