#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"

namespace PluginsFilters {

// The first channels of another channel set, as a channel set: how a plug-in
// is given only the working channels it takes. Not owned; no bounds test.
class CStreamsWindow : public Korva::Audio::DSP::IAudioStreams
{
public:
  void Show(Korva::Audio::DSP::IAudioStreams* source, int count)
  {
    m_source = source;
    m_count = source != nullptr ? count : 0;
  }
  int GetCount() const override { return m_count; }
  const Korva::Audio::DSP::IAudioStream* GetAt(int index) const override { return m_source->GetAt(index); }
  Korva::Audio::DSP::IAudioStream* GetAt(int index) override { return m_source->GetAt(index); }

private:
  Korva::Audio::DSP::IAudioStreams* m_source = nullptr;
  int m_count = 0;
};

} // namespace PluginsFilters
