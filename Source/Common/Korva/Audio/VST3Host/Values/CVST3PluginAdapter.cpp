/*
 * Runs one VST3 plug-in for the host: loads its module, creates and joins component and
 * controller, and offers its presets, editor, saved state and change captures. Opening checks what
 * can fail, then the constructor wires the parts in an order where each step uses the earlier
 * ones; the destructor undoes this with the module's code last. If the plug-in bundles are already
 * being shut down, nothing of the plug-in is called and its objects are left alone. Edits, loads
 * and change notices share one nesting counter, so that overlapping ones form a single capture.
 */
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"

#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VST3Host/Parameters/CVST3ComponentHandler.h"
#include "Korva/Audio/VST3Host/Editor/CVST3EditorAdapter.h"
#include "Korva/Audio/VST3Host/Module/CVST3HostApplication.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Threads/CThreadRole.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <cstring>

namespace Korva::Audio::VST3Host {
DEF_CLASS_IID(IVTAExtensionInterface)

namespace {
using Steinberg::kResultOk;
using Steinberg::Vst::IComponent;
using Steinberg::Vst::IEditController;

// Written with each state; loading only asks whether a version is present and does not compare the
// number.
constexpr int kStateVersion = 1;

// Always returns false, so a caller can report and leave in one statement; callers that return a
// pointer add nullptr after a comma.
bool Fail(std::string* error, const std::string& reason)
{
  if (error != nullptr)
    *error = reason;
  return false;
}

// Fixed-size text fields of a plug-in may fill their array without a final zero, so the length is
// bounded by the capacity.
std::string Text(const char* text, size_t capacity)
{
  return std::string(text, strnlen(text, capacity));
}

// Name, vendor, version and code from the class's extended info; false when
// the factory has none for the class.
bool ReadClassInfo2(Steinberg::IPluginFactory& factory, const Steinberg::TUID classId, DSP::CFilterProductInfo& info)
{
  auto second = TVST3Ptr<Steinberg::IPluginFactory2>::Query(&factory);
  if (!second)
    return false;
  for (Steinberg::int32 i = 0; i < second->countClasses(); ++i)
  {
    Steinberg::PClassInfo2 classInfo{};
    // Class ids are compared as 16-byte values; an entry that cannot be read is passed over and
    // the scan goes on.
    if (second->getClassInfo2(i, &classInfo) != kResultOk ||
        !Steinberg::FUnknownPrivate::iidEqual(classInfo.cid, classId))
      continue;
    const std::string vendor = Text(classInfo.vendor, sizeof classInfo.vendor);
    info.SetName(Text(classInfo.name, sizeof classInfo.name).c_str());
    info.SetMaker(vendor.c_str());
    info.SetShortName(vendor.c_str());
    info.SetVersion(Text(classInfo.version, sizeof classInfo.version).c_str());
    info.SetProductCode(ProductCodeOfSubCategories(Text(classInfo.subCategories, sizeof classInfo.subCategories).c_str()));
    return true;
  }
  return false;
}

DSP::CFilterProductInfo ReadProductInfo(Steinberg::IPluginFactory& factory, const Steinberg::TUID classId)
{
  DSP::CFilterProductInfo info;
  Steinberg::PFactoryInfo factoryInfo{};
  const bool hasFactoryInfo = factory.getFactoryInfo(&factoryInfo) == kResultOk;
  const std::string factoryVendor = hasFactoryInfo ? Text(factoryInfo.vendor, sizeof factoryInfo.vendor) : "";
  // The older class info has neither vendor nor version, so in this fallback the maker comes from
  // the factory.
  if (!ReadClassInfo2(factory, classId, info))
  {
    for (Steinberg::int32 i = 0; i < factory.countClasses(); ++i)
    {
      Steinberg::PClassInfo classInfo{};
      if (factory.getClassInfo(i, &classInfo) == kResultOk && Steinberg::FUnknownPrivate::iidEqual(classInfo.cid, classId))
      {
        info.SetName(Text(classInfo.name, sizeof classInfo.name).c_str());
        info.SetMaker(factoryVendor.c_str());
        break;
      }
    }
  }
  // Also covers a class whose extended info leaves the vendor empty: the factory's vendor stands
  // in, if the factory gave its info.
  if ((info.GetMaker() == nullptr || info.GetMaker()[0] == '\0') && hasFactoryInfo)
  {
    info.SetMaker(factoryVendor.c_str());
    info.SetShortName(factoryVendor.c_str());
  }
  return info;
}

// Lets go of a plug-in object; an initialised one is terminated first.
template <class I>
void Terminate(TVST3Ptr<I>& object, bool initialized)
{
  if (object && initialized)
    object->terminate();
  object.Reset();
}
} // namespace

// The first entry that begins the text wins, so the bare "Fx" must stay last or it would hide the
// longer ones. "Fx|Reverb|Stereo" gives 9, "Fx|EQ" falls to 14, and null or a text with no
// matching prefix gives 0.
int ProductCodeOfSubCategories(const char* subCategories)
{
  static constexpr struct
  {
    const char* prefix;
    int code;
  } kTable[] = {
      {"Fx|Analyzer", 3}, {"Fx|Dynamics", 4},   {"Fx|Filter", 6},     {"Fx|Distortion", 7}, {"Fx|Delay", 8},
      {"Fx|Reverb", 9},   {"Fx|Modulation", 10}, {"Instrument", 1}, {"Fx|Generator", 12}, {"Fx", 14},
  };
  if (subCategories == nullptr)
    return 0;
  for (const auto& entry : kTable)
    if (std::strncmp(subCategories, entry.prefix, std::strlen(entry.prefix)) == 0)
      return entry.code;
  return 0;
}

// Returns null on every failure, with a reason in error when the caller passed one. The locals are
// declared module first, so an early return destroys them in reverse and the plug-in's objects go
// before the module that holds their code.
std::unique_ptr<CVST3PluginAdapter> CVST3PluginAdapter::Open(const char* path, const Steinberg::TUID classId,
                                                             std::string* error)
{
  KORVA_ASSERT_NOT_REALTIME("CVST3PluginAdapter::Open");
  std::unique_ptr<CVST3Module> module = CVST3Module::Open(path, error);
  if (!module)
    return nullptr;
  TVST3Ptr<IComponent> component = module->CreateInstance<IComponent>(classId);
  if (!component)
    return Fail(error, "the class cannot be created"), nullptr;
  auto processor = TVST3Ptr<Steinberg::Vst::IAudioProcessor>::Query(component.Get());
  if (!processor)
    return Fail(error, "the class is no audio processor"), nullptr;
  const DSP::CFilterProductInfo info = ReadProductInfo(*module->GetFactory(), classId);
  TVST3Ptr<Steinberg::FUnknown> host(static_cast<Steinberg::Vst::IHostApplication*>(new CVST3HostApplication()));
  // The last step that can fail. From here on the component is initialised, and the adapter's
  // destructor is what terminates it.
  if (component->initialize(host.Get()) != kResultOk)
    return Fail(error, "the component refused to initialise"), nullptr;
  return std::unique_ptr<CVST3PluginAdapter>(
      new CVST3PluginAdapter(std::move(module), std::move(component), std::move(processor), std::move(host), classId,
                             info));
}

// The order of the body matters. The extension and the controller are found first because the
// processor takes the controller pointer; the handler then needs the processor's parameters, and
// the presets need the handler. A plug-in without a controller is accepted and gets no handler and
// no presets.
CVST3PluginAdapter::CVST3PluginAdapter(std::unique_ptr<CVST3Module> module, TVST3Ptr<IComponent> component,
                                       TVST3Ptr<Steinberg::Vst::IAudioProcessor> processor,
                                       TVST3Ptr<Steinberg::FUnknown> host, const Steinberg::TUID classId,
                                       const DSP::CFilterProductInfo& productInfo)
    : m_module(std::move(module)), m_component(std::move(component)), m_host(std::move(host)),
      m_classIdText(ClassIdToText(classId)), m_presetFile(std::make_unique<CVST3PresetFile>(Steinberg::FUID::fromTUID(classId))),
      m_idleCommand(this, &CVST3PluginAdapter::OnIdle)
{
  NegotiateExtension();
  FindController();
  if (m_controller)
    Connect(true);
  m_processor = std::make_unique<CVST3AudioProcessor>(processor.Get(), m_component.Get(), m_controller.Get(),
                                                      m_classIdText, &m_idleCommand);
  m_presetFile->AttachPlugin(m_component.Get(), m_controller.Get(), &m_processor->GetHostParameters());
  m_productInfo = productInfo;
  if (m_controller)
  {
    m_handler = TVST3Ptr<CVST3ComponentHandler>(new CVST3ComponentHandler(&m_processor->GetHostParameters(), this));
    m_controller->setComponentHandler(m_handler.Get());
    // Knob mode belongs to the second controller interface, which a plug-in need not have.
    if (auto second = TVST3Ptr<Steinberg::Vst::IEditController2>::Query(m_controller.Get()))
      second->setKnobMode(Steinberg::Vst::kLinearMode);
  }
  BuildPresets();
}

CVST3PluginAdapter::~CVST3PluginAdapter()
{
  KORVA_ASSERT_NOT_REALTIME("CVST3PluginAdapter: closing a plug-in");
  if (PluginHost::AreBundlesGoing())
  {
    LeaveUnclosed();
    return;
  }
  // The connection is undone while both objects still live.
  if (m_controller)
    Connect(false);
  m_presetFile->DetachPlugin();
  // The processor lets go of the plug-in here but is itself kept until later: its idle event is
  // used on the next line, and the handler was given its parameters.
  m_processor->ReleaseInterfaces();
  m_processor->GetIdleEvent().RemoveListener(&m_idleCommand);
  if (m_editor)
    m_editor->Detach();
  // Cut off before the controller is terminated, so that a late call from the plug-in does not
  // reach this half-closed adapter.
  if (m_handler)
    m_handler->Disconnect();
  m_extension.Reset();
  // Presets were given the controller and the handler, so they go before both.
  m_presets.items.clear();
  // The controller is terminated before the component. When both are one object, only the
  // component's call below terminates it.
  ReleaseController();
  Terminate(m_component, true);
  m_processor.reset();
  // The module (factory, then the bundle's exit) goes last, after every
  // object of its code.
  m_module.reset();
  // Our own objects that the plug-in was given are released after its module, so they still exist
  // while its code shuts down.
  m_handler.Reset();
  m_editor.Reset();
  m_host.Reset();
}

void CVST3PluginAdapter::LeaveUnclosed()
{
  // The module's objects may be gone already: nothing of the plug-in is
  // called, and whatever holds a piece of it (our own objects the plug-in
  // was given among them) is left to the ending program.
  // The processor's timers, which would call the plug-in and this adapter,
  // stop first.
  if (m_processor)
  {
    m_processor->StopTimers();
    m_processor->GetIdleEvent().RemoveListener(&m_idleCommand);
  }
  // release() gives up ownership without running a destructor, which would call into the plug-in
  // or its module.
  PluginHost::KeepUnclosed(m_module.release());
  PluginHost::KeepUnclosed(m_processor.release());
  PluginHost::KeepUnclosed(m_presetFile.release());
  m_presets.items.clear();
  for (const void* held : {static_cast<const void*>(m_component.Get()), static_cast<const void*>(m_controller.Get()),
                           static_cast<const void*>(m_host.Get()), static_cast<const void*>(m_handler.Get()),
                           static_cast<const void*>(m_editor.Get()), static_cast<const void*>(m_extension.Get())})
    PluginHost::KeepUnclosed(held);
  // Forget is used in place of Reset because releasing a reference would already be a call into
  // the plug-in's code.
  m_component.Forget();
  m_controller.Forget();
  m_host.Forget();
  m_handler.Forget();
  m_editor.Forget();
  m_extension.Forget();
}

// The editor is made on the first request and then reused. Without a controller, a view or support
// for the platform's window type the result is null, and a later call tries again.
Plugin::IPluginEditor* CVST3PluginAdapter::GetEditor()
{
  if (!m_editor && m_controller)
  {
    TVST3Ptr<Steinberg::IPlugView> view(m_controller->createView(Steinberg::Vst::ViewType::kEditor));
    if (view && view->isPlatformTypeSupported(CVST3EditorAdapter::kPlatformType) == kResultOk)
      m_editor = TVST3Ptr<CVST3EditorAdapter>(new CVST3EditorAdapter(view.Get(), m_extension.Get()));
  }
  return m_editor.Get();
}

// Without the extension interface the level keeps its initial value. The host announces itself
// before it asks for the level, and that level later decides whether Lock and Unlock call the
// plug-in.
void CVST3PluginAdapter::NegotiateExtension()
{
  m_extension = TVST3Ptr<IVTAExtensionInterface>::Query(m_component.Get());
  if (!m_extension)
    return;
  Steinberg::int32 announce = 1;
  CallExtension(IVTAExtensionInterface::kAnnounceHost, &announce, sizeof announce);
  CallExtension(IVTAExtensionInterface::kGetLevel, &m_extensionLevel, sizeof m_extensionLevel);
}

// Passes the address of its own copy of size, so a size written back by the plug-in is dropped.
// Without the extension the result is false and nothing is called.
bool CVST3PluginAdapter::CallExtension(Steinberg::int32 selector, void* data, Steinberg::int32 size)
{
  return m_extension && m_extension->Invoke(selector, data, &size) == kResultOk;
}

// Tries three sources in turn: the component itself, the controller class it names, and the
// factory's controller classes. It may end with no controller at all, which is why the other
// methods test m_controller.
void CVST3PluginAdapter::FindController()
{
  m_controller = TVST3Ptr<IEditController>::Query(m_component.Get());
  if (m_controller)
  {
    // One object: initialised (and terminated) as the component.
    m_singleObject = true;
    return;
  }
  Steinberg::TUID controllerId{};
  // CreateInstance may give null, which AdoptController accepts; the scan of the factory below
  // then takes over.
  if (m_component->getControllerClassId(controllerId) == kResultOk)
    AdoptController(m_module->CreateInstance<IEditController>(controllerId));
  if (m_controller)
    return;
  // No controller named: the last class of the controller category that can
  // be made is the one.
  Steinberg::IPluginFactory* factory = m_module->GetFactory();
  for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
  {
    Steinberg::PClassInfo info{};
    if (factory->getClassInfo(i, &info) != kResultOk ||
        Text(info.category, sizeof info.category) != kVstComponentControllerClass)
      continue;
    if (TVST3Ptr<IEditController> controller = m_module->CreateInstance<IEditController>(info.cid))
    {
      // Each controller that can be made replaces the one before, which is terminated first, so
      // the last one remains and none is left initialised.
      ReleaseController();
      AdoptController(std::move(controller));
    }
  }
}

// Takes ownership. A null controller leaves the initialised flag false, so ReleaseController has
// nothing to terminate.
void CVST3PluginAdapter::AdoptController(TVST3Ptr<IEditController> controller)
{
  m_controller = std::move(controller);
  // A controller whose initialisation fails is still used, never terminated.
  m_controllerInitialized = m_controller && m_controller->initialize(m_host.Get()) == kResultOk;
}

// A single object is not terminated here, since the component's own termination covers it. The
// flag is cleared because the factory scan may adopt another controller afterwards.
void CVST3PluginAdapter::ReleaseController()
{
  Terminate(m_controller, m_controllerInitialized && !m_singleObject);
  m_controllerInitialized = false;
}

// Needs a controller; the constructor and the destructor test for one before calling. Joining also
// hands over the component's state, parting does not.
void CVST3PluginAdapter::Connect(bool connect)
{
  // The two objects of a plug-in talk through their connection points; one
  // object needs none.
  auto componentPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(m_component.Get());
  auto controllerPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(m_controller.Get());
  const bool points = !m_singleObject && componentPoint && controllerPoint;
  if (!connect)
  {
    if (points)
    {
      controllerPoint->disconnect(componentPoint.Get());
      componentPoint->disconnect(controllerPoint.Get());
    }
    return;
  }
  if (points)
  {
    controllerPoint->connect(componentPoint.Get());
    componentPoint->connect(controllerPoint.Get());
  }
  // The controller starts out with the component's present values. Writing leaves the stream at
  // its end, so it is rewound before the controller reads it. Single-object plug-ins get this step
  // too.
  TVST3Ptr<CVST3MemoryStream> state(new CVST3MemoryStream());
  if (m_component->getState(state.Get()) == kResultOk &&
      state->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr) == kResultOk)
    m_controller->setComponentState(state.Get());
}

// Needs a controller, which BuildPresets has checked. Parameters whose info cannot be read are
// passed over.
Steinberg::Vst::ParamID CVST3PluginAdapter::FindProgramChangeParameter() const
{
  // The first program-change parameter of the root unit, the very first
  // parameter included.
  for (Steinberg::int32 i = 0; i < m_controller->getParameterCount(); ++i)
  {
    Steinberg::Vst::ParameterInfo info{};
    if (m_controller->getParameterInfo(i, info) == kResultOk &&
        (info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) != 0 && info.unitId == Steinberg::Vst::kRootUnitId)
      return info.id;
  }
  return Steinberg::Vst::kNoParamId;
}

// Follows the program-change parameter to the root unit, from there to its program list, and makes
// one preset per program. If any link is missing the preset list stays empty.
void CVST3PluginAdapter::BuildPresets()
{
  if (!m_controller)
    return;
  const Steinberg::Vst::ParamID programChange = FindProgramChangeParameter();
  auto units = TVST3Ptr<Steinberg::Vst::IUnitInfo>::Query(m_controller.Get());
  if (programChange == Steinberg::Vst::kNoParamId || !units)
    return;
  Steinberg::Vst::ProgramListID listId = Steinberg::Vst::kNoProgramListId;
  for (Steinberg::int32 j = 0; j < units->getUnitCount(); ++j)
  {
    Steinberg::Vst::UnitInfo unit{};
    if (units->getUnitInfo(j, unit) == kResultOk && unit.id == Steinberg::Vst::kRootUnitId)
    {
      listId = unit.programListId;
      break;
    }
  }
  if (listId == Steinberg::Vst::kNoProgramListId)
    return;
  for (Steinberg::int32 l = 0; l < units->getProgramListCount(); ++l)
  {
    Steinberg::Vst::ProgramListInfo list{};
    // Skips lists that cannot be read, belong to another unit or hold no programs.
    if (units->getProgramListInfo(l, list) != kResultOk || list.id != listId || list.programCount <= 0)
      continue;
    const Steinberg::int32 count = list.programCount;
    for (Steinberg::int32 k = 0; k < count; ++k)
    {
      Steinberg::Vst::String128 name{};
      // A program without a readable name is called by its index, starting with "Preset 0".
      std::string text = units->getProgramName(listId, k, name) == kResultOk ? ToUTF8(name)
                                                                            : "Preset " + std::to_string(k);
      // Spreads the programs evenly over the parameter's range of 0 to 1: of five programs, index
      // 2 gives 0.5 and index 4 gives 1. A single program gets 0, which avoids dividing by zero.
      const double value = count >= 2 ? static_cast<double>(k) / (count - 1) : 0.0;
      m_presets.items.push_back(
          std::make_unique<CVST3Preset>(std::move(text), programChange, value, m_controller.Get(), m_handler.Get()));
    }
    return;
  }
}

bool CVST3PluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool ok = stream.WriteInt("version", kStateVersion);
  // The write stands to the left of && so that it runs even after an earlier failure; the other
  // way round, one failure would skip the remaining fields.
  ok = stream.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
  TVST3Ptr<CVST3MemoryStream> component(new CVST3MemoryStream());
  // Without the component's state there is nothing worth saving, so this fails at once, with the
  // version and the bypass flag already written. A controller that gives no state just leaves its
  // chunk out.
  if (m_component->getState(component.Get()) != kResultOk)
    return false;
  ok = stream.WriteData("chunk", component->GetData().data(), component->GetData().size()) && ok;
  if (m_controller)
  {
    TVST3Ptr<CVST3MemoryStream> controller(new CVST3MemoryStream());
    if (m_controller->getState(controller.Get()) == kResultOk)
      ok = stream.WriteData("controllerChunk", controller->GetData().data(), controller->GetData().size()) && ok;
  }
  return ok;
}

bool CVST3PluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  int version = 0;
  const bool hasVersion = stream.ReadInt("version", version);
  // The whole load is one edit, so changes the plug-in reports meanwhile fall into the same
  // capture. No path returns before the matching EndEdit.
  BeginEdit();
  bool bypassed = false;
  const bool hasBypass = stream.ReadBool("bypassed", bypassed);
  if (hasBypass)
    m_processor->SetBypass(bypassed);
  void* data = nullptr;
  uint64_t size = 0;
  const bool hasChunk = stream.ReadData("chunk", data, size);
  CVST3HostParamsAdapter& parameters = m_processor->GetHostParameters();
  if (hasChunk && data != nullptr && size > 0)
  {
    // The parameters are told of the change before the plug-in receives the new state.
    parameters.NoteStateChange();
    TVST3Ptr<CVST3MemoryStream> state(new CVST3MemoryStream(data, static_cast<size_t>(size)));
    m_component->setState(state.Get());
    // The controller gets the same bytes as the component, so the stream must go back to its start
    // after the component has read it.
    if (m_controller && state->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr) == kResultOk)
      m_controller->setComponentState(state.Get());
  }
  delete[] static_cast<char*>(data);
  // The buffer is freed just above. Clearing the pointer keeps the second delete[] from freeing it
  // again when there is no controller or no second chunk.
  data = nullptr;
  size = 0;
  // The controller's own state comes after the component's, so it is applied on top of the values
  // taken from there.
  if (m_controller && stream.ReadData("controllerChunk", data, size) && data != nullptr && size > 0)
  {
    parameters.NoteStateChange();
    TVST3Ptr<CVST3MemoryStream> state(new CVST3MemoryStream(data, static_cast<size_t>(size)));
    m_controller->setState(state.Get());
  }
  delete[] static_cast<char*>(data);
  // The host's copies of the values follow the state the plug-in took, from
  // the moment the load returns: this thread has called the controller.
  parameters.RefreshValuesAfterLoad();
  EndEdit();
  // A full stream must hold the version, the bypass flag and the chunk. An incremental one may
  // omit any of them, and the controller's chunk is optional in both.
  return (hasVersion && hasBypass && hasChunk) || stream.IsIncremental();
}

// ---------------------------------------------------------------------------
// Capture and lock

void CVST3PluginAdapter::BeginEdit()
{
  // fetch_add returns the count before the step, so only the step from 0 to 1 begins a capture;
  // nested edits just raise the count.
  if (m_captureNesting.fetch_add(1) == 0)
    m_capture.BeginCapture();
}

void CVST3PluginAdapter::EndEdit()
{
  // The old value 1 means that this was the outermost edit. Each EndEdit must pair with one
  // BeginEdit, or the capture ends too early or stays open.
  if (m_captureNesting.fetch_sub(1) == 1)
    m_capture.EndCapture();
}

void CVST3PluginAdapter::NotifyChanged()
{
  // Set before the pending flag is tried, so that the idle tick sees a change that arrives while a
  // capture is already pending.
  m_changedSinceTick.store(true);
  int idle = 0;
  // A change outside any capture opens one that stays open until OnIdle closes it. The exchange
  // from 0 to 1 lets one caller win when several arrive together, so BeginEdit is called once.
  if (!m_capture.IsCapturing() && m_changeCapturePending.compare_exchange_strong(idle, 1))
    BeginEdit();
  m_notification.Notify();
}

void CVST3PluginAdapter::NotifyLatencyChanged()
{
  m_processor->RequestLatencyRefresh();
}

void CVST3PluginAdapter::OnIdle()
{
  KORVA_ASSERT_THREAD_ROLE(System::kMessageLoopRole, "CVST3PluginAdapter::OnIdle");
  int pending = 1;
  // Ends the pending capture on the first tick without a new change: after a change, the next tick
  // clears the flag and the one after it closes the capture. A row of quick changes thus becomes
  // one edit. The exchange from 1 to 0 matches the single BeginEdit in NotifyChanged.
  if (!m_changedSinceTick.exchange(false) && m_changeCapturePending.compare_exchange_strong(pending, 0))
    EndEdit();
}

// Opens the capture before the plug-in is told to lock, so that changes it reports while locking
// are already inside the edit.
void CVST3PluginAdapter::Lock()
{
  BeginEdit();
  if (m_extensionLevel > 0)
    CallExtension(IVTAExtensionInterface::kLockState, nullptr, 0);
}

// Mirrors Lock in reverse: the plug-in is unlocked first and the capture closes after it. Calls
// must pair with Lock, since both share the nesting count.
void CVST3PluginAdapter::Unlock()
{
  if (m_extensionLevel >= 1)
    CallExtension(IVTAExtensionInterface::kUnlockState, nullptr, 0);
  EndEdit();
}
} // namespace Korva::Audio::VST3Host
