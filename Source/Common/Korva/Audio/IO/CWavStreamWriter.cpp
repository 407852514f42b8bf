#include <Korva/Audio/IO/CWavStreamWriter.h>

#include <Korva/Audio/DSP/Streams/AudioStreamFunctions.h>
#include <Korva/Audio/DSP/Streams/CEmptyStreams.h>
#include <Korva/Containers/TVectorAdapter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korva::Audio {

namespace {

constexpr int kDefaultBlockFrames = 1024;
// From this much sample data on the file is finished as RF64.
constexpr uint64_t kRf64DataSize = uint64_t(1) << 31;
const uint8_t kZeroUmid[64] = {};

using CStreamsView = Containers::TVectorAdapter<DSP::CAudioStream, DSP::IAudioStream, Core::Array<DSP::CAudioStream>>;

} // namespace

struct CWavStreamWriter::CFileRecord
{
  WavDataFormat form{};
  CWavCodec writer{};
  WavMetadata broadcastWave{};

  CFileRecord()
  {
    broadcastWave.bext.description = "";
    broadcastWave.bext.originatorName = "";
    broadcastWave.bext.originatorReference = "";
    broadcastWave.bext.umid = kZeroUmid;
  }
};

CWavStreamWriter::CWavStreamWriter() : m_file(std::make_unique<CFileRecord>()) {}

CWavStreamWriter::~CWavStreamWriter() { Close(); }

void CWavStreamWriter::SetFormat(int channels, int blockFrames, double sampleRate)
{
  const uint32_t rate = uint32_t(std::max(0.0, std::round(sampleRate)));
  channels = std::max(channels, 0);
  if (m_open && (m_file->form.channels != uint32_t(channels) || m_file->form.sampleRate != rate))
    Close();
  m_file->form = WavDataFormat{WAV_CONTAINER_RIFF, WAVE_FORMAT_IEEE_FLOAT, uint32_t(channels), rate, 32};
  ResizeBuffer(blockFrames < 0 ? kDefaultBlockFrames : blockFrames);
}

void CWavStreamWriter::ResizeBuffer(int blockFrames)
{
  const int channels = int(m_file->form.channels);
  m_blockFrames = blockFrames;
  m_interleaveBuffer.SetSize(channels * blockFrames);
  m_channelViews.SetSize(channels);
  for (int i = 0; i < channels; ++i)
    m_channelViews[i].Attach(m_interleaveBuffer.GetData(), blockFrames, i, channels, /*owned=*/false);
  // Room for the views of a block's later frames, so that the block where
  // dropping ends allocates nothing either.
  m_sourceViews.SetCapacity(std::max(m_sourceViews.GetCapacity(), channels));
}

bool CWavStreamWriter::Open(const char* path, int latency, int64_t timeReference)
{
  Close();
  FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
  if (file == nullptr)
    return false;
  // From here on the writer closes the file.
  if (OpenSink(StdioWrite, StdioSeek, file, latency, timeReference))
    return true;
  std::fclose(file);
  return false;
}

bool CWavStreamWriter::Open(WavWriteProc onWrite, WavSeekProc onSeek, void* userData, int latency,
                            int64_t timeReference)
{
  Close();
  return OpenSink(onWrite, onSeek, userData, latency, timeReference);
}

bool CWavStreamWriter::OpenSink(WavWriteProc onWrite, WavSeekProc onSeek, void* userData, int latency,
                                int64_t timeReference)
{
  m_latency = latency;
  m_skipCounter = latency;
  // The reader refuses files without channels or rate, so none is written.
  if (m_file->form.channels == 0 || m_file->form.sampleRate == 0)
    return false;
  const bool withBroadcastWave = timeReference >= 0;
  if (withBroadcastWave)
  {
    m_file->broadcastWave.type = WAV_METADATA_TYPE_BEXT;
    m_file->broadcastWave.bext.timeReference = uint64_t(timeReference);
  }
  m_open = CWavCodec::InitStreamWrite(&m_file->writer, onWrite, onSeek, userData, &m_file->form,
                                      withBroadcastWave ? &m_file->broadcastWave : nullptr,
                                      withBroadcastWave ? 1 : 0) != 0;
  if (!m_open)
    return false;
  MarkSizesOpenEnded();
  if (m_skipCounter < 0 && m_blockFrames > 0)
  {
    DSP::CEmptyStreams silence(int(m_file->form.channels), m_blockFrames);
    for (int left = -m_skipCounter; left > 0; left -= m_blockFrames)
      WriteBlock(silence, std::min(left, m_blockFrames), 0);
    m_skipCounter = 0;
  }
  return true;
}

bool CWavStreamWriter::Write(const DSP::IConstAudioStreams& streams, int frames)
{
  if (!m_open)
    return false;
  const int counter = m_skipCounter;
  if (counter > 0)
  {
    m_skipCounter = counter - frames;
    if (m_skipCounter >= 0)
      return true;
    m_skipCounter = 0;
    return WriteBlock(streams, frames - counter, counter);
  }
  const bool written = WriteBlock(streams, frames, 0);
  if (counter < 0)
    m_skipCounter = std::min(0, m_skipCounter + frames);
  return written;
}

bool CWavStreamWriter::RequestStop()
{
  if (m_latency > 0)
  {
    m_skipCounter = -m_latency;
    m_latency = 0;
    return false;
  }
  return m_skipCounter >= 0;
}

void CWavStreamWriter::Close()
{
  if (!m_open)
    return;
  CWavCodec& writer = m_file->writer;
  if (writer.dataChunkDataSize >= kRf64DataSize)
    writer.container = WAV_CONTAINER_RF64;
  // Closes the FILE too when the writer made it.
  CWavCodec::Close(&writer);
  m_open = false;
}

// Until the close writes the real sizes, the header states the largest ones
// RIFF has, which the readers (ours, libsndfile, sox) take as "up to the end
// of the file": a recording cut off by a crash, a killed host or a pulled
// disk still reads up to where it stopped, where sizes of 0 would read as
// empty.
void CWavStreamWriter::MarkSizesOpenEnded()
{
  CWavCodec& writer = m_file->writer;
  if (writer.onSeek == nullptr || writer.dataChunkDataPos < 8)
    return;
  static constexpr uint8_t kOpenEnded[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const auto patch = [&writer](uint64_t position) {
    return writer.onSeek(writer.userData, int64_t(position), 0) &&
           writer.onWrite(writer.userData, kOpenEnded, sizeof(kOpenEnded)) == sizeof(kOpenEnded);
  };
  (void)(patch(4) && patch(writer.dataChunkDataPos - 4));
  (void)writer.onSeek(writer.userData, int64_t(writer.dataChunkDataPos), 0);
}

void CWavStreamWriter::ViewSourcesFrom(const DSP::IConstAudioStreams& streams, int startFrame)
{
  // The copy reads no source beyond the file's channels.
  const int count = std::min(streams.GetCount(), int(m_file->form.channels));
  m_sourceViews.SetSize(count);
  for (int i = 0; i < count; ++i)
  {
    // A silent source reads as zeros, so the view needs no flag of its own.
    const DSP::IAudioStream& source = *streams.GetAt(i);
    const float* data = source.GetReadData();
    const int stride = source.GetStride();
    m_sourceViews[i].Attach(data != nullptr ? const_cast<float*>(data) + ptrdiff_t(startFrame) * stride : nullptr,
                            std::max(source.GetSize() - startFrame, 0), 0, stride, /*owned=*/false);
  }
}

bool CWavStreamWriter::WriteBlock(const DSP::IConstAudioStreams& streams, int frames, int startFrame)
{
  if (frames > m_blockFrames)
    ResizeBuffer(frames);
  if (m_interleaveBuffer.GetData() == nullptr || frames <= 0)
    return frames == 0;
  CStreamsView views(&m_channelViews);
  if (streams.GetCount() == 0)
    std::fill_n(m_interleaveBuffer.GetData(), size_t(frames) * m_file->form.channels, 0.0f);
  else if (startFrame > 0)
  {
    ViewSourcesFrom(streams, startFrame);
    DSP::CopyStreams(CStreamsView(&m_sourceViews), views, frames);
  }
  else
    DSP::CopyStreams(streams, views, frames);

  CWavCodec& writer = m_file->writer;
  const auto* bytes = reinterpret_cast<const uint8_t*>(m_interleaveBuffer.GetData());
  size_t left = size_t(frames) * m_file->form.channels * sizeof(float);
  uint64_t written = 0;
  while (left > 0)
  {
    const size_t n = CWavCodec::WriteRaw(&writer, bytes + written, left);
    if (n == 0)
      break;
    written += n;
    left -= n;
  }
  return written * 8 / 32 / m_file->form.channels == uint64_t(frames);
}

} // namespace Korva::Audio
