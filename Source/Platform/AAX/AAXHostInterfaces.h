#pragma once

// The host's side of an AAX instance as the wrapper calls it: the
// controller (stem formats, sample rate, latency, packets, notifications),
// the transport, the automation delegate, and the algorithm context the
// host hands the process procedure. Declared from their published
// descriptions, only with what the wrapper uses; our fake hosts implement
// them.

#include "Platform/AAX/AAXTypes.h"

namespace AAX {

class AAX_IController
{
public:
  virtual Result GetInputStemFormat(StemFormat* format) const = 0;
  virtual Result GetOutputStemFormat(StemFormat* format) const = 0;
  virtual Result GetSampleRate(float* rate) const = 0;
  virtual Result SetSignalLatency(int32_t samples) = 0;
  // Posts data on a context field (a data input port).
  virtual Result PostPacket(uint32_t field, const void* data, uint32_t size) = 0;
  virtual Result SendNotification(uint32_t type, const void* data, uint32_t size) = 0;
  virtual ~AAX_IController() = default;
};

class AAX_ITransport
{
public:
  virtual Result GetCurrentTempo(double* tempo) const = 0;
  virtual Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
  virtual Result IsTransportPlaying(bool* playing) const = 0;
  virtual Result GetCurrentNativeSampleLocation(int64_t* location) const = 0;
  virtual Result GetCurrentTickPosition(int64_t* ticks) const = 0;
  virtual Result GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick) const = 0;
  virtual Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks, int64_t location) const = 0;
  virtual Result GetTicksPerQuarter(uint32_t* ticks) const = 0;
  virtual Result GetTimeCodeInfo(int32_t* frameRate, int32_t* offset) const = 0;
  virtual ~AAX_ITransport() = default;
};

// One tick of the host's transport in quarter notes.
constexpr double kTicksPerQuarter = 960000.0;

class AAX_IAutomationDelegate
{
public:
  virtual Result PostTouchRequest(const char* identifier) = 0;
  virtual Result PostReleaseRequest(const char* identifier) = 0;
  virtual Result PostSetValueRequest(const char* identifier, double normalized) = 0;
  virtual ~AAX_IAutomationDelegate() = default;
};

// The fields of the algorithm context, in the order the description
// registers them.
enum EContextField : uint32_t
{
  kField_MasterBypass = 0,
  kField_Algorithm = 1,
  kField_AudioInputs = 2,
  kField_AudioOutputs = 3,
  kField_BufferLength = 4,
  kField_MIDIInput = 5,
  kField_MIDIOutput = 6,
  kField_SideChain = 7,
  kFieldCount = 8,
};

// One instance's context: a pointer per registered field.
struct SAlgorithmContext
{
  const void* master = nullptr;
  void* const* algorithm = nullptr; // points at the posted algorithm pointer
  const float* const* inputs = nullptr;
  float* const* outputs = nullptr;
  const int32_t* bufferLength = nullptr;
  AAX_IMIDINode* midiInput = nullptr;
  AAX_IMIDINode* midiOutput = nullptr;
  const int32_t* sideChain = nullptr;
};

// Notification types the wrapper reads.
constexpr uint32_t kNotification_ProcessingState = FourCC("AXPr");
constexpr uint32_t kNotification_OfflineOn = FourCC("AXof");
constexpr uint32_t kNotification_OfflineOff = FourCC("AXox");
constexpr uint32_t kNotification_TrackName = FourCC("AXtn");
constexpr uint32_t kNotification_TransportState = FourCC("AXts");
constexpr uint32_t kNotification_ParameterName = FourCC("AXpn");
constexpr uint32_t kNotification_ParameterMapping = FourCC("AXpm");
// Custom data the editor asks for: the plug-in's editor object.
constexpr uint32_t kCustomData_Editor = FourCC("igui");

} // namespace AAX
