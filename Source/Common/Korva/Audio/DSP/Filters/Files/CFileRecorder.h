#pragma once

#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/CFixedTextValues.h"
#include "Korva/Audio/IO/CWavStreamWriter.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Korva::Audio::DSP::Filters {

// Records its input to 32-bit float WAV files: "Record" "On" records, "Arm"
// records while the host transport records. Every recording goes to a new
// file "<Directory>/<sub-folders of File>/<local start time> <name>.wav",
// with "-1", "-2" ... when that name is taken; an existing file is never
// opened for writing. The owner's declared latency is trimmed from the start
// and written after the stop, so the file holds exactly the recorded span,
// and a recording started while the host plays carries the host position in
// a broadcast-wave chunk.
//
// "Status" stays empty while recordings go well. A folder that cannot be
// written, or a file the disk stops taking (a full disk), is said there and
// in the process's message log; a file that stops being written is closed
// at once, so it holds every sample the disk took, readable.
//
// Threads: the audio thread only hands its blocks to the exchange (without
// waiting); the worker opens, writes and closes the files. They share the
// recording generation, the host recording flag, the start position and the
// file-open flag as atomics, and the output texts under the exchange's output
// lock.
class CFileRecorder : public CBaseCoreDSPFilter
{
public:
  struct Settings
  {
    int channelsCount = 2;
    std::string fileName = "Recording";
    std::string directory;
  };

  enum ERecord
  {
    kOff,
    kArm,
    kOn
  };
  enum EString
  {
    kDirectory,
    kFile
  };
  enum EOutputString
  {
    kFilePath,
    kStatus
  };

  explicit CFileRecorder(const Settings& settings);
  CFileRecorder(const CFileRecorder& source);
  ~CFileRecorder() override;

  IFilter* Clone() const override { return new CFileRecorder(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void SetProperties(const IConstFilterProperties& properties) override;
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override { return m_strings; }
  const DirtyFlags& GetOutputStringsDirtyFlags() const override { return m_stringsDirty; }
  void OnSkipSamples(int samplesCount) override;
  void OnInitialize(const FilterInitRecord& record, bool changed) override;
  void OnReset() override { (void)m_exchange.SetPending(); }
  void DoProcess(const FilterProcessRecord& record) override;
  bool IsGenerator() const override { return true; }

  // The owner's processing latency before each block; offset 0 from the
  // owner.
  void SetLatencyCompensation(int latency, int offset);

  // Whether the worker has a file open (any thread).
  bool IsFileOpen() const { return m_fileOpen.load(std::memory_order_acquire); }

private:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  void InstallInfos(const Settings& settings);
  bool IsRecording() const { return m_mode == kOn || (m_mode == kArm && m_hostRecording); }
  // Audio thread: a new activation gets a new generation, a start position
  // and an empty exchange block.
  void BeginActivation(const FilterProcessRecord* record);
  // Audio thread: the recording ends after the samples it took so far.
  void EndActivation();
  void Wake(bool changed);
  void WaitForWorker();

  // Worker.
  void Work();
  // Opens the file of a new recording; its path, or empty when the folder
  // cannot be written.
  std::string OpenNewFile(const CFilterProperties& properties);
  void CloseFile();
  // Creates the first free name of stem in folder ("", "-1", "-2" ...
  // before ".wav"), never opening an existing file; empty when the folder
  // cannot be written (m_openError then holds the reason).
  std::string OpenFreeName(const std::string& folder, const std::string& stem);
  // Sets "Status" to text and, when it is a new problem, tells the log.
  void ReportStatus(const std::string& text);
  static size_t WriteToFile(void* file, const void* source, size_t bytes);
  static bool SeekFile(void* file, int64_t offset, int origin);

  CProcessInfo m_processInfo;
  CBackgroundProcessBuffer m_exchange;
  Core::TCommand<CFileRecorder> m_work{this, &CFileRecorder::Work};

  // The audio thread's.
  int m_mode = kOff;
  bool m_hostRecording = false;
  bool m_offline = false;
  int m_latency = 0;
  int m_offset = 0;
  // Samples taken by the current or last recording.
  int64_t m_recordedSamples = 0;

  // Shared; each written by one side.
  std::atomic<uint64_t> m_generation{0};
  std::atomic<bool> m_hostRecordingShared{false};
  std::atomic<int64_t> m_startPosition{-1};
  std::atomic<int> m_latencyShared{0};
  std::atomic<bool> m_fileOpen{false};
  // The samples the stopped recording took; -1 while it lasts.
  std::atomic<int64_t> m_stopAt{-1};
  std::atomic<uint64_t> m_workerRuns{0};

  // The worker's.
  uint64_t m_fileGeneration = 0;
  // Samples of the current recording taken from the exchange.
  int64_t m_taken = 0;
  bool m_openWanted = false;
  Audio::CWavStreamWriter m_writer;
  FILE* m_file = nullptr;
  // The open file's path, and the folder and errno of the last open that
  // failed.
  std::string m_openPath;
  std::string m_openFolder;
  int m_openError = 0;
  // The last problem told to the log, so that an open tried again on every
  // run of a recording is told once.
  std::string m_toldProblem;

  // The exchange's output lock's.
  std::string m_pathText KORVA_GUARDED_BY(m_exchange.GetOutputLock());
  std::string m_statusText KORVA_GUARDED_BY(m_exchange.GetOutputLock());
  bool m_outputsChanged KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = true;

  CFixedTextValues m_strings{2, 2048};
  CDirtyFlags m_stringsDirty;
};

} // namespace Korva::Audio::DSP::Filters
