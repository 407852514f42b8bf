// The effect as a VST2 host drives it, through its AEffect record and a
// fake host callback: the product's answers over the product's own core,
// the block road over a small test core.

#include "CFakeAudioMaster.h"
#include "CVSTTestCore.h"

#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace KorvaExt::VSTPlugin {
namespace {
using Korva::Audio::Plugin::PluginCreationRecord;
using Testing::CFakeAudioMaster;
using Testing::CVSTTestCore;
namespace Definition = PluginsFilters::TrellionDefinition;

constexpr int kBlock = 64;
const int32_t kMagic = Korva::Audio::VSTHost::kVSTExtensionTag;

// Handed to CreateVSTPlugInstance as the fill function. The record takes a core from CreateCore
// but only the addresses of the product and package info, so both objects must stay alive for as
// long as the record's pointers are used.
void FillEffect(PluginCreationRecord& record)
{
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

void FillInstrument(PluginCreationRecord& record)
{
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kInstrument);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kInstrument);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kInstrument);
}

CVSTTestCore* g_lastTestCore = nullptr;
// Sets neither productInfo nor options, so those two keep whatever the record starts with; only
// the core and the package info come from here.
void FillTestCore(PluginCreationRecord& record)
{
  g_lastTestCore = new CVSTTestCore();
  record.core = g_lastTestCore;
  record.packageInfo = &Definition::GetPackageInfo();
}

// Leaves the record without a core, the case in which the entry has to give back nullptr instead
// of an effect.
void FillNothing(PluginCreationRecord&) {}

// One effect in a fake host, closed at the end.
class CHostedEffect
{
public:
  // The effect may come back null when the entry refuses, so the constructor guards its own use of
  // it and each test asserts the pointer before going on. Stopping the timer leaves OnTimer to the
  // tests, which makes the moment of every tick known.
  explicit CHostedEffect(FillCreationRecord fill, int32_t id = MakeUniqueID("1kh1"))
      : effect(CreateVSTPlugInstance(&CFakeAudioMaster::Callback, id, fill))
  {
    // The test ticks by hand; the fake host is not called from another thread.
    if (effect != nullptr)
      CVSTPlug::FromEffect(effect)->StopTimer();
  }
  // Closes through the dispatcher, as a host would. The tests declare their host before their
  // effects, and locals are destroyed in reverse order, so the host object is still alive while
  // effClose runs.
  ~CHostedEffect()
  {
    if (effect != nullptr)
      Call(VST2::effClose);
  }
  // Needs a non-null effect. The defaults match the zeros a host passes for arguments that an
  // opcode does not use.
  intptr_t Call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  std::string Text(int32_t opcode, int32_t index = 0)
  {
    // Zeroed first, so an opcode that writes nothing reads back as an empty string and not as
    // leftover stack bytes. The checks for an empty label or display rely on this.
    char text[256] = {};
    Call(opcode, index, 0, text);
    return text;
  }
  void Start(int block = kBlock)
  {
    Call(VST2::effOpen);
    Call(VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Call(VST2::effSetBlockSize, 0, block);
    Call(VST2::effMainsChanged, 0, 1);
  }
  // One block of a constant input on every channel; gives the outputs.
  std::vector<std::vector<float>> Run(float level = 0.25f, int frames = kBlock)
  {
    std::vector<std::vector<float>> in(effect->numInputs, std::vector<float>(frames, level));
    std::vector<std::vector<float>> out(effect->numOutputs, std::vector<float>(frames, 7.0f));
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
      inPointers.push_back(channel.data());
    for (auto& channel : out)
      outPointers.push_back(channel.data());
    effect->processReplacing(effect, inPointers.data(), outPointers.data(), frames);
    return out;
  }
  intptr_t Extension(int request, void* data, int32_t size, bool withSize = true)
  {
    // The request travels in opt as a float, which holds these small integers exactly, and value
    // carries the address of the size. The local is enough because the dispatcher call ends before
    // it goes out of scope. Without withSize the address is 0, which tests a missing size.
    int32_t sizeField = size;
    return Call(VST2::effVendorSpecific, kMagic, withSize ? reinterpret_cast<intptr_t>(&sizeField) : 0, data,
                static_cast<float>(request));
  }

  VST2::AEffect* effect;
};

// Three separate reasons for a null result: a host that reports version 0, a fill that gives no
// core, and a null callback. The version must be back at 2400 before the two hosted effects are
// built, or they would be refused as well.
TEST(CVSTPlugTest, EntryRefusesHostsWithoutVersionAndBuildsIndependentInstances)
{
  CFakeAudioMaster host;
  host.version = 0;
  EXPECT_EQ(CreateVSTPlugInstance(&CFakeAudioMaster::Callback, MakeUniqueID("1kh1"), &FillEffect), nullptr);
  host.version = 2400;
  EXPECT_EQ(CreateVSTPlugInstance(&CFakeAudioMaster::Callback, MakeUniqueID("1kh1"), &FillNothing), nullptr);
  EXPECT_EQ(CreateVSTPlugInstance(nullptr, MakeUniqueID("1kh1"), &FillEffect), nullptr);

  CHostedEffect first(&FillEffect), second(&FillEffect);
  ASSERT_NE(first.effect, nullptr);
  ASSERT_NE(second.effect, nullptr);
  EXPECT_NE(first.effect, second.effect);
  EXPECT_NE(first.effect->object, second.effect->object);
  // The first character lands in the highest byte: '1', 'k', 'h', '1' are 0x31, 0x6B, 0x68, 0x31.
  // The two instances share this id, while their AEffect records and objects differ.
  EXPECT_EQ(first.effect->uniqueID, 0x316B6831);
  EXPECT_EQ(second.effect->uniqueID, 0x316B6831);
  EXPECT_EQ(first.effect->magic, VST2::kEffectMagic);
  EXPECT_EQ(MakeUniqueID("fc00"), 0x66633030);
}

TEST(CVSTPlugTest, ProductAnswersOfTheTwoDeliverables)
{
  CFakeAudioMaster host;
  CHostedEffect effect(&FillEffect);
  CHostedEffect synth(&FillInstrument, MakeUniqueID("fc00"));
  ASSERT_NE(effect.effect, nullptr);
  ASSERT_NE(synth.effect, nullptr);

  EXPECT_EQ(effect.effect->numInputs, 9);
  EXPECT_EQ(effect.effect->numOutputs, 8);
  EXPECT_EQ(synth.effect->numInputs, 8);
  EXPECT_EQ(synth.effect->numOutputs, 16);
  EXPECT_EQ(effect.effect->flags & VST2::effFlagsIsSynth, 0);
  EXPECT_NE(synth.effect->flags & VST2::effFlagsIsSynth, 0);
  // What both deliverables have in common: replacing processing and chunks, but neither an editor
  // nor double precision. The masked pair must be 0 as a whole, so either flag alone fails the
  // check.
  for (VST2::AEffect* e : {effect.effect, synth.effect})
  {
    EXPECT_NE(e->flags & VST2::effFlagsCanReplacing, 0);
    EXPECT_NE(e->flags & VST2::effFlagsProgramChunks, 0);
    EXPECT_EQ(e->flags & (VST2::effFlagsHasEditor | VST2::effFlagsCanDoubleReplacing), 0);
    EXPECT_EQ(e->numPrograms, 1);
  }
  EXPECT_EQ(effect.Call(VST2::effGetPlugCategory), 0);
  EXPECT_EQ(synth.Call(VST2::effGetPlugCategory), 2);
  EXPECT_EQ(effect.Text(VST2::effGetEffectName), "VT Trellion");
  EXPECT_EQ(synth.Text(VST2::effGetEffectName), "VT Trellion Synth");
  EXPECT_EQ(effect.Text(VST2::effGetProductString), "Vantrel's Trellion");
  EXPECT_EQ(effect.Text(VST2::effGetVendorString), "Vantrel Audio");
  // The same number that ParseVersionNumber gives for the text "2.79".
  EXPECT_EQ(effect.Call(VST2::effGetVendorVersion), 2790);
  EXPECT_EQ(effect.Call(VST2::effGetVstVersion), 2400);
  EXPECT_EQ(effect.Call(VST2::effGetNumMidiInputChannels), 16);
  EXPECT_EQ(effect.Call(VST2::effGetNumMidiOutputChannels), 16);
  EXPECT_EQ(effect.Text(VST2::effGetProgramName), "User Program");
  char name[64] = {};
  // The effect has one program, yet index 5 is answered with success and that program's name.
  // Setting program 3 is likewise ignored, and the current program stays 0.
  EXPECT_EQ(effect.Call(VST2::effGetProgramNameIndexed, 5, 3, name), 1);
  EXPECT_STREQ(name, "User Program");
  effect.Call(VST2::effSetProgram, 0, 3);
  EXPECT_EQ(effect.Call(VST2::effGetProgram), 0);
  // In VST2 a tail of 0 means that the plug-in gives no information and 1 means no tail, so a core
  // without one has to answer 1.
  EXPECT_EQ(effect.Call(VST2::effGetTailSize), 1) << "a core without tail";
  char text[] = "bypass";
  EXPECT_EQ(effect.Call(VST2::effCanDo, 0, 0, text), 1);
  EXPECT_EQ(effect.Call(VST2::effCanDo, 0, 0, nullptr), 0);
  EXPECT_EQ(effect.Call(9999), 0) << "an unknown opcode";
}

TEST(CVSTPlugTest, VendorSpecificRequestsCheckTheirArguments)
{
  CFakeAudioMaster host;
  CHostedEffect plug(&FillTestCore);
  ASSERT_NE(plug.effect, nullptr);
  int32_t word = 0;
  double zoom = 2.0;
  // Each row changes one thing about a request: requests 0, 1 and 5 want a data pointer and a size
  // of exactly 4, so 8 or 2 bytes, null data or a missing size give 0. Requests 6 and -1 give 0
  // although their data and size are well formed. Success is answered with the tag itself.
  const struct
  {
    int request;
    void* data;
    int32_t size;
    bool withSize;
    intptr_t answer;
  } cases[] = {
      {0, &word, 4, true, kMagic},     {0, &word, 8, true, 0},  {0, nullptr, 4, true, 0},
      {0, &word, 4, false, 0},         {1, &word, 4, true, kMagic}, {1, &word, 8, true, 0},
      {4, &zoom, 8, true, 0}, // no editor
      {5, &word, 4, true, kMagic},     {5, &word, 2, true, 0},  {6, &word, 4, true, 0},
      {-1, &word, 4, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plug.Extension(c.request, c.data, c.size, c.withSize), c.answer) << "request " << c.request;
  // Cleared first, so that the 2 read below can only come from request 0.
  word = 0;
  plug.Extension(0, &word, 4);
  EXPECT_EQ(word, 2);
  // Request 5 reads the bypass state, so it must follow this call to see 1. The display check
  // further down also depends on bypass still being on.
  EXPECT_EQ(plug.Call(VST2::effSetBypass, 0, 1), 1);
  plug.Extension(5, &word, 4);
  EXPECT_EQ(word, 1);
  // Here index holds a VST2 opcode and value the parameter. With no buffer there is nothing to
  // write, and the 0xBEEF answer alone tells the host that the call is supported.
  EXPECT_EQ(plug.Call(VST2::effVendorSpecific, VST2::effGetParamDisplay, 1, nullptr, 0.5f), 0xBEEF);
  EXPECT_EQ(plug.Call(VST2::effVendorSpecific, VST2::effString2Parameter, 1, nullptr, 0.0f), 0xBEEF);
  EXPECT_EQ(plug.Call(VST2::effVendorSpecific, 12345, 0, &word, 0.0f), 0);
  // REAPER's display at a given value, and its parse that changes nothing.
  char display[128] = {};
  EXPECT_EQ(plug.Call(VST2::effVendorSpecific, VST2::effGetParamDisplay, 0, display, 0.0f), 0xBEEF);
  EXPECT_STREQ(display, "On") << "the bypass state whatever opt says";
  // Text that is not a number is refused with 0. "-60" is the bottom of Gain's range of -60 to 12
  // dB, so its normalized value 0 is written over the text as "0.000000"; the buffer must have
  // room for more than the text passed in.
  char parse[32] = "abc";
  EXPECT_EQ(plug.Call(VST2::effVendorSpecific, VST2::effString2Parameter, 1, parse, 0.0f), 0);
  const float before = plug.effect->getParameter(plug.effect, 1);
  std::strcpy(parse, "-60");
  EXPECT_EQ(plug.Call(VST2::effVendorSpecific, VST2::effString2Parameter, 1, parse, 0.0f), 0xBEEF);
  EXPECT_STREQ(parse, "0.000000");
  // The parse only converts: the parameter keeps the value read before it, unlike the plain
  // effString2Parameter opcode, which sets it.
  EXPECT_EQ(plug.effect->getParameter(plug.effect, 1), before);
}

// Request 2 takes the lock and request 3 ends it. The lock counts its takes: two takes on one
// thread need two ends, and a third end is answered with 0 like an end without a take.
TEST(CVSTPlugTest, TheExtensionLockIsBalancedPerThread)
{
  CFakeAudioMaster host;
  CHostedEffect plug(&FillTestCore);
  ASSERT_NE(plug.effect, nullptr);
  EXPECT_EQ(plug.Extension(3, nullptr, 0), 0) << "nothing to end";
  EXPECT_EQ(plug.Extension(2, nullptr, 0), kMagic);
  EXPECT_EQ(plug.Extension(2, nullptr, 0), kMagic);
  intptr_t foreign = -1;
  std::thread other([&] { foreign = plug.Extension(3, nullptr, 0); });
  // Joining before foreign is read makes the plain variable free of a race, here and for the
  // second thread.
  other.join();
  EXPECT_EQ(foreign, 0) << "a thread that does not hold the lock cannot end it";
  EXPECT_EQ(plug.Extension(3, nullptr, 0), kMagic);
  EXPECT_EQ(plug.Extension(3, nullptr, 0), kMagic);
  EXPECT_EQ(plug.Extension(3, nullptr, 0), 0);
  // Released: another thread may take and end it now.
  std::thread again([&] { foreign = plug.Extension(2, nullptr, 0) == kMagic && plug.Extension(3, nullptr, 0) == kMagic; });
  // The value was 0 from the first thread, so 1 shows that the new thread got the tag for both its
  // take and its end, which also means that the two takes of the main thread were fully undone.
  again.join();
  EXPECT_EQ(foreign, 1);
  // Left taken at close: the close releases it.
  EXPECT_EQ(plug.Extension(2, nullptr, 0), kMagic);
}

TEST(CVSTPlugTest, ParametersNamesDisplaysAndHostSets)
{
  CFakeAudioMaster host;
  CHostedEffect plug(&FillTestCore);
  ASSERT_NE(plug.effect, nullptr);
  // The core declares only Gain. The effect puts Bypass in front of it at index 0, so the core's
  // parameter number 0 is the host's number 1.
  ASSERT_EQ(plug.effect->numParams, 2);
  EXPECT_EQ(plug.Text(VST2::effGetParamName, 0), "Bypass");
  EXPECT_EQ(plug.Text(VST2::effGetParamLabel, 0), "");
  EXPECT_EQ(plug.Text(VST2::effGetParamName, 1), "Gain");
  EXPECT_EQ(plug.Text(VST2::effGetParamLabel, 1), "dB");
  // Index 2 is one past the end. It gets the name "Unknown", an empty display and the value 0
  // instead of reading outside the list.
  EXPECT_EQ(plug.Text(VST2::effGetParamName, 2), "Unknown");
  EXPECT_EQ(plug.Text(VST2::effGetParamDisplay, 2), "");
  EXPECT_EQ(plug.effect->getParameter(plug.effect, 2), 0.0f);
  EXPECT_EQ(plug.Call(VST2::effCanBeAutomated, 1), 1);

  // Bypass has two states but the host sends any float, so 0.7 reads as On and 0.3 as Off.
  plug.effect->setParameter(plug.effect, 0, 0.7f);
  EXPECT_EQ(plug.Text(VST2::effGetParamDisplay, 0), "On");
  plug.effect->setParameter(plug.effect, 0, 0.3f);
  EXPECT_EQ(plug.Text(VST2::effGetParamDisplay, 0), "Off");

  plug.effect->setParameter(plug.effect, 1, 1.0f);
  EXPECT_FLOAT_EQ(plug.effect->getParameter(plug.effect, 1), 1.0f);
  char twelve[] = "12";
  EXPECT_EQ(plug.Call(VST2::effString2Parameter, 1, 0, twelve), 1);
  // A prefix check, so decimals after the 12 do not matter.
  EXPECT_EQ(plug.Text(VST2::effGetParamDisplay, 1).rfind("12", 0), 0u) << plug.Text(VST2::effGetParamDisplay, 1);
  char text[] = "-60";
  EXPECT_EQ(plug.Call(VST2::effString2Parameter, 1, 0, text), 1);
  EXPECT_FLOAT_EQ(plug.effect->getParameter(plug.effect, 1), 0.0f);
  // Null text is answered with 1 and leaves the value alone, here the 0.0 that "-60" has just set.
  EXPECT_EQ(plug.Call(VST2::effString2Parameter, 1, 0, nullptr), 1);
  EXPECT_FLOAT_EQ(plug.effect->getParameter(plug.effect, 1), 0.0f);
  plug.effect->setParameter(plug.effect, 7, 0.5f);
  // NaN compares equal to nothing, so the check below would fail if it had been stored. The set at
  // index 7 before it must also pass without effect.
  plug.effect->setParameter(plug.effect, 1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(plug.effect->getParameter(plug.effect, 1), 0.0f);
  // Host sets never come back as automation.
  CVSTPlug::FromEffect(plug.effect)->OnTimer();
  // Counted only after a tick, because edits wait for OnTimer; a count taken earlier would be 0
  // even with an edit pending.
  EXPECT_EQ(host.Count(VST2::audioMasterAutomate), 0);
}

TEST(CVSTPlugTest, EditsOnAnotherThreadReachTheHostAtTheNextTickInOrder)
{
  CFakeAudioMaster host;
  CHostedEffect plug(&FillTestCore);
  ASSERT_NE(plug.effect, nullptr);
  // Index 1 is Gain. SetValue takes its own unit, so 12.0 is the top of the range in dB and not a
  // normalized value as in setParameter.
  auto& param = *CVSTPlug::FromEffect(plug.effect)->GetInternals().GetInputParams()->GetAt(1);
  std::thread worker([&] {
    param.BeginCapture();
    param.SetValue(12.0);
    param.EndCapture();
  });
  worker.join();
  EXPECT_EQ(host.Count(VST2::audioMasterBeginEdit), 0) << "nothing before the timer";
  // Drops the calls recorded so far, so that the list below holds only what this one tick sends.
  host.calls.clear();
  CVSTPlug::FromEffect(plug.effect)->OnTimer();
  std::vector<int32_t> order;
  for (const auto& call : host.calls)
    if (call.opcode == VST2::audioMasterBeginEdit || call.opcode == VST2::audioMasterAutomate ||
        call.opcode == VST2::audioMasterEndEdit)
    {
      order.push_back(call.opcode);
      EXPECT_EQ(call.index, 1);
    }
  // Comparing the whole vector proves both the order and that each call was sent exactly once.
  EXPECT_EQ(order, (std::vector<int32_t>{VST2::audioMasterBeginEdit, VST2::audioMasterAutomate,
                                         VST2::audioMasterEndEdit}));
}

TEST(CVSTPlugTest, ChunksRoundTripAndRejectWhatIsNotAState)
{
  CFakeAudioMaster host;
  CHostedEffect plug(&FillTestCore);
  ASSERT_NE(plug.effect, nullptr);
  plug.effect->setParameter(plug.effect, 1, 0.25f);
  void* data = nullptr;
  const intptr_t size = plug.Call(VST2::effGetChunk, 0, 0, &data);
  ASSERT_GT(size, 1);
  ASSERT_NE(data, nullptr);
  // Copied because the memory behind data belongs to the effect, and the test changes the state
  // and asks for more before it loads the chunk. The size counts the closing NUL, which is why it
  // must be above 1.
  const std::string chunk(static_cast<const char*>(data), static_cast<size_t>(size));
  EXPECT_EQ(chunk.back(), '\0');
  EXPECT_NE(chunk.find("<Preset"), std::string::npos);

  plug.effect->setParameter(plug.effect, 1, 0.75f);
  host.calls.clear();
  // Both the bank form (0) and the preset form (1) must load the same state. Moving Gain back to
  // 0.75 after each pass makes the second load visible and leaves 0.75 as the known value for the
  // refusals below.
  for (int isPreset : {0, 1})
  {
    EXPECT_EQ(plug.Call(VST2::effSetChunk, isPreset, size, const_cast<char*>(chunk.data())), 1);
    EXPECT_NEAR(plug.effect->getParameter(plug.effect, 1), 0.25f, 1e-6);
    plug.effect->setParameter(plug.effect, 1, 0.75f);
  }
  CVSTPlug::FromEffect(plug.effect)->OnTimer();
  EXPECT_EQ(host.Count(VST2::audioMasterAutomate), 0) << "a state load is not an edit";
  EXPECT_EQ(host.Count(VST2::audioMasterBeginEdit), 0);

  // One NUL byte: size 1 is an empty text, while sizes 0 and -5 and the null pointer must be
  // turned down before any byte is read. The garbage gets past those checks and fails only as an
  // unclosed tag.
  char nul[] = "";
  std::string garbage = "<Preset><unclosed";
  EXPECT_EQ(plug.Call(VST2::effSetChunk, 0, 1, nul), 0);
  EXPECT_EQ(plug.Call(VST2::effSetChunk, 0, 0, nul), 0);
  EXPECT_EQ(plug.Call(VST2::effSetChunk, 0, -5, nul), 0);
  EXPECT_EQ(plug.Call(VST2::effSetChunk, 0, 100, nullptr), 0);
  EXPECT_EQ(plug.Call(VST2::effSetChunk, 0, static_cast<intptr_t>(garbage.size()), garbage.data()), 0);
  EXPECT_NEAR(plug.effect->getParameter(plug.effect, 1), 0.75f, 1e-6) << "a refused chunk changes nothing";
  EXPECT_EQ(plug.Call(VST2::effGetChunk, 0, 0, nullptr), 0);
}

} // namespace
} // namespace KorvaExt::VSTPlugin
