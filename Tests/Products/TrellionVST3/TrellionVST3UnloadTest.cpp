// The VST3 deliverables as a host that unloads a module with an instance
// still open meets them: the bundle's module opened with dlopen, its
// factory asked for the one class, a component made, initialised, set up and
// run for some blocks, its controller asked for and, in some rounds, its
// editor's view attached to the host's window; then ModuleExit and dlclose
// with none of it terminated or released. The module's threads stop at the
// unload instead of running on in code that is gone, the module really
// goes, and the next round loads it again. This program links nothing of
// ours but the interfaces' identifiers, so what it finds is the module's
// alone.
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Support/ModuleUnloading.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool) would rename its types.
#include "Support/CHostScreen.h"
#include "Support/X11ChildWindows.h"

namespace {
using namespace Steinberg;
using Korva::Testing::CountChildWindows;
using Korva::Testing::IsModuleLoaded;
using Korva::Testing::ProcessThreadCount;

// The leak check at the exit meets only the threads the program began with.
[[maybe_unused]] testing::Environment* const g_quietExit =
    testing::AddGlobalTestEnvironment(new Korva::Testing::CQuietProcessAtExit);

constexpr int kBlock = 256;
constexpr int kBlocks = 16;

// The host's frame, without the Linux run loop (the view then serves its
// own loop as it is attached); it outlives every module.
class CHostFrame final : public IPlugFrame
{
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
  {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugFrame::iid))
    {
      addRef();
      *object = this;
      return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++m_references; }
  uint32 PLUGIN_API release() override { return --m_references; }
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }

private:
  std::atomic<uint32> m_references{1};
};

template <class T>
T* Query(FUnknown* object)
{
  void* found = nullptr;
  return object->queryInterface(T::iid, &found) == kResultOk ? static_cast<T*>(found) : nullptr;
}

// Makes, sets up and runs one component of the module's one class, asks for
// its controller and, when parent is given, attaches its editor's view
// there; lets go of nothing. Failures are told through GoogleTest's
// assertions.
void LeaveAnInstanceOpen(void* handle, CHostFrame& frame, Window parent)
{
  using CFactoryEntry = IPluginFactory* (*)();
  using CModuleEntry = bool (*)(void*);
  auto moduleEntry = reinterpret_cast<CModuleEntry>(dlsym(handle, "ModuleEntry"));
  auto factoryEntry = reinterpret_cast<CFactoryEntry>(dlsym(handle, "GetPluginFactory"));
  ASSERT_NE(moduleEntry, nullptr);
  ASSERT_NE(factoryEntry, nullptr);
  ASSERT_TRUE(moduleEntry(handle));
  IPluginFactory* factory = factoryEntry();
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->countClasses(), 1);
  PClassInfo info{};
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  void* made = nullptr;
  ASSERT_EQ(factory->createInstance(info.cid, Vst::IComponent::iid, &made), kResultOk);
  auto* component = static_cast<Vst::IComponent*>(made);
  ASSERT_EQ(component->initialize(nullptr), kResultOk);
  Vst::IAudioProcessor* processor = Query<Vst::IAudioProcessor>(component);
  ASSERT_NE(processor, nullptr);
  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  ASSERT_EQ(component->setActive(true), kResultOk);
  processor->setProcessing(true);
  std::vector<std::vector<std::vector<float>>> buffers[2];
  std::vector<std::vector<float*>> pointers[2];
  std::vector<Vst::AudioBusBuffers> buses[2];
  for (int direction = 0; direction < 2; ++direction)
  {
    const int count = component->getBusCount(Vst::kAudio, direction == 0 ? Vst::kInput : Vst::kOutput);
    buffers[direction].resize(static_cast<size_t>(count));
    pointers[direction].resize(static_cast<size_t>(count));
    buses[direction].resize(static_cast<size_t>(count));
    for (int bus = 0; bus < count; ++bus)
    {
      Vst::BusInfo busInfo{};
      component->getBusInfo(Vst::kAudio, direction == 0 ? Vst::kInput : Vst::kOutput, bus, busInfo);
      auto& channels = buffers[direction][static_cast<size_t>(bus)];
      channels.assign(static_cast<size_t>(busInfo.channelCount), std::vector<float>(kBlock, 0.25f));
      for (auto& channel : channels)
        pointers[direction][static_cast<size_t>(bus)].push_back(channel.data());
      Vst::AudioBusBuffers& buffer = buses[direction][static_cast<size_t>(bus)];
      buffer.numChannels = busInfo.channelCount;
      buffer.silenceFlags = 0;
      buffer.channelBuffers32 = pointers[direction][static_cast<size_t>(bus)].data();
    }
  }
  Vst::ProcessData data{};
  data.processMode = Vst::kRealtime;
  data.symbolicSampleSize = Vst::kSample32;
  data.numSamples = kBlock;
  data.numInputs = static_cast<int32>(buses[0].size());
  data.numOutputs = static_cast<int32>(buses[1].size());
  data.inputs = buses[0].data();
  data.outputs = buses[1].data();
  for (int block = 0; block < kBlocks; ++block)
    ASSERT_EQ(processor->process(data), kResultOk);
  Vst::IEditController* controller = Query<Vst::IEditController>(component);
  ASSERT_NE(controller, nullptr);
  if (parent == 0)
    return;
  IPlugView* view = controller->createView(Vst::ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID"), kResultOk);
}

class TrellionVST3UnloadTest : public testing::TestWithParam<const char*>
{
};

TEST_P(TrellionVST3UnloadTest, UnloadingWithAnInstanceLeftOpenStopsTheModulesThreads)
{
  const char* module = GetParam();
  ASSERT_FALSE(IsModuleLoaded(module));
  const Korva::Testing::CHostScreen screen(1200, 700);
  ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
  Display* const display = screen.host->display;
  const Window parent = screen.host->parent;
  CHostFrame frame;
  const int threadsBefore = ProcessThreadCount();
  for (const bool editorOpen : {false, true, false})
  {
    SCOPED_TRACE(editorOpen ? "with its editor's view attached" : "playing");
    void* handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    ASSERT_NO_FATAL_FAILURE(LeaveAnInstanceOpen(handle, frame, editorOpen ? parent : 0));
    XSync(display, False);
    if (editorOpen)
    {
      EXPECT_EQ(CountChildWindows(display, parent), 1) << "the view in the host's window";
    }
    EXPECT_GT(ProcessThreadCount(), threadsBefore) << "the instance runs threads of the module";
    using CModuleExit = bool (*)();
    auto moduleExit = reinterpret_cast<CModuleExit>(dlsym(handle, "ModuleExit"));
    ASSERT_NE(moduleExit, nullptr);
    EXPECT_TRUE(moduleExit());
    Korva::Testing::ExpectUnloadedWithItsThreads(handle, module, threadsBefore);
    XSync(display, False);
    EXPECT_EQ(CountChildWindows(display, parent), 0) << "the view stays in the host's window";
  }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, TrellionVST3UnloadTest,
                         testing::Values(KORVA_VST3_EFFECT_MODULE, KORVA_VST3_INSTRUMENT_MODULE),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Effect" : "Instrument");
                         });

} // namespace
