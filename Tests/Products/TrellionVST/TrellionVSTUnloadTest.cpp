// The VST2 deliverables as a host that loads and unloads plug-ins meets
// them: the module is opened with dlopen, one instance made, opened and run
// for some blocks with no editor, its parameters' texts shown and one typed
// in, its state saved and loaded back, closed,
// and the module closed again, round after round. After each round nothing
// of the module is left in the process: it is really unloaded, no thread of
// its own runs on, and the heap is where the round before left it. A host
// that unloads the module with an instance left open is met too. This
// program links nothing of ours, so what it finds is the module's alone.
#include "Platform/VST2/VST2Interface.h"
#include "Support/AddressSanitizer.h"
#include "Support/ModuleUnloading.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool) would rename its types.
#include "Support/CHostScreen.h"
#include "Support/X11ChildWindows.h"

namespace {
using Korva::Testing::CountChildWindows;
using Korva::Testing::IsModuleLoaded;
using Korva::Testing::ProcessThreadCount;

// The leak check at the exit meets only the threads the program began with.
[[maybe_unused]] testing::Environment* const g_quietExit =
    testing::AddGlobalTestEnvironment(new Korva::Testing::CQuietProcessAtExit);

constexpr int kBlock = 256;
constexpr int kBlocks = 16;
constexpr int kRounds = 8;
// The rounds after which the libraries the module uses, which stay loaded,
// have made their caches.
constexpr int kWarmUpRounds = 2;
[[maybe_unused]] constexpr int kMeasuredRounds = kRounds - kWarmUpRounds;
// The C library's per-thread cache keeps freed blocks that its figures
// count as in use, by the kB: CTest runs this program with that cache off
// (GLIBC_TUNABLES), and then the heap is back to the byte, give or take a
// block's rounding, so that one object left per round shows. With the
// cache on (a run by hand) the heap is not compared.
[[maybe_unused]] constexpr long long kSlackBytes = 64;

[[maybe_unused]] bool IsThreadCacheOff()
{
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables != nullptr && std::strstr(tunables, "glibc.malloc.tcache_count=0") != nullptr;
}

intptr_t HostCallback(VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  switch (opcode)
  {
  case VST2::audioMasterVersion:
    return 2400;
  case VST2::audioMasterGetSampleRate:
    return 48000;
  case VST2::audioMasterGetBlockSize:
    return kBlock;
  default:
    return 0;
  }
}

int FileDescriptorCount()
{
  return Korva::Testing::ProcEntryCount("/proc/self/fd");
}

size_t HeapInUse()
{
  return mallinfo2().uordblks;
}

// What one round saw; the audio is checked to show the instance really ran.
struct SRound
{
  bool ran = false;
  bool hasInputs = false;
  bool stateRestored = false;
  double energy = 0.0;
};

// Loads the module and makes an instance, as a host does; failures are
// told through GoogleTest's assertions.
void LoadInstance(const char* module, void*& handle, VST2::AEffect*& effect)
{
  handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto entry = reinterpret_cast<VST2::EntryProc>(dlsym(handle, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  effect = entry(&HostCallback);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->magic, VST2::kEffectMagic);
}

// One host session: load, make and open an instance, run it, close it and
// unload. Failures are told through GoogleTest's assertions.
void RunOneSession(const char* module, SRound& round)
{
  void* handle = nullptr;
  VST2::AEffect* effect = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadInstance(module, handle, effect));
  const auto dispatch = [effect](int32_t opcode, intptr_t value, float opt) {
    return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
  };
  dispatch(VST2::effOpen, 0, 0.0f);
  dispatch(VST2::effSetSampleRate, 0, 48000.0f);
  dispatch(VST2::effSetBlockSize, kBlock, 0.0f);
  dispatch(VST2::effMainsChanged, 1, 0.0f);
  dispatch(VST2::effStartProcess, 0, 0.0f);
  const int inputs = effect->numInputs;
  const int outputs = effect->numOutputs;
  round.hasInputs = inputs > 0;
  std::vector<std::vector<float>> in(inputs, std::vector<float>(kBlock)), out(outputs, std::vector<float>(kBlock));
  std::vector<float*> inPointers, outPointers;
  for (auto& channel : in)
    inPointers.push_back(channel.data());
  for (auto& channel : out)
    outPointers.push_back(channel.data());
  for (int block = 0; block < kBlocks; ++block)
  {
    for (auto& channel : in)
      for (int k = 0; k < kBlock; ++k)
        channel[k] = ((block * kBlock + k) % 64 < 32) ? 0.25f : -0.25f;
    effect->processReplacing(effect, inPointers.data(), outPointers.data(), kBlock);
    for (const auto& channel : out)
      for (float sample : channel)
        round.energy += double(sample) * sample;
  }
  dispatch(VST2::effStopProcess, 0, 0.0f);
  dispatch(VST2::effMainsChanged, 0, 0.0f);
  // A host's GUI thread (here the test's own, which outlives every round)
  // shows the parameters' values and takes one typed in: the module must
  // still unload afterwards.
  char text[VST2::kVstMaxParamStrLen * 8] = {};
  for (int32_t index = 0; index < effect->numParams; ++index)
    effect->dispatcher(effect, VST2::effGetParamDisplay, index, 0, text, 0.0f);
  char typed[] = "0.5";
  effect->dispatcher(effect, VST2::effString2Parameter, 0, 0, typed, 0.0f);
  // The state goes out as a host saves it and comes back as it loads it:
  // the preset code's own objects are made too.
  void* chunk = nullptr;
  const intptr_t size = effect->dispatcher(effect, VST2::effGetChunk, 0, 0, &chunk, 0.0f);
  ASSERT_GT(size, 0);
  ASSERT_NE(chunk, nullptr);
  const std::vector<char> saved(static_cast<const char*>(chunk), static_cast<const char*>(chunk) + size);
  round.stateRestored = effect->dispatcher(effect, VST2::effSetChunk, 0, size, const_cast<char*>(saved.data()), 0.0f) == 1;
  dispatch(VST2::effClose, 0, 0.0f);
  round.ran = true;
  EXPECT_EQ(dlclose(handle), 0) << dlerror();
}

class TrellionVSTUnloadTest : public testing::TestWithParam<const char*>
{
};

TEST_P(TrellionVSTUnloadTest, EachRoundUnloadsTheModuleWithNoThreadLeftAndNoHeapGrowth)
{
  const char* module = GetParam();
  ASSERT_FALSE(IsModuleLoaded(module));
  const int threadsBefore = ProcessThreadCount();
  size_t heapAfterWarmUp = 0;
  for (int index = 0; index < kRounds; ++index)
  {
    SCOPED_TRACE("round " + std::to_string(index));
    SRound round;
    RunOneSession(module, round);
    ASSERT_TRUE(round.ran);
    EXPECT_TRUE(round.stateRestored) << "the saved state loads back";
    if (round.hasInputs)
    {
      EXPECT_GT(round.energy, 1.0) << "the default grid lets sound through";
    }
    EXPECT_FALSE(IsModuleLoaded(module)) << "the module stays in the process after its last dlclose";
    EXPECT_EQ(ProcessThreadCount(), threadsBefore) << "a thread of the module outlives it";
    if (index == kWarmUpRounds - 1)
      heapAfterWarmUp = HeapInUse();
  }
  const size_t heapAtEnd = HeapInUse();
  const long long grown = static_cast<long long>(heapAtEnd) - static_cast<long long>(heapAfterWarmUp);
  RecordProperty("HeapGrowthBytes", std::to_string(grown));
#if !KORVA_ADDRESS_SANITIZER
  if (IsThreadCacheOff())
    EXPECT_LE(grown, kSlackBytes) << "the heap grew over " << kMeasuredRounds << " rounds after the first "
                                  << kWarmUpRounds;
  else
    std::printf("The heap is compared with GLIBC_TUNABLES=glibc.malloc.tcache_count=0 only.\n");
#else
  (void)grown;
#endif
}

// A host that opens the editor of each instance into its window and closes
// it again before unloading: the editor's loop, windows and connection go
// with the module, so that the process's descriptors are back where they
// were after each round (a wake-up descriptor left per load would run a
// long session out of them).
TEST_P(TrellionVSTUnloadTest, EachRoundWithTheEditorOpenedLeavesNoDescriptorAndUnloads)
{
  const char* module = GetParam();
  ASSERT_FALSE(IsModuleLoaded(module));
  const Korva::Testing::CHostScreen screen(1200, 700);
  ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
  const Window parent = screen.host->parent;
  const int descriptorsBefore = FileDescriptorCount();
  const int threadsBefore = ProcessThreadCount();
  for (int index = 0; index < 4; ++index)
  {
    SCOPED_TRACE("round " + std::to_string(index));
    void* handle = nullptr;
    VST2::AEffect* effect = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadInstance(module, handle, effect));
    const auto dispatch = [effect](int32_t opcode, void* ptr) {
      return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    };
    dispatch(VST2::effOpen, nullptr);
    EXPECT_EQ(dispatch(VST2::effEditOpen, reinterpret_cast<void*>(parent)), 1);
    for (int idle = 0; idle < 5; ++idle)
      dispatch(VST2::effEditIdle, nullptr);
    dispatch(VST2::effEditClose, nullptr);
    dispatch(VST2::effClose, nullptr);
    EXPECT_EQ(dlclose(handle), 0) << dlerror();
    EXPECT_FALSE(IsModuleLoaded(module)) << "the module stays in the process after its last dlclose";
    EXPECT_EQ(FileDescriptorCount(), descriptorsBefore) << "a descriptor of the module outlives it";
    EXPECT_EQ(ProcessThreadCount(), threadsBefore) << "a thread of the module outlives it";
  }
}

// A host that unloads the module with an instance still open (no
// effClose: a host ending a session in a hurry, or one that lost track of
// an instance): resumed and playing, or with its editor open in the host's
// window too. The module's threads stop at the unload instead of running on
// in code that is gone, the module really goes, and the next load works.
TEST_P(TrellionVSTUnloadTest, UnloadingWithAnInstanceLeftOpenStopsTheModulesThreads)
{
  const char* module = GetParam();
  ASSERT_FALSE(IsModuleLoaded(module));
  const Korva::Testing::CHostScreen screen(1200, 700);
  ASSERT_TRUE(screen.IsReady()) << "Xvfb did not start, or its host window";
  Display* const display = screen.host->display;
  const Window parent = screen.host->parent;
  const int threadsBefore = ProcessThreadCount();
  for (const bool editorOpen : {false, true, false})
  {
    SCOPED_TRACE(editorOpen ? "with its editor open" : "playing");
    void* handle = nullptr;
    VST2::AEffect* effect = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadInstance(module, handle, effect));
    const auto dispatch = [effect](int32_t opcode, intptr_t value, void* ptr, float opt) {
      return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
    };
    dispatch(VST2::effOpen, 0, nullptr, 0.0f);
    dispatch(VST2::effSetSampleRate, 0, nullptr, 48000.0f);
    dispatch(VST2::effSetBlockSize, kBlock, nullptr, 0.0f);
    dispatch(VST2::effMainsChanged, 1, nullptr, 0.0f);
    dispatch(VST2::effStartProcess, 0, nullptr, 0.0f);
    std::vector<std::vector<float>> in(effect->numInputs, std::vector<float>(kBlock, 0.25f));
    std::vector<std::vector<float>> out(effect->numOutputs, std::vector<float>(kBlock));
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
      inPointers.push_back(channel.data());
    for (auto& channel : out)
      outPointers.push_back(channel.data());
    for (int block = 0; block < kBlocks; ++block)
      effect->processReplacing(effect, inPointers.data(), outPointers.data(), kBlock);
    if (editorOpen)
    {
      EXPECT_EQ(dispatch(VST2::effEditOpen, 0, reinterpret_cast<void*>(parent), 0.0f), 1);
      for (int idle = 0; idle < 5; ++idle)
        dispatch(VST2::effEditIdle, 0, nullptr, 0.0f);
    }
    EXPECT_GT(ProcessThreadCount(), threadsBefore) << "the instance runs threads of the module";
    Korva::Testing::ExpectUnloadedWithItsThreads(handle, module, threadsBefore);
    XSync(display, False);
    EXPECT_EQ(CountChildWindows(display, parent), 0) << "the editor's view stays in the host's window";
  }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, TrellionVSTUnloadTest,
                         testing::Values(KORVA_VST_EFFECT_MODULE, KORVA_VST_INSTRUMENT_MODULE),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Effect" : "Instrument");
                         });

} // namespace
