#include "Korva/Audio/DSP/Filters/Files/CFileRecorder.h"

#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Pitch/PitchEffectsSupport.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Threads/CThread.h"
#include "Platform/CoreFoundation/UnicodeText.h"

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kInteger;

namespace {

const CBaseCoreDSPFilter::CParamInfos& RecorderParams()
{
  static const auto* const table = NewParamTable({new CParamInfo(
      kInteger, "Record", "", "", new DataModel::Objects::CEnumToText("Off;Arm;On", 0, false), 0.0, 2.0, 0.0)});
  return *table;
}

int ModeOf(const IConstFilterProperties& properties)
{
  const auto& values = properties.GetInputParamsValues();
  return values.GetCount() > 0 ? std::clamp(RoundHalfAway(values.GetValue(0)), 0, 2) : 0;
}

const char* TextOf(const IConstFilterProperties& properties, int index)
{
  const auto& strings = properties.GetInputStringsValues();
  const TextItem* item = index < strings.GetCount() ? strings.GetValue(index) : nullptr;
  return item != nullptr && item->Get() != nullptr ? item->Get() : "";
}

// The system's text for an errno value (strerror's own buffer is shared by
// every thread).
std::string ErrorText(int error)
{
  char buffer[256] = {};
  return strerror_r(error, buffer, sizeof(buffer));
}

std::string LocalStamp()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%d %H-%M-%S", &local);
  return text;
}

// The leaf name of a recording: the stamp and the counter come on top of the
// user's name, so a name that fits the file system on its own (up to
// NAME_MAX bytes) would make no file at all; it is cut instead, at a whole
// character, so that the name stays readable.
std::string FittingLeaf(const std::string& stem, const std::string& suffix)
{
  const size_t room = NAME_MAX > suffix.size() ? NAME_MAX - suffix.size() : 0;
  if (stem.size() <= room)
    return stem + suffix;
  const int cut = Platform::GetCharacterBoundaryAtOrBefore(stem.c_str(), static_cast<int>(room));
  return stem.substr(0, static_cast<size_t>(cut)) + suffix;
}

} // namespace

CFileRecorder::CFileRecorder(const Settings& settings)
    : m_processInfo(CProcessInfo::InputOnly{}, std::max(settings.channelsCount, 1))
{
  InstallInfos(settings);
}

// The copy has its own exchange, writer and worker, records nothing and has
// no file open.
CFileRecorder::CFileRecorder(const CFileRecorder& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_processInfo(source.m_processInfo), m_latency(source.m_latency),
      m_offset(source.m_offset), m_strings(source.m_strings), m_stringsDirty(source.m_stringsDirty)
{
  m_inputStrings.SetSize(2);
  m_inputStrings.GetItem(kDirectory) = DataModel::Objects::CStringInfo(source.m_inputStrings.GetItem(kDirectory));
  m_inputStrings.GetItem(kFile) = DataModel::Objects::CStringInfo(source.m_inputStrings.GetItem(kFile));
  m_outputStrings.SetSize(2);
  m_outputStrings.GetItem(kFilePath) = DataModel::Objects::CStringInfo("File Path");
  m_outputStrings.GetItem(kStatus) = DataModel::Objects::CStringInfo("Status");
  SetInputParamsInfo(RecorderParams());
}

// What the audio thread handed over is still written: a recording stopped
// just before the recorder goes is not lost.
CFileRecorder::~CFileRecorder()
{
  m_exchange.StopWorkerTask();
  if (m_sampleRate != 0.0)
  {
    (void)m_exchange.OfferStaged();
    Work();
  }
  CloseFile();
}

void CFileRecorder::InstallInfos(const Settings& settings)
{
  SetInputParamsInfo(RecorderParams());
  m_inputStrings.SetSize(2);
  m_inputStrings.GetItem(kDirectory) = DataModel::Objects::CStringInfo("Directory", "", settings.directory.c_str());
  m_inputStrings.GetItem(kFile) = DataModel::Objects::CStringInfo("File", "", settings.fileName.c_str());
  m_outputStrings.SetSize(2);
  m_outputStrings.GetItem(kFilePath) = DataModel::Objects::CStringInfo("File Path");
  m_outputStrings.GetItem(kStatus) = DataModel::Objects::CStringInfo("Status");
  m_stringsDirty.SetSize(2);
}

const IConstFilterProductInfo& CFileRecorder::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "File Recorder", "1.0", kCopyright, "", 13);
  return info;
}

void CFileRecorder::SetLatencyCompensation(int latency, int offset)
{
  m_latency = latency;
  m_offset = offset;
}

void CFileRecorder::BeginActivation(const FilterProcessRecord* record)
{
  int64_t start = -1;
  if (record != nullptr && record->transport != nullptr && record->transport->IsPlaying())
    start = std::max<int64_t>(0, record->transport->GetSamplePosition() + m_offset + m_latency);
  m_startPosition.store(start, std::memory_order_relaxed);
  m_latencyShared.store(m_latency, std::memory_order_relaxed);
  m_recordedSamples = 0;
  m_stopAt.store(-1, std::memory_order_relaxed);
  // Emptied first, so that a worker that sees the new generation takes no
  // samples of the recording before.
  m_exchange.ClearWorkerBlock();
  m_generation.fetch_add(1, std::memory_order_release);
}

void CFileRecorder::EndActivation()
{
  m_stopAt.store(m_recordedSamples, std::memory_order_release);
}

void CFileRecorder::SetProperties(const IConstFilterProperties& properties)
{
  const bool wasRecording = IsRecording();
  if (properties.GetInputParamsValues().GetCount() > 0)
    m_mode = ModeOf(properties);
  if (!wasRecording && IsRecording())
    BeginActivation(nullptr);
  else if (wasRecording && !IsRecording())
    EndActivation();
  Wake(m_exchange.UpdateProperties(properties) || wasRecording != IsRecording());
}

void CFileRecorder::Wake(bool changed)
{
  if (!changed || !m_exchange.HasWorkerTask())
    return;
  m_exchange.WakeWorkerTask();
  if (m_offline)
    WaitForWorker();
}

// Offline rendering has no deadline: the worker catches up before the next
// block (10 s at most), offered again what the exchange staged meanwhile.
void CFileRecorder::WaitForWorker()
{
  const uint64_t runs = m_workerRuns.load(std::memory_order_acquire);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (m_workerRuns.load(std::memory_order_acquire) == runs && std::chrono::steady_clock::now() < deadline)
  {
    (void)m_exchange.OfferStaged();
    m_exchange.WakeWorkerTask();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CFileRecorder::OnSkipSamples(int samplesCount)
{
  if (IsFileOpen() || IsRecording())
    Wake(m_exchange.MarkSkipped(samplesCount));
}

void CFileRecorder::OnInitialize(const FilterInitRecord& record, bool changed)
{
  if (changed)
  {
    m_exchange.StopWorkerTask();
    m_offline = record.offline;
    const int inputs = std::max(m_inputsInUse, 0);
    const int block = record.maxBlockSize;
    const int blocks =
        block <= 0 ? 8 : std::max(8, static_cast<int>(m_sampleRate / (4.0 * block) + 0.5));
    m_exchange.Prepare(inputs, std::max(block, 1), blocks);
    m_exchange.InitProperties(*this);
    CloseFile();
    m_writer.SetFormat(inputs, std::max(block, 1), m_sampleRate);
    m_hostRecording = false;
    m_hostRecordingShared.store(false);
  }
  else
  {
    if (record.offline && !m_offline)
      m_exchange.StopWorkerTask();
    m_offline = record.offline;
  }
  if (!m_exchange.HasWorkerTask())
    m_exchange.StartWorkerTask(&m_work, nullptr);
}

void CFileRecorder::DoProcess(const FilterProcessRecord& record)
{
  if (record.offline != m_offline)
  {
    m_offline = record.offline;
    if (m_offline)
    {
      m_exchange.StopWorkerTask();
      m_exchange.StartWorkerTask(&m_work, nullptr);
    }
  }
  if (record.inputs == nullptr)
    return;
  const bool wasRecording = IsRecording();
  if (record.transport != nullptr)
    m_hostRecording = record.transport->IsRecording();
  m_hostRecordingShared.store(m_hostRecording, std::memory_order_relaxed);
  bool changed = false;
  if (record.variations != nullptr)
  {
    m_mode = ModeOf(record.variations->GetStartProperties());
    m_mode = ModeOf(record.variations->GetEndProperties());
    changed = m_exchange.UpdateProperties(record.variations->GetStartProperties());
    changed = m_exchange.UpdateProperties(record.variations->GetEndProperties()) || changed;
  }
  const bool recording = IsRecording();
  if (recording && !wasRecording)
    BeginActivation(&record);
  else if (wasRecording && !recording)
    EndActivation();
  // The tail of a stopped recording follows it until the worker has closed
  // the file.
  if (recording || wasRecording || IsFileOpen() || m_stopAt.load(std::memory_order_relaxed) >= 0)
    changed = m_exchange.PushBlock(record) || changed;
  if (recording)
    m_recordedSamples += record.samplesCount;
  Wake(changed || recording != wasRecording);
}

bool CFileRecorder::UpdateOutputData()
{
  // Outputs are collected next to the audio: a busy worker leaves them for
  // the next time.
  if (!m_exchange.GetOutputLock().TryLock())
    return false;
  const bool changed = m_outputsChanged;
  if (changed)
  {
    if (m_strings.SetValue(kFilePath, m_pathText.c_str()))
      m_stringsDirty.GetItem(kFilePath).SetDirty();
    if (m_strings.SetValue(kStatus, m_statusText.c_str()))
      m_stringsDirty.GetItem(kStatus).SetDirty();
    m_outputsChanged = false;
  }
  m_exchange.GetOutputLock().Unlock();
  return changed;
}

// --- Worker -----------------------------------------------------------------

size_t CFileRecorder::WriteToFile(void* file, const void* source, size_t bytes)
{
  return std::fwrite(source, 1, bytes, static_cast<FILE*>(file));
}

bool CFileRecorder::SeekFile(void* file, int64_t offset, int origin)
{
  return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), origin) == 0;
}

void CFileRecorder::CloseFile()
{
  m_writer.Close();
  if (m_file != nullptr)
  {
    std::fclose(m_file);
    m_file = nullptr;
  }
  m_openPath.clear();
  m_fileOpen.store(false, std::memory_order_release);
}

void CFileRecorder::ReportStatus(const std::string& text)
{
  if (!text.empty() && text != m_toldProblem)
    System::AddThreadLogMessage(Core::IMessageLog::kError, ("File Recorder: " + text).c_str());
  m_toldProblem = text;
  Core::CScopedLock lock(&m_exchange.GetOutputLock());
  if (m_statusText != text)
  {
    m_statusText = text;
    m_outputsChanged = true;
  }
}

std::string CFileRecorder::OpenFreeName(const std::string& folder, const std::string& stem)
{
  const int latency = m_latencyShared.load(std::memory_order_relaxed);
  const int64_t start = m_startPosition.load(std::memory_order_relaxed);
  for (int index = 0; index < 999999999; ++index)
  {
    const std::string candidate =
        folder + FittingLeaf(stem, (index == 0 ? "" : "-" + std::to_string(index)) + ".wav");
    // Created only when the name is free, so no earlier recording (or any
    // other file) is ever overwritten, even by another recorder at the same
    // moment.
    const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
      if (errno == EEXIST)
        continue;
      m_openError = errno;
      return "";
    }
    m_file = ::fdopen(descriptor, "wb");
    if (m_file == nullptr)
    {
      m_openError = errno;
      ::close(descriptor);
      return "";
    }
    // Unbuffered, so that what a write reports is what reached the file: a
    // disk that fills up mid-block leaves a file whose header, written at
    // the close, states exactly the samples it holds (a stream buffer that
    // cannot be flushed would also fail the seek back to the header, and
    // the file would read as empty).
    (void)std::setvbuf(m_file, nullptr, _IONBF, 0);
    if (!m_writer.Open(&CFileRecorder::WriteToFile, &CFileRecorder::SeekFile, m_file, latency, start))
    {
      m_openError = errno != 0 ? errno : EIO;
      CloseFile();
      (void)::unlink(candidate.c_str());
      return "";
    }
    m_openPath = candidate;
    m_fileOpen.store(true, std::memory_order_release);
    return candidate;
  }
  return "";
}

std::string CFileRecorder::OpenNewFile(const CFilterProperties& properties)
{
  Core::CCharString directory(TextOf(properties, kDirectory));
  System::NormalizePath(directory);
  Core::CCharString path(directory);
  System::AppendPathElement(path, TextOf(properties, kFile));
  System::NormalizePath(path);
  // A "File" that names nothing inside the directory ("", ".", "a/..")
  // would take the directory's own name and record beside it: the default
  // name records inside it instead.
  char* named = System::GetFileNameWithoutExtension(path);
  const bool nameless = named == nullptr || *named == '\0' || std::strcmp(path.GetString(), directory.GetString()) == 0;
  delete[] named;
  if (nameless)
  {
    path = directory;
    const char* fallback = m_inputStrings.GetItem(kFile).GetDefault();
    System::AppendPathElement(path, fallback != nullptr && *fallback != '\0' ? fallback : "Recording");
    System::NormalizePath(path);
  }
  char* folderPart = System::GetFolderPart(path);
  const std::string folder = folderPart != nullptr ? folderPart : "";
  delete[] folderPart;
  // Why the folder could not be made is the reason to tell, rather than
  // the missing folder the open then meets.
  int folderError = 0;
  errno = 0;
  if (!folder.empty() && !System::CreateFolderRecursive(folder.c_str()))
    folderError = errno != 0 ? errno : ENOTDIR;
  char* namePart = System::GetFileNameWithoutExtension(path);
  std::string name = namePart != nullptr ? namePart : "";
  delete[] namePart;
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == ':' || c == '\\'; }, '_');
  m_openFolder = folder;
  m_openError = 0;
  std::string opened = OpenFreeName(folder, LocalStamp() + " " + name);
  if (opened.empty() && m_openError == ENOENT && folderError != 0)
    m_openError = folderError;
  return opened;
}

// The worker writes exactly the recorded samples and, after the stop, as
// many more as the latency it trims from the start, then closes the file:
// the audio thread says how many samples the recording took (the stop
// point), so a stop never depends on when the worker runs.
void CFileRecorder::Work()
{
  m_exchange.PullBlock(0);
  const CFilterProperties& properties = m_exchange.GetWorkerProperties();
  const uint64_t generation = m_generation.load(std::memory_order_acquire);
  const int64_t stopAt = m_stopAt.load(std::memory_order_acquire);
  if (generation != m_fileGeneration)
  {
    // A new recording; one not yet finished ends here.
    CloseFile();
    m_fileGeneration = generation;
    m_taken = 0;
    m_openWanted = true;
  }
  bool attempted = false;
  std::string chosen;
  const int64_t tail = std::max(m_latencyShared.load(std::memory_order_relaxed), 0);
  const int64_t limit = stopAt >= 0 ? stopAt + tail : INT64_MAX;
  // Also for a recording that stopped before the worker came to it. An
  // unwritable folder is tried again while the recording lasts.
  if (m_openWanted && limit > 0 && !IsFileOpen())
  {
    attempted = true;
    chosen = OpenNewFile(properties);
    m_openWanted = chosen.empty();
    // Before the writing below, whose failure may follow in this same run.
    ReportStatus(chosen.empty() ? "Cannot record into \"" + m_openFolder + "\": " +
                                      ErrorText(m_openError != 0 ? m_openError : EIO) + "."
                                : std::string());
  }
  const CBackgroundProcessBuffer::Block& block = m_exchange.GetWorkerBlock();
  if (IsFileOpen())
  {
    const int count = static_cast<int>(std::clamp<int64_t>(limit - m_taken, 0, block.samplesCount));
    errno = 0;
    if (count > 0 && !m_writer.Write(block.channels, count))
    {
      // Later blocks would leave a gap in the file, or land on a frame cut
      // in two: the file ends here, finished with what it holds.
      const int error = errno != 0 ? errno : EIO;
      const std::string path = m_openPath;
      CloseFile();
      ReportStatus("The recording into \"" + path + "\" stopped: " + ErrorText(error) +
                   ". What was written before is kept.");
    }
    m_taken += count;
    if (m_taken >= limit)
      CloseFile();
  }
  if (stopAt >= 0)
    m_openWanted = false;
  if (attempted)
  {
    Core::CScopedLock lock(&m_exchange.GetOutputLock());
    m_pathText = chosen;
    m_outputsChanged = true;
  }
  m_exchange.ReleaseWorkerPropertyReferences();
  m_exchange.DispatchNotifications();
  m_workerRuns.fetch_add(1, std::memory_order_release);
}

} // namespace Korva::Audio::DSP::Filters
