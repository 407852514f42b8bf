#include "Korva/Audio/DSP/Filters/Files/CBgFFTConvolver.h"

#include "Korva/System/CWorkerThreadsPool.h"

namespace Korva::Audio::DSP::Filters {

CBgFFTConvolver::CBgFFTConvolver()
    : m_task(System::CWorkerThreadsPool::GetDefaultPool().CreateWaitableTask(&m_command, false))
{}

CBgFFTConvolver::~CBgFFTConvolver()
{
  waitForBackgroundProcessing();
  delete m_task;
}

void CBgFFTConvolver::startBackgroundProcessing()
{
  if (m_task == nullptr)
  {
    doBackgroundProcessing();
    return;
  }
  m_task->Wake();
  m_started = true;
}

void CBgFFTConvolver::waitForBackgroundProcessing()
{
  if (!m_started)
    return;
  (void)m_task->RunIfPending();
  m_task->Wait();
  m_started = false;
}

} // namespace Korva::Audio::DSP::Filters
