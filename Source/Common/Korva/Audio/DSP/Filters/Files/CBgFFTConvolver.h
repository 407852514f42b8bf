#pragma once

#include "Korva/Audio/DSP/TwoStageFFTConvolver.h"
#include "Korva/Core/TCommand.h"

namespace Korva::System {
class IWaitablePoolWorkerTask;
} // namespace Korva::System

namespace Korva::Audio::DSP::Filters {

// The two-stage convolver whose long tail runs on a task of the realtime
// worker pool: the tail of one tail block is started when its input is
// complete and collected one tail block later. When the collecting call
// finds the task still unclaimed it runs it itself, so a pool without free
// threads only costs time, never output.
class CBgFFTConvolver : public fftconvolver::TwoStageFFTConvolver
{
public:
  CBgFFTConvolver();
  CBgFFTConvolver(const CBgFFTConvolver&) = delete;
  CBgFFTConvolver& operator=(const CBgFFTConvolver&) = delete;
  // Collects a run in flight before the buffers go.
  ~CBgFFTConvolver() override;

protected:
  void startBackgroundProcessing() override;
  void waitForBackgroundProcessing() override;

private:
  void RunTail() { doBackgroundProcessing(); }

  Core::TCommand<CBgFFTConvolver> m_command{this, &CBgFFTConvolver::RunTail};
  System::IWaitablePoolWorkerTask* m_task = nullptr;
  bool m_started = false;
};

} // namespace Korva::Audio::DSP::Filters
