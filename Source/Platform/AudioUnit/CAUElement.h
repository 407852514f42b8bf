#pragma once

// A unit's input or output element as the AU base keeps it: its stream
// format, its name and its buffers. Inputs pull from the host's render
// callback; outputs render into the host's buffers or their own.

#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <string>
#include <vector>

namespace AU {
class CAUElement
{
public:
  CAUElement() = default;
  CAUElement(const CAUElement&) = delete;
  CAUElement& operator=(const CAUElement&) = delete;
  virtual ~CAUElement() = default;

  const AudioStreamBasicDescription& GetStreamFormat() const { return m_format; }
  void SetStreamFormat(const AudioStreamBasicDescription& format) { m_format = format; }
  uint32_t GetNumberOfChannels() const { return m_format.mChannelsPerFrame; }
  // Keeps the sample rate and interleaving.
  void ChangeNumberChannels(uint32_t channels) { m_format.mChannelsPerFrame = channels; }
  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  // Points the list at the element's own storage, one buffer per channel of
  // the format, holding frames samples (storage grows to fit).
  void PrepareBuffer(uint32_t frames);
  AudioBufferList& GetBufferList() { return m_list; }
  void SetBufferList(const AudioBufferList& list) { m_list = list; }

private:
  AudioStreamBasicDescription m_format;
  std::string m_name;
  std::vector<float> m_storage;
  AudioBufferList m_list;
};

class CAUInputElement : public CAUElement
{
public:
  void SetRenderCallback(const AURenderCallbackStruct& callback) { m_callback = callback; }
  // Connected: the host gave a render callback.
  bool IsActive() const { return m_callback.inputProc != nullptr; }
  // Renders the host's input for frames into the element's buffers.
  OSStatus PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, AudioUnitElement element,
                     uint32_t frames);

private:
  AURenderCallbackStruct m_callback;
};

class CAUOutputElement : public CAUElement
{
public:
  // Whether the element renders into its own storage when the host gives
  // buffers without data; true unless the host said otherwise.
  bool WillAllocateBuffer() const { return m_willAllocate; }
  void SetWillAllocateBuffer(bool willAllocate) { m_willAllocate = willAllocate; }

private:
  bool m_willAllocate = true;
};
} // namespace AU
