#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace Korva::Core {
class ICommand;
} // namespace Korva::Core

namespace Korva::System {
class CWorkerThreadsPool;
class IWaitablePoolWorkerTask;
} // namespace Korva::System

namespace Korva::Audio::DSP {

// The exchange between a filter's processing thread and one worker task: the
// processing thread appends each block's input audio and MIDI and the changed
// property values to a queue, the worker takes them in blocks of its own
// size, and calls that must not run on the processing thread (freeing,
// building objects) travel as queued calls.
//
// The processing thread never waits: its operations first write into a
// staging area only it touches, then hand the staging area over to the
// shared queue under a try-lock of the exchange lock. When the worker holds
// the lock (it copies the queue in PullBlock), the staged work simply waits
// for the processing thread's next operation. So the worker sees audio, MIDI
// and property changes in the order they were made, at most one operation
// late.
//
// The queued calls have a fixed room on each side, reserved at set-up
// (ReserveNotifications): the processing thread's stage, and the queue the
// worker empties in DispatchNotifications. A hand-over moves only as many
// staged calls as the queue has room for; the others stay staged, in order,
// until a later hand-over finds room (a worker that stopped dispatching
// keeps them there). With the stage full too, a call from the processing
// thread is refused and counted, and its caller keeps what it would have
// handed over: the processing thread never grows either room.
class CBackgroundProcessBuffer
{
public:
  struct Block
  {
    int samplesCount = 0;
    CDynamicAudioStreams channels;
    bool discontinuity = false;
    bool offline = false;
    MIDI::CBufferMIDITarget midi;
  };

  using NotificationFunction = void (*)(void* argument);

  CBackgroundProcessBuffer() = default;
  CBackgroundProcessBuffer(const CBackgroundProcessBuffer&) = delete;
  CBackgroundProcessBuffer& operator=(const CBackgroundProcessBuffer&) = delete;
  // Ends the worker task, releases the held objects and runs the queued
  // calls.
  ~CBackgroundProcessBuffer();

  // Set-up, outside processing and while no worker task runs.
  void Prepare(int channelsCount, int blockSize, int blocksCount);
  void InitProperties(const IFilter& filter);
  void ReserveMIDI(int count);
  void ReserveNotifications(int count);
  // -1: the prepared channel count.
  void SetChannelsOverride(int count);
  // 0: no limit of its own. Samples beyond it are dropped, oldest first.
  void SetMaxQueueLength(int samples);
  // The command is not owned; null pool: the shared background pool.
  void StartWorkerTask(Core::ICommand* command, System::CWorkerThreadsPool* pool);
  void StopWorkerTask();
  bool HasWorkerTask() const { return m_workerTask != nullptr; }
  // Any thread. While the processing thread renders offline (its last block
  // said so), a wake from that thread also waits until the worker has run
  // after it, and the stage is handed over even when the worker holds the
  // lock: rendered results then do not depend on the worker's timing. A
  // realtime wake never waits.
  void WakeWorkerTask();
  // The processing thread: the worker is due, but the wake is left to
  // another thread (WakeWorkerIfDue), so the processing thread makes no
  // system call for it. Offline it wakes at once, as WakeWorkerTask does.
  void MarkWorkerDue();
  // Any thread but the processing one: wakes the worker when it was marked
  // due since the last such wake, and runs it on the calling thread when no
  // pool thread has taken it yet.
  void WakeWorkerIfDue();

  // Processing thread: none of these waits or allocates within the prepared
  // sizes.
  bool UpdateProperties(const IConstFilterProperties& properties);
  // Stages value index of the group as the source holds it, marked changed
  // whatever its mark there; it goes over with the next hand-over (OfferStaged
  // or any other operation). Nothing for an index outside either set.
  void StageProperty(const IConstFilterProperties& source, int group, int index);
  // Whether changed values wait, staged or queued, for the worker. True
  // also while another thread holds the lock: the worker may be there for
  // its calls rather than for the values, so the caller asks again.
  bool HasQueuedProperties();
  // Hands what is staged over to the queue when the lock is free, and
  // answers whether changed values still wait, staged or queued, for the
  // worker: an owner whose hand-over met a busy worker calls it each block
  // until it answers false.
  bool OfferStaged()
  {
    (void)TryPublish();
    return HasQueuedProperties();
  }
  // Processing thread: whether audio staged by PushBlock still waits for a
  // hand-over (it met a busy worker). An owner whose blocks stop for a while
  // offers it again until this answers false.
  bool HasStagedAudio() const { return m_stage.block.samplesCount > 0; }
  bool SetPending();
  bool SetOffline(bool offline);
  bool MarkSkipped(int samplesCount);
  void ClearWorkerBlock();
  bool PushBlock(const FilterProcessRecord& record);

  // Worker.
  void PullBlock(int samplesCount);
  const Block& GetWorkerBlock() const { return m_workerBlock; }
  Block& GetWorkerBlock() { return m_workerBlock; }
  const CFilterProperties& GetWorkerProperties() const { return m_workerProperties; }
  bool IsPropertiesReset() const { return m_propertiesReset; }
  void ReleaseWorkerPropertyReferences();
  void DispatchNotifications();

  // The worker, or any thread but the processing one: waits for the lock.
  void PostNotification(void* argument, NotificationFunction function);
  // The processing thread: staged like the rest, handed over without
  // waiting. False, with nothing posted and the refusal counted, when the
  // stage's reserved room is full: the caller keeps the object and offers
  // it again later. A caller that checked HasRoomForNotifications first is
  // never refused.
  [[nodiscard]] bool PostNotificationFromProcessing(void* argument, NotificationFunction function);
  // Any thread, the processing one included: posts the call without waiting
  // or allocating when the exchange is free and has room for it in what was
  // reserved; false, with nothing posted, otherwise.
  bool TryPostNotification(void* argument, NotificationFunction function);
  // The processing thread: whether count more calls can be staged within
  // the reserved room, that is without allocating.
  bool HasRoomForNotifications(int count) const
  {
    return m_stage.calls.GetCount() + count <= m_stage.calls.GetCapacity();
  }
  // The processing thread: calls still staged because the worker's queue
  // was full at the last hand-over. An owner whose processing may stop
  // posting offers them again (OfferStaged) until this answers false.
  bool HasStagedCalls() const { return m_stage.calls.GetCount() > 0; }
  // The calls the processing thread was refused for want of room; any
  // thread.
  std::int64_t GetRefusedCallsCount() const { return m_refusedCalls.load(std::memory_order_relaxed); }

  // Left to the owning filter for its own output exchange; a filter that
  // posts calls while holding it takes the exchange lock second.
  System::CCriticalSection& GetOutputLock() KORVA_RETURN_CAPABILITY(m_outputLock) { return m_outputLock; }

private:
  struct Notification
  {
    void* argument = nullptr;
    NotificationFunction function = nullptr;
  };
  using Notifications = Core::TDynamicVector<Notification, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  // What the processing thread did since its last hand-over. Only the
  // processing thread touches it.
  struct Stage
  {
    Block block;
    // The older staged audio was dropped: the queue restarts at hand-over.
    bool restart = false;
    bool clear = false;
    bool pending = false;
    bool hasProperties = false;
    // Samples skipped after the staged audio, and whether any were.
    int skipped = 0;
    bool skip = false;
    bool offlineChanged = false;
    // Length of the last block staged. The queue's limit follows it, as if
    // each block went over on its own: several staged blocks together would
    // raise the limit past the prepared storage.
    int lastBlockSize = 0;
    CFilterProperties properties;
    Notifications calls;
  };

  int GetLimit(int incoming) const;
  void AppendToStage(const FilterProcessRecord& record);
  // Under a try-lock; answers whether the stage was handed over.
  bool TryPublish() KORVA_EXCLUDES(m_exchangeLock);
  void PublishLocked() KORVA_REQUIRES(m_exchangeLock);
  void AppendStagedAudio() KORVA_REQUIRES(m_exchangeLock);
  void QueueSkippedSpan() KORVA_REQUIRES(m_exchangeLock);
  void DropStagedAudio();
  // Moves the staged calls the queue has reserved room for, oldest first;
  // the rest move to the front of the stage.
  void MoveStagedCalls() KORVA_REQUIRES(m_exchangeLock);
  int GetChannelsCount() const;
  // The collection holds at least count channels; new ones hold samples
  // zeros.
  static void EnsureChannels(CDynamicAudioStreams& channels, int count, int samples);

  // Belong to the worker between pulls.
  Block m_workerBlock;
  CFilterProperties m_workerProperties;
  bool m_propertiesReset = false;
  Notifications m_dispatching;

  System::CCriticalSection m_outputLock;
  // The queue between the two threads; taken second when both are held.
  System::CCriticalSection m_exchangeLock KORVA_ACQUIRED_AFTER(m_outputLock);
  Block m_queueBlock KORVA_GUARDED_BY(m_exchangeLock);
  CFilterProperties m_queuedProperties KORVA_GUARDED_BY(m_exchangeLock);
  bool m_pending KORVA_GUARDED_BY(m_exchangeLock) = false;
  // Reserved by ReserveNotifications; only the other threads' waiting
  // PostNotification grows it.
  Notifications m_calls KORVA_GUARDED_BY(m_exchangeLock);
  // Written by the processing thread only.
  std::atomic<std::int64_t> m_refusedCalls{0};

  // Set-up fields, written outside processing.
  // Runs the owner's command and notes which wake it answered.
  void RunWorkerCommand();
  bool IsOfflineProcessingThread() const;
  void NoteProcessingThread();

  System::IWaitablePoolWorkerTask* m_workerTask = nullptr;
  Core::ICommand* m_workerCommand = nullptr;
  std::unique_ptr<Core::ICommand> m_runWorkerCommand;
  // Wakes counted by offline waiters, and the count the last finished run
  // had seen when it started: a run that started after a wake answers it.
  std::atomic<uint64_t> m_wakeSerial{0};
  std::atomic<uint64_t> m_answeredSerial{0};
  // Set by MarkWorkerDue, taken by WakeWorkerIfDue.
  std::atomic<bool> m_wakeDue{false};
  // The thread the processing entries last ran on.
  std::atomic<std::thread::id> m_processingThread{};
  int m_blocksCount = 0;
  int m_maxQueueLength = 0;
  int m_forcedChannels = -1;
  int m_preparedChannels = 0;
  int m_preparedSamples = 0;

  Stage m_stage;
};

} // namespace Korva::Audio::DSP
