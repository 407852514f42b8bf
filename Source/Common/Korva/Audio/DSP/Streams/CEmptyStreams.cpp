/*
 * Sets a silent set's channel count and its one stream's length.
 */
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"

namespace Korva::Audio::DSP {

CEmptyStreams::CEmptyStreams(int channelsCount, int samplesCount)
    : m_channelsCount(channelsCount), m_stream(samplesCount)
{
}

} // namespace Korva::Audio::DSP
