#pragma once

#include "Platform/AudioUnit/CAAudioChannelLayout.h"
#include "Platform/AudioUnit/CAUElement.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace KorvaExt::AUPlugin {

// The unit's input or output element for the one host that asks elements
// for their channel layouts and sets them (Live, see CAUPlug): it offers the
// unit's layout tags of its direction and keeps a layout of its own, made
// for its channel count when the host first asks and again when that count
// changed, replaced by one the host sets for as many channels.
//
// Threads: the host's main thread, as the element's other properties.
template <class TElement>
class TAUPlugElement final : public TElement
{
public:
  // tags: the unit's list, which outlives its elements.
  explicit TAUPlugElement(const std::vector<AU::AudioChannelLayoutTag>& tags) : m_tags(tags) {}

  uint32_t GetChannelLayoutTags(AU::AudioChannelLayoutTag* tags) override
  {
    if (tags != nullptr)
      std::copy(m_tags.begin(), m_tags.end(), tags);
    return static_cast<uint32_t>(m_tags.size());
  }

  uint32_t GetAudioChannelLayout(AU::AudioChannelLayout* layout, bool& writable) override
  {
    if (m_layout == nullptr || m_layout->NumberChannels() != this->GetNumberOfChannels())
      m_layout = std::make_unique<AU::CAAudioChannelLayout>(this->GetNumberOfChannels());
    if (layout != nullptr)
      *layout = m_layout->GetLayout();
    writable = true;
    return m_layout->GetByteSize();
  }

  AU::OSStatus SetAudioChannelLayout(const AU::AudioChannelLayout& layout) override
  {
    if (AU::CAAudioChannelLayout::NumberChannels(layout) != this->GetNumberOfChannels())
      return AU::kAudioUnitErr_InvalidPropertyValue;
    m_layout = std::make_unique<AU::CAAudioChannelLayout>(layout);
    return AU::noErr;
  }

  AU::OSStatus RemoveAudioChannelLayout() override
  {
    m_layout.reset();
    return AU::noErr;
  }

private:
  const std::vector<AU::AudioChannelLayoutTag>& m_tags;
  std::unique_ptr<AU::CAAudioChannelLayout> m_layout;
};

using CAUPlugInputElement = TAUPlugElement<AU::CAUInputElement>;
using CAUPlugOutputElement = TAUPlugElement<AU::CAUOutputElement>;

} // namespace KorvaExt::AUPlugin
