/*
 * Handles ownership for channel sets over an array of streams or over a single one. An owning set
 * frees what it holds on destruction or replacement, and the count follows the pointer, so a null
 * one always gives 0 channels.
 */
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"

namespace Korva::Audio::DSP {

CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool owned)
    : m_streams(streams), m_owned(owned), m_count(streams != nullptr ? count : 0)
{
}

CAudioStreams::~CAudioStreams()
{
  if (m_owned)
    delete[] m_streams;
}

void CAudioStreams::Attach(int count, CAudioStream* streams, bool owned)
{
  // Passing the array already held deletes nothing, so its count or ownership alone can change.
  if (m_owned && streams != m_streams)
    delete[] m_streams;
  m_streams = streams;
  m_owned = owned;
  m_count = streams != nullptr ? count : 0;
}

CAudioStreamToStreams::CAudioStreamToStreams(IAudioStream* stream, bool owned)
    : m_stream(stream), m_owned(owned), m_count(stream != nullptr ? 1 : 0)
{
}

CAudioStreamToStreams::~CAudioStreamToStreams()
{
  if (m_owned)
    delete m_stream;
}

void CAudioStreamToStreams::SetStream(IAudioStream* stream, bool owned)
{
  if (m_owned && stream != m_stream)
    delete m_stream;
  m_stream = stream;
  m_owned = owned;
  m_count = stream != nullptr ? 1 : 0;
}

} // namespace Korva::Audio::DSP
