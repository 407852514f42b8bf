#pragma once

// The few Audio Unit records, ids and result codes that our AU wrapper and
// our AU host exchange, declared from their published descriptions. Linux has
// no Audio Unit host: these stand in for the system's so that the wrapper's
// platform-neutral logic (buses, formats, render, MIDI, state, parameters,
// transport) is real code that our own fake hosts drive. Only what the
// wrapper and the host use is declared; names keep the platform's spelling
// so the code reads as it would against the real interface.

#include <cstdint>
#include <string>
#include <vector>

namespace AU {

using OSStatus = int32_t;
using AudioUnitPropertyID = uint32_t;
using AudioUnitScope = uint32_t;
using AudioUnitElement = uint32_t;
using AudioUnitParameterID = uint32_t;
using AudioUnitParameterValue = float;
using AudioUnitRenderActionFlags = uint32_t;
using AudioChannelLayoutTag = uint32_t;

// Four-character codes, first character in the most significant byte.
constexpr uint32_t FourCC(const char (&code)[5])
{
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// Results.
constexpr OSStatus noErr = 0;
constexpr OSStatus fnfErr = -43;
constexpr OSStatus memFullErr = -108;
constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
// The component's executable is missing, does not load or lacks its
// factory function; the component's factory made no unit.
constexpr OSStatus kAudioComponentErr_FileNotFound = -66754;
constexpr OSStatus kAudioComponentErr_InstanceInvalidated = -66749;
// Instantiation in another process, which this system does not offer.
constexpr OSStatus kAudioComponentErr_NotPermitted = -66748;

// Scopes.
constexpr AudioUnitScope kAudioUnitScope_Global = 0;
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

// Component types.
constexpr uint32_t kAudioUnitType_Effect = FourCC("aufx");
constexpr uint32_t kAudioUnitType_MusicEffect = FourCC("aumf");
constexpr uint32_t kAudioUnitType_MIDIProcessor = FourCC("aumi");
constexpr uint32_t kAudioUnitType_MusicDevice = FourCC("aumu");

struct AudioComponentDescription
{
  uint32_t componentType = 0;
  uint32_t componentSubType = 0;
  uint32_t componentManufacturer = 0;
  uint32_t componentFlags = 0;
  uint32_t componentFlagsMask = 0;
};

// Properties.
enum : AudioUnitPropertyID
{
  kAudioUnitProperty_ClassInfo = 0,
  kAudioUnitProperty_ParameterList = 3,
  kAudioUnitProperty_ParameterInfo = 4,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  kAudioUnitProperty_SupportedNumChannels = 13,
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  kAudioUnitProperty_AudioChannelLayout = 19,
  kAudioUnitProperty_TailTime = 20,
  kAudioUnitProperty_BypassEffect = 21,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_FactoryPresets = 24,
  kAudioUnitProperty_HostCallbacks = 27,
  kAudioUnitProperty_InPlaceProcessing = 29,
  kAudioUnitProperty_ElementName = 30,
  kAudioUnitProperty_CocoaUI = 31,
  kAudioUnitProperty_SupportedChannelLayoutTags = 32,
  kAudioUnitProperty_ParameterStringFromValue = 33,
  kAudioUnitProperty_PresentPreset = 36,
  kAudioUnitProperty_OfflineRender = 37,
  kAudioUnitProperty_ParameterValueFromString = 38,
  kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
  kAudioUnitProperty_MIDIOutputCallback = 48,
  kAudioUnitProperty_RenderContextObserver = 60,
  kMusicDeviceProperty_InstrumentCount = 1000,
};

// Render action flags.
constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_OutputIsSilence = 0x10;

// Time stamps.
constexpr uint32_t kAudioTimeStampSampleTimeValid = 0x1;
constexpr uint32_t kAudioTimeStampSMPTETimeValid = 0x10;

struct SMPTETime
{
  int16_t mSubframes = 0;
  int16_t mSubframeDivisor = 0;
  uint32_t mCounter = 0;
  uint32_t mType = 0;
  uint32_t mFlags = 0;
  int16_t mHours = 0;
  int16_t mMinutes = 0;
  int16_t mSeconds = 0;
  int16_t mFrames = 0;
};

struct AudioTimeStamp
{
  double mSampleTime = 0.0;
  uint64_t mHostTime = 0;
  double mRateScalar = 0.0;
  uint64_t mWordClockTime = 0;
  SMPTETime mSMPTETime;
  uint32_t mFlags = 0;
  uint32_t mReserved = 0;
};

// Buffers. The platform's list is a variable-length record; ours holds up to
// kMaxBuffers, more than any host here passes.
struct AudioBuffer
{
  uint32_t mNumberChannels = 0;
  uint32_t mDataByteSize = 0;
  void* mData = nullptr;
};

struct AudioBufferList
{
  static constexpr uint32_t kMaxBuffers = 64;
  uint32_t mNumberBuffers = 0;
  AudioBuffer mBuffers[kMaxBuffers];
};

// Channel layouts (kAudioUnitProperty_AudioChannelLayout): a tag's low 16
// bits carry its number of channels; the tag 0 says the descriptions name
// the channels one by one. The platform's record is variable-length; ours
// holds its descriptions in a vector.
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_UseChannelDescriptions = 0;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_UseChannelBitmap = 1u << 16;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Mono = (100u << 16) | 1;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Stereo = (101u << 16) | 2;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_Quadraphonic = (108u << 16) | 4;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_MPEG_5_0_A = (117u << 16) | 5;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_MPEG_5_1_A = (121u << 16) | 6;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_MPEG_6_1_A = (125u << 16) | 7;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_MPEG_7_1_A = (126u << 16) | 8;
constexpr AudioChannelLayoutTag kAudioChannelLayoutTag_DiscreteInOrder = 147u << 16;

struct AudioChannelDescription
{
  uint32_t mChannelLabel = 0;
  uint32_t mChannelFlags = 0;
  float mCoordinates[3] = {};
};

struct AudioChannelLayout
{
  AudioChannelLayoutTag mChannelLayoutTag = kAudioChannelLayoutTag_UseChannelDescriptions;
  uint32_t mChannelBitmap = 0;
  std::vector<AudioChannelDescription> mChannelDescriptions;
};

// One channel-count pair of kAudioUnitProperty_SupportedNumChannels.
struct AUChannelInfo
{
  int16_t inChannels = 0;
  int16_t outChannels = 0;
};

// A stream format: only what the wrapper reads (the rest is linear PCM
// 32-bit float, non-interleaved).
struct AudioStreamBasicDescription
{
  double mSampleRate = 44100.0;
  uint32_t mChannelsPerFrame = 2;
  bool nonInterleaved = true;
};

// Parameter information.
constexpr uint32_t kAudioUnitParameterUnit_Boolean = 2;
constexpr uint32_t kAudioUnitParameterUnit_CustomUnit = 26;
constexpr uint32_t kAudioUnitParameterFlag_CFNameRelease = 0x00000010;
constexpr uint32_t kAudioUnitParameterFlag_HasCFNameString = 0x08000000;
constexpr uint32_t kAudioUnitParameterFlag_IsElementMeta = 0x20000000;
constexpr uint32_t kAudioUnitParameterFlag_IsReadable = 0x40000000;
constexpr uint32_t kAudioUnitParameterFlag_IsWritable = 0x80000000;
constexpr uint32_t kAudioUnitParameterFlag_CanRamp = 0x02000000;
constexpr uint32_t kAudioUnitParameterFlag_IsHighResolution = 0x00800000;
constexpr uint32_t kAudioUnitParameterFlag_ValuesHaveStrings = 0x00200000;

// The platform hands names as CF strings the host releases; ours are
// values the host owns outright.
struct AudioUnitParameterInfo
{
  char name[52] = {};
  std::string cfNameString;
  uint32_t unit = 0;
  std::string unitName;
  bool hasUnitName = false;
  float minValue = 0.0f;
  float maxValue = 0.0f;
  float defaultValue = 0.0f;
  uint32_t flags = 0;
};

// kAudioUnitProperty_ParameterStringFromValue (size 24 on the platform).
struct AudioUnitParameterStringFromValue
{
  AudioUnitParameterID inParamID = 0;
  const AudioUnitParameterValue* inValue = nullptr;
  std::string outString;
  bool hasString = false;
};

// kAudioUnitProperty_ParameterValueFromString (size 24 on the platform).
struct AudioUnitParameterValueFromString
{
  AudioUnitParameterID inParamID = 0;
  const char* inString = nullptr;
  AudioUnitParameterValue outValue = 0.0f;
};

struct AUPreset
{
  int32_t presetNumber = 0;
  std::string presetName;
};

// kAudioUnitProperty_HostCallbacks.
using HostCallback_GetBeatAndTempo = OSStatus (*)(void* userData, double* beat, double* tempo);
using HostCallback_GetMusicalTimeLocation = OSStatus (*)(void* userData, uint32_t* deltaSampleOffsetToNextBeat,
                                                         float* timeSigNumerator, uint32_t* timeSigDenominator,
                                                         double* currentMeasureDownBeat);
using HostCallback_GetTransportState = OSStatus (*)(void* userData, bool* isPlaying, bool* transportStateChanged,
                                                    double* currentSampleInTimeLine, bool* isCycling,
                                                    double* cycleStartBeat, double* cycleEndBeat);
using HostCallback_GetTransportState2 = OSStatus (*)(void* userData, bool* isPlaying, bool* isRecording,
                                                     bool* transportStateChanged, double* currentSampleInTimeLine,
                                                     bool* isCycling, double* cycleStartBeat, double* cycleEndBeat);

struct HostCallbackInfo
{
  void* hostUserData = nullptr;
  HostCallback_GetBeatAndTempo beatAndTempoProc = nullptr;
  HostCallback_GetMusicalTimeLocation musicalTimeLocationProc = nullptr;
  HostCallback_GetTransportState transportStateProc = nullptr;
  HostCallback_GetTransportState2 transportStateProc2 = nullptr;
};

// MIDI output.
struct MIDIPacket
{
  uint64_t timeStamp = 0;
  uint16_t length = 0;
  uint8_t data[256] = {};
};

struct MIDIPacketList
{
  uint32_t numPackets = 0;
  MIDIPacket packet[1];
};

using AUMIDIOutputCallback = OSStatus (*)(void* userData, const AudioTimeStamp* timeStamp, uint32_t midiOutNum,
                                          const MIDIPacketList* packets);

struct AUMIDIOutputCallbackStruct
{
  AUMIDIOutputCallback midiOutputCallback = nullptr;
  void* userData = nullptr;
};

// What a host tells a unit about the thread that renders it: the OS audio
// work group that thread belongs to (none where the system has none).
struct AudioUnitRenderContext
{
  void* workgroup = nullptr;
  uint32_t reserved[6] = {};
};
// The observer a unit hands out (kAudioUnitProperty_RenderContextObserver),
// called on the render thread before a render whose context changed.
using AURenderContextObserver = void (*)(const AudioUnitRenderContext* context);

// An input's source: the host's render callback.
using AURenderCallback = OSStatus (*)(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                                      uint32_t bus, uint32_t frames, AudioBufferList* data);

struct AURenderCallbackStruct
{
  AURenderCallback inputProc = nullptr;
  void* inputProcRefCon = nullptr;
};

// A unit as the toolbox's functions name it: its component instance (the
// plug-in interface block the factory function returned).
struct AudioComponentPlugInInterface;
using AudioUnit = AudioComponentPlugInInterface*;

// Property listeners.
using AudioUnitPropertyListenerProc = void (*)(void* userData, AudioUnit unit, AudioUnitPropertyID id,
                                               AudioUnitScope scope, AudioUnitElement element);

} // namespace AU
