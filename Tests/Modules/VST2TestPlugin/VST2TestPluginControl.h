#pragma once

// The control block of the configurable VST2 test plug-in: a test sets what
// the next created plug-in looks like and answers, then reads what the host
// asked of it. Plain data only, so the module and the test share it without
// sharing any code. One block per loaded copy of the module.

#include <cstdint>

namespace VST2Test {

constexpr int kMaxLog = 256;
constexpr int kMaxShellIds = 8;
constexpr int kMaxParams = 16;
constexpr int kMaxPrograms = 16;
constexpr int kMaxEvents = 64;
constexpr int32_t kExtensionTag = 0x4B6F7256; // must match the host's tag

struct SConfig
{
  bool returnNullEffect = false;
  int32_t uniqueID = 1234;
  int32_t version = 7;
  int32_t numParams = 4; // may be negative: a bad answer
  int32_t numPrograms = 2;
  int32_t numInputs = 2;
  int32_t numOutputs = 2;
  int32_t category = 1;
  bool isSynth = false;
  bool programChunks = false;
  bool hasEditor = false;
  bool editorRefuses = false;
  bool rectOnlyAfterOpen = false;
  int16_t editorWidth = 300;
  int16_t editorHeight = 200;
  bool asksSizeWindow = false;
  int32_t initialDelay = 0;
  intptr_t tailAnswer = 0;
  bool canBypass = false;
  bool receiveTimeInfo = false;
  bool cockos = false;
  // Extension: answer to "hasVantrelExtensions", whether operation 0 succeeds,
  // the level it reports, the bypass it reports.
  intptr_t extensionAnswer = 0;
  bool extensionQueryFails = false;
  int32_t extensionLevel = 2;
  int32_t extensionBypassed = 0;
  // Shell sub-plug-in ids, ended by 0.
  int32_t shellIds[kMaxShellIds] = {};
  bool acceptSpeakers = true;
  // Names: parameter 1 carries an invalid UTF-8 byte when set.
  bool badUtf8Name = false;
  char effectName[32] = "Test Gain";
  // Read live (not copied at creation), so a test can rename parameters.
  char paramNamePrefix[16] = "Param";
  // Plug-in MIDI output: each block sends this many note-ons through
  // audioMasterProcessEvents (plus one SysEx when sendSysEx).
  int sendNotesPerBlock = 0;
  bool sendSysEx = false;
  // Asks for the time info in every block.
  bool askTime = false;
  // effString2Parameter writes into the text it is given, then sets
  // parameter 0 to 0.75 and answers 1.
  bool string2ParameterWrites = false;
  // A buffer of this many bytes mapped when the plug-in is made and never
  // touched there: each block writes its next page, as a delay line far
  // longer than a block is first written.
  int32_t untouchedBufferBytes = 0;
};

struct SCall
{
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

struct SState
{
  SCall calls[kMaxLog];
  // Changed atomically by the module (std::atomic_ref), as are instances:
  // plug-ins may be called on several threads at once.
  int callCount = 0;
  int processCalls = 0;
  int processSizes[kMaxLog];
  int eventsReceived = 0;
  uint8_t midi[kMaxEvents][4];
  int32_t deltas[kMaxEvents];
  int sysexBytes[kMaxEvents];
  uint8_t sysex[kMaxEvents][16];
  int32_t eventTypes[kMaxEvents];
  intptr_t currentIdDuringEntry = -1;
  intptr_t sampleRateDuringEntry = -1;
  intptr_t lastSendAnswer = -1;
  double lastTempo = 0;
  int32_t lastTimeFlags = 0;
  int32_t lastTimeSigNum = 0;
  int32_t lastTimeSigDen = 0;
  int32_t lastSpeakerInType = 0;
  int32_t lastSpeakerInChannels = 0;
  int32_t lastSpeakerOutType = 0;
  void* lastEditorParent = nullptr;
  int chunkSetCount = 0;
  int32_t lastChunkIndex = -1;
  int lastChunkSize = 0;
  char lastStringGiven[64] = {};
  // Read it atomically (std::atomic_ref) while plug-ins open or close on
  // other threads.
  int instances = 0;
  // Read by the next processReplacing: 0 or more becomes the effect's
  // initialDelay there, reported through audioMasterIOChanged when
  // reportDelayChange (the host's answer kept), as a plug-in that settles
  // its latency while it processes.
  int32_t nextInitialDelay = -1;
  bool reportDelayChange = true;
  intptr_t lastIOChangedAnswer = -1;
  // Read live: processReplacing throws (after counting the call), as a
  // plug-in with a fault of its own may.
  bool throwFromProcess = false;
  // Read live: effSetChunk reads the chunk as text with strlen, as some
  // plug-ins do, and keeps the length it found.
  bool chunkIsText = false;
  int lastChunkTextLength = -1;
};

struct SControl
{
  SConfig config;
  SState state;
};

} // namespace VST2Test

// Exported by the module: its control block.
extern "C" VST2Test::SControl* KorvaVST2TestControl();
