#pragma once

#include "Korva/Audio/DSP/Convolution/CNonUniformConvolver.h"
#include "Korva/Core/Events/TCommand.h"

#include <memory>
#include <vector>

namespace Korva::System {
class IWaitablePoolWorkerTask;
} // namespace Korva::System

namespace Korva::Audio::DSP::Filters {

// The convolver effect's convolver: its deferred stages run on tasks of the
// realtime worker pool, one task per stage, each started when the stage's
// block of input is complete and collected when the next one is. When the
// collecting call finds the task still unclaimed it runs it itself, so a
// pool without free threads only costs time, never output.
class CBgFFTConvolver : public CNonUniformConvolver
{
public:
  CBgFFTConvolver();
  CBgFFTConvolver(const CBgFFTConvolver&) = delete;
  CBgFFTConvolver& operator=(const CBgFFTConvolver&) = delete;
  // Collects the runs in flight before the buffers go.
  ~CBgFFTConvolver() override;

  // The base's Init and CopyFrom, then a task for each deferred stage (off
  // the audio thread: creating a task allocates).
  bool Init(size_t headBlockSize, const std::vector<SConvolverStage>& stages, const float* ir, size_t irLen,
            size_t irStride = 1);
  void CopyFrom(const CBgFFTConvolver& other);

protected:
  void StartStage(size_t stage) override;
  void WaitForStage(size_t stage) override;

private:
  struct CStageTask;

  void CreateTasks();
  void DeleteTasks();

  // By stage; null for the immediate ones.
  std::vector<std::unique_ptr<CStageTask>> m_tasks;
};

} // namespace Korva::Audio::DSP::Filters
