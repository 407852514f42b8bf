#pragma once

// A unit's input or output element as the AU base keeps it: its stream
// format, its name and its buffers. Inputs pull from the host's render
// callback; outputs render into the host's buffers or their own. A unit may
// make elements of its own classes (CAUBase::CreateElement), which answer
// the channel-layout properties; the base's elements have no layout.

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

  // The layout tags the element offers: their number, copied to tags when
  // given (room for that number).
  virtual uint32_t GetChannelLayoutTags(AudioChannelLayoutTag* tags);
  // The element's layout, copied to layout when given: the size of the
  // platform's record, 0 when the element has none.
  virtual uint32_t GetAudioChannelLayout(AudioChannelLayout* layout, bool& writable);
  virtual OSStatus SetAudioChannelLayout(const AudioChannelLayout& layout);
  virtual OSStatus RemoveAudioChannelLayout();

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
  // During a render of this element: whether the host gave buffers without
  // data, so the element renders into buffers that are not the host's and
  // the host gets back the list the element then points at.
  bool IsRenderingIntoOwnBuffer() const { return m_renderingIntoOwnBuffer; }
  void SetRenderingIntoOwnBuffer(bool own) { m_renderingIntoOwnBuffer = own; }

private:
  bool m_willAllocate = true;
  bool m_renderingIntoOwnBuffer = false;
};
} // namespace AU
