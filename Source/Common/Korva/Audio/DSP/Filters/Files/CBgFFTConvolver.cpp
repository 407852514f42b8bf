/*
 * Hands each deferred stage of the convolution to a task in the worker pool, and runs a stage on
 * the calling thread when it has no task. Init and CopyFrom make the tasks after the base has set
 * up its stages, because the stage list decides which of them get one. StartStage wakes a task and
 * marks it started; WaitForStage clears the mark once the run has ended, so a second wait returns
 * at once.
 */
#include "Korva/Audio/DSP/Filters/Files/CBgFFTConvolver.h"

#include "Korva/System/Threads/CWorkerThreadsPool.h"

namespace Korva::Audio::DSP::Filters {

struct CBgFFTConvolver::CStageTask
{
  CStageTask(CBgFFTConvolver* owner, size_t stage) : owner(owner), stage(stage) {}
  ~CStageTask() { delete task; }

  void Run() { owner->RunStage(stage); }

  CBgFFTConvolver* owner;
  size_t stage;
  Core::TCommand<CStageTask> command{this, &CStageTask::Run};
  // Null when the pool could not make one: the stage then runs at once.
  System::IWaitablePoolWorkerTask* task = nullptr;
  bool started = false;
};

CBgFFTConvolver::CBgFFTConvolver() = default;

CBgFFTConvolver::~CBgFFTConvolver()
{
  DeleteTasks();
}

bool CBgFFTConvolver::Init(size_t headBlockSize, const std::vector<SConvolverStage>& stages, const float* ir,
                           size_t irLen, size_t irStride)
{
  const bool loaded = CNonUniformConvolver::Init(headBlockSize, stages, ir, irLen, irStride);
  CreateTasks();
  return loaded;
}

void CBgFFTConvolver::CopyFrom(const CBgFFTConvolver& other)
{
  CNonUniformConvolver::CopyFrom(other);
  CreateTasks();
}

void CBgFFTConvolver::CreateTasks()
{
  DeleteTasks();
  m_tasks.resize(GetStageCount());
  for (size_t stage = 0; stage < m_tasks.size(); ++stage)
  {
    if (!GetStage(stage).deferred)
      continue;
    m_tasks[stage] = std::make_unique<CStageTask>(this, stage);
    m_tasks[stage]->task =
        System::CWorkerThreadsPool::GetDefaultPool().CreateWaitableTask(&m_tasks[stage]->command, false);
  }
}

void CBgFFTConvolver::DeleteTasks()
{
  // A run in flight still uses its task object and this convolver, so started stages are collected
  // before the vector frees the tasks.
  for (size_t stage = 0; stage < m_tasks.size(); ++stage)
    WaitForStage(stage);
  m_tasks.clear();
}

void CBgFFTConvolver::StartStage(size_t stage)
{
  CStageTask* task = stage < m_tasks.size() ? m_tasks[stage].get() : nullptr;
  if (task == nullptr || task->task == nullptr)
  {
    RunStage(stage);
    return;
  }
  task->task->Wake();
  task->started = true;
}

void CBgFFTConvolver::WaitForStage(size_t stage)
{
  CStageTask* task = stage < m_tasks.size() ? m_tasks[stage].get() : nullptr;
  if (task == nullptr || !task->started)
    return;
  (void)task->task->RunIfPending();
  // Covers a run that a pool thread had already claimed; only after it may the stage be started
  // again.
  task->task->Wait();
  task->started = false;
}

} // namespace Korva::Audio::DSP::Filters
