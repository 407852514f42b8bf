// Network frames as the audio server reads them from a connection, and the
// messages inside them as the server decodes them.
//
// The first input byte picks how the bytes trickle in (the largest read);
// the rest is the connection's byte stream. Properties:
// - the reader gives the same frames, and refuses the same headers, whatever
//   the reads deliver (one byte at a time, or all at once);
// - a frame written again reads back without a refused header;
// - every frame read is within the payload bound and re-frames to bytes that
//   read back to the same payload;
// - every message the server handles leaves its stream buffer consistent
//   (channels as set up, fill within the ring) and every reply it writes is
//   one well-formed frame holding "Ok" or a data object;
// - what reaches the owner is finite: raw samples that are no number, and
//   damaged compressed frames, come out of the stream buffer as numbers
//   (silence), counted as damaged audio; its MIDI never exceeds one event
//   per sample of its ring.

#include "Common/Korva/Audio/IO/TCPIO/CScriptedStream.h"
#include "FuzzCheck.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace {

using namespace Korva::Audio::IO::TCPIO;
using Korva::Tests::CScriptedStream;

struct Read
{
  int result;
  CMessageBuffer payload;
};

std::vector<Read> ReadAll(const std::vector<uint8_t>& bytes, size_t largestRead, int* rejected = nullptr)
{
  // 0: every read gets all it asks for.
  std::deque<size_t> sizes;
  for (size_t i = 0; largestRead > 0 && i < bytes.size(); ++i)
    sizes.push_back(1 + (i * 7919) % largestRead);
  CScriptedStream stream(bytes, sizes);
  CFrameReader reader;
  std::vector<Read> reads;
  // Each call consumes at least one byte or fails: bounded by the input.
  for (size_t call = 0; call <= bytes.size() + 1; ++call)
  {
    Read read;
    read.result = reader.ReadMessageFrame(stream, read.payload, 0);
    if (read.result < 0)
      break;
    reads.push_back(std::move(read));
  }
  if (rejected != nullptr)
    *rejected = reader.GetRejectedHeaders();
  return reads;
}

void CheckReplies(const std::vector<uint8_t>& written)
{
  CScriptedStream replies(written);
  CFrameReader reader;
  CMessageBuffer payload;
  while (replies.GetPosition() < written.size())
  {
    const int read = reader.ReadMessageFrame(replies, payload, 0);
    KORVA_FUZZ_CHECK(read > 0);
    Korva::Serialization::CMemDataObject object;
    KORVA_FUZZ_CHECK(IsPingReply(payload) || ParseMessage(payload.data(), payload.size(), object));
  }
}

// Everything the buffer holds, pulled as the owner's audio thread would.
void CheckBufferedAudioIsFinite(CNetworkStreamBuffer& buffer)
{
  const int fill = buffer.GetFill();
  const int ringSize = buffer.GetRingSize();
  if (fill <= 0)
    return;
  Korva::Audio::DSP::CDynamicAudioStreams outputs;
  outputs.SetSize(2);
  for (int c = 0; c < 2; ++c)
    outputs.GetItem(c).SetSize(fill);
  Korva::Audio::DSP::FilterProcessRecord block;
  block.outputs = &outputs;
  block.samplesCount = fill;
  Korva::Audio::MIDI::CBufferMIDITarget midi;
  block.midiOutput = &midi;
  buffer.Pull(block, true, nullptr);
  KORVA_FUZZ_CHECK(midi.GetStoredCount() <= ringSize);
  for (int c = 0; c < 2; ++c)
  {
    const Korva::Audio::DSP::AudioStreamView view = outputs.GetItem(c).GetReadView();
    for (int i = 0; !view.silent && view.data != nullptr && i < view.size; ++i)
      KORVA_FUZZ_CHECK(std::isfinite(view.data[static_cast<ptrdiff_t>(i) * view.stride]));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const size_t largestRead = data[0] % 16;
  const std::vector<uint8_t> bytes(data + 1, data + size);

  int wholeRejected = 0;
  int trickledRejected = 0;
  const std::vector<Read> whole = ReadAll(bytes, 0, &wholeRejected);
  const std::vector<Read> trickled = ReadAll(bytes, largestRead == 0 ? 1 : largestRead, &trickledRejected);
  KORVA_FUZZ_CHECK(whole.size() == trickled.size());
  KORVA_FUZZ_CHECK(wholeRejected == trickledRejected);
  for (size_t i = 0; i < whole.size(); ++i)
  {
    KORVA_FUZZ_CHECK(whole[i].result == trickled[i].result);
    KORVA_FUZZ_CHECK(whole[i].payload == trickled[i].payload);
  }

  ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, 48000);
  CNetworkStreamBuffer& buffer = *server.GetBuffer();
  buffer.SetChannels(2, 4096);
  const int ringSize = buffer.GetRingSize();
  for (const Read& read : whole)
  {
    KORVA_FUZZ_CHECK(read.result == static_cast<int>(read.payload.size()));
    if (read.result == 0)
      continue;
    KORVA_FUZZ_CHECK(read.payload.size() <= kMaxFramePayload);
    CScriptedStream reframed;
    KORVA_FUZZ_CHECK(WriteMessageFrame(reframed, read.payload.data(), read.payload.size()));
    int againRejected = 0;
    const std::vector<Read> again = ReadAll(reframed.GetWritten(), 0, &againRejected);
    KORVA_FUZZ_CHECK(again.size() == 1 && again[0].payload == read.payload);
    KORVA_FUZZ_CHECK(againRejected == 0);

    CScriptedStream replies;
    server.HandleMessage(read.payload.data(), read.payload.size(), replies);
    KORVA_FUZZ_CHECK(buffer.GetChannelsCount() == 2);
    KORVA_FUZZ_CHECK(buffer.GetFill() >= 0 && buffer.GetFill() <= ringSize);
    CheckReplies(replies.GetWritten());
  }
  CheckBufferedAudioIsFinite(buffer);
  return 0;
}
