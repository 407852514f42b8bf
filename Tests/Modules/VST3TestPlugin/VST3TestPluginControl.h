#pragma once

// What a test tells our VST3 test module before it creates the module's
// classes, and what the module records of the host's calls. The module
// exports "KorvaVST3TestControl", which returns its one control record.
// Both sides are built by the same compiler from this header.
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KorvaTests::VST3 {
struct STestParam
{
  Steinberg::Vst::ParamID id = 0;
  std::string title;
  std::string units;
  Steinberg::int32 stepCount = 0;
  double defaultNormalized = 0.0;
  Steinberg::int32 flags = Steinberg::Vst::ParameterInfo::kCanAutomate;
  double plainMin = 0.0;
  double plainMax = 1.0;
  Steinberg::Vst::UnitID unitId = Steinberg::Vst::kRootUnitId;
  // getParameterInfo fails for it.
  bool infoFails = false;
  // getParamStringByValue fails for it.
  bool textFails = false;
};

// Which bus arrangements the processor takes.
enum class EArrangements
{
  kAny,          // every arrangement with at most maxChannelsPerBus per bus
  kMainsMatch,   // as kAny, and the main input and output have as many channels
  kNoEmptyAux,   // as kMainsMatch, and no auxiliary bus may be kEmpty
  kRefuseAll,
};

struct SBus
{
  int channels = 2;
  bool defaultActive = true;
  std::string name = "Bus";
};

struct SMidiAssignment
{
  int channel = 0; // 0 to 15
  Steinberg::Vst::CtrlNumber controller = 0;
  Steinberg::Vst::ParamID id = 0;
};

struct STestConfig
{
  std::vector<SBus> inputs{SBus{2, true, "Main In"}};
  std::vector<SBus> outputs{SBus{2, true, "Main Out"}};
  int eventInputs = 1;
  int eventOutputs = 1;
  EArrangements arrangements = EArrangements::kMainsMatch;
  int maxChannelsPerBus = 8;
  bool setupProcessingFails = false;
  Steinberg::uint32 latency = 0;
  Steinberg::uint32 tail = 0;
  // Parameter id 0, when listed, is the gain: output = input x 2 x value.
  std::vector<STestParam> params;
  // Automatable real parameters added after params, ids 100000 + i.
  int extraParams = 0;
  bool offerMidiMapping = false;
  std::vector<SMidiAssignment> midiAssignments;
  bool offerUnitInfo = false;
  // The unit of each MIDI channel of event input 0; -2 makes the lookup fail.
  Steinberg::Vst::UnitID channelUnits[16] = {};
  // Sent on the output event list in every non-empty block.
  int sysExOutBytes = 0;
  bool noteOutPerBlock = false;
  // When not kNoParamId, each block writes this value to the output changes.
  Steinberg::Vst::ParamID outputParamId = Steinberg::Vst::kNoParamId;
  double outputParamValue = 0.0;
  // A program list of the root unit (none at 0); getProgramName fails for
  // the unnamed program.
  int programCount = 0;
  int unnamedProgram = -1;
  // The factory answers IPluginFactory2, giving the audio class these
  // sub-categories, vendor "Korva Class Vendor" and version "1.2.3".
  bool offerFactory2 = true;
  std::string subCategories = "Fx";
  // createView("editor") gives an X11 view.
  bool offerEditor = false;
  // The controller's own state until it is given another.
  std::string controllerState;
  // Keep a record of each process call (allocates; off for the allocation test).
  bool recordProcess = true;
  // After each block, write 7 into every input channel and clear every
  // channel pointer it was handed, as a careless plug-in may.
  bool scribbleAfterProcess = false;
};

struct SPoint
{
  Steinberg::Vst::ParamID id;
  Steinberg::int32 offset;
  double value;
};

struct SProcessCall
{
  Steinberg::int32 numSamples = 0;
  Steinberg::int32 mode = 0;
  const float* firstInput = nullptr;
  const float* firstOutput = nullptr;
  std::vector<int> inputBusChannels;
  std::vector<int> outputBusChannels;
  std::vector<SPoint> points;
  std::vector<Steinberg::Vst::Event> events;
  std::vector<std::vector<Steinberg::uint8>> sysEx;
  bool hasContext = false;
  Steinberg::Vst::ProcessContext context{};
};

struct SControllerSet
{
  Steinberg::Vst::ParamID id;
  double value;
  std::thread::id thread;
};

struct SBusActivation
{
  Steinberg::Vst::BusDirection direction;
  Steinberg::int32 index;
  bool active;
};

struct STestLog
{
  std::mutex lock;
  int setBusArrangementsCalls = 0;
  std::vector<std::vector<Steinberg::Vst::SpeakerArrangement>> acceptedArrangements;
  int setupProcessingCalls = 0;
  Steinberg::Vst::ProcessSetup lastSetup{};
  std::vector<SBusActivation> activations;
  int setActiveTrue = 0;
  int setActiveFalse = 0;
  int setProcessingTrue = 0;
  int setProcessingFalse = 0;
  int processCalls = 0;
  int zeroSampleCalls = 0;
  std::vector<SProcessCall> calls;
  std::vector<SControllerSet> controllerSets;
  int componentsAlive = 0;
  int controllersAlive = 0;
  int moduleEntries = 0;
  int moduleExits = 0;
  int viewsAlive = 0;
  int viewCallsWithoutFrame = 0;
  // getLatencySamples calls, and the thread of the last one.
  int latencyQueries = 0;
  std::thread::id lastLatencyThread;
};

struct STestControl
{
  STestConfig config;
  STestLog log;
  // The component handler the last controller was given (not counted).
  Steinberg::Vst::IComponentHandler* lastHandler = nullptr;
  // Read live, so that a test changes the latency of an instance already
  // made: 0 or more is what getLatencySamples answers instead of
  // config.latency.
  std::atomic<int> liveLatency{-1};
  // The next process call with samples reports a latency change through
  // lastHandler, as a plug-in that changes its latency while it processes.
  std::atomic<bool> reportLatencyInProcess{false};
  void Reset()
  {
    config = STestConfig();
    liveLatency = -1;
    reportLatencyInProcess = false;
    std::lock_guard<std::mutex> guard(log.lock);
    const int components = log.componentsAlive;
    const int controllers = log.controllersAlive;
    const int entries = log.moduleEntries;
    const int exits = log.moduleExits;
    log.setBusArrangementsCalls = 0;
    log.acceptedArrangements.clear();
    log.setupProcessingCalls = 0;
    log.lastSetup = {};
    log.activations.clear();
    log.setActiveTrue = log.setActiveFalse = 0;
    log.setProcessingTrue = log.setProcessingFalse = 0;
    log.processCalls = log.zeroSampleCalls = 0;
    log.calls.clear();
    log.controllerSets.clear();
    log.latencyQueries = 0;
    log.lastLatencyThread = {};
    log.componentsAlive = components;
    log.controllersAlive = controllers;
    log.moduleEntries = entries;
    log.moduleExits = exits;
    lastHandler = nullptr;
  }
};

using CGetControl = STestControl* (*)();

inline constexpr Steinberg::Vst::ProgramListID kProgramListId = 7;

// Class ids of the module's two classes.
inline constexpr Steinberg::uint32 kComponentUid[4] = {0x4B6F7276, 0x61543301, 0x436F6D70, 0x6F6E656E};
inline constexpr Steinberg::uint32 kControllerUid[4] = {0x4B6F7276, 0x61543301, 0x436F6E74, 0x726F6C6C};
} // namespace KorvaTests::VST3
