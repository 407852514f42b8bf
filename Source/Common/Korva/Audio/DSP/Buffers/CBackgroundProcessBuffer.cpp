/*
 * Carries audio, events, property changes and notifications between a processing thread that
 * should not wait and a worker run by a thread pool. The processing thread collects everything in
 * m_stage without locking; TryPublish moves it into the queue under m_exchangeLock, or leaves it
 * staged for a later call when the lock is busy. PullBlock then moves samples from the queue to
 * the worker's own block. Notifications gather in m_calls, from both sides, until
 * DispatchNotifications runs them. Offline, the processing thread waits for the lock and for the
 * worker's answer instead of going on without them.
 */
#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace Korva::Audio::DSP {

namespace {

// Samples reserved per channel when the block size times the block count is not in 1..2^28.
constexpr int kDefaultChannelSize = 256;

// count samples of source from offset on; silence and streams without memory
// read as zeros.
void CopySamples(const IAudioStream* source, int offset, float* destination, int count)
{
  const float* data = source != nullptr && !source->IsSilent() ? source->GetReadData() : nullptr;
  // A source that ends too early gives zeros for the whole span, not just for the missing part.
  if (data == nullptr || offset + count > source->GetSize())
  {
    std::fill(destination, destination + count, 0.0f);
    return;
  }
  const int stride = source->GetStride();
  for (int index = 0; index < count; ++index)
    destination[index] = data[(offset + index) * stride];
}

float* GetSamplesForWriting(CDynamicAudioStream& channel, int size)
{
  channel.SetSize(size);
  // The flag has to go, since CopySamples reads a silent stream as zeros whatever was written to
  // it.
  if (channel.IsSilent())
    channel.SetSilent(false);
  return channel.GetWriteData();
}

// Appends the events at or after first, shifted so that first lands on at,
// while the target has room.
void AppendEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int first, int at,
                  MIDI::CBufferMIDITarget& target)
{
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const MIDI::IConstMIDIEvent& event = *events.GetAt(index);
    if (!(event.GetTime() >= first))
      continue;
    if (target.GetStoredCount() >= target.GetCapacity())
      return;
    MIDI::CMIDIEvent shifted(event);
    // With first 256 and at 512, an event at 300 moves to 556, keeping its distance to the samples
    // copied with the same two offsets.
    shifted.SetTime(event.GetTime() - first + at);
    target.AddEvent(shifted);
  }
}

// Bounds an index into a foreign property set. An unknown group counts 0 values, so StageProperty
// refuses its indices.
int CountValues(const IConstFilterProperties& set, int group)
{
  switch (group)
  {
  case kInputParamsGroup: return set.GetInputParamsValues().GetCount();
  case kPrivateInputParamsGroup: return set.GetPrivateInputParamsValues().GetCount();
  case kInputStringsGroup: return set.GetInputStringsValues().GetCount();
  case kInputCurvesGroup: return set.GetInputCurves().GetCount();
  case kInputSurfacesGroup: return set.GetInputSurfaces().GetCount();
  case kInputCustomPropertiesGroup: return set.GetInputCustomProperties().GetCount();
  default: return 0;
  }
}

} // namespace

// The task ends first, so that no run still uses the property sets or posts calls. Calls left in
// the stage are then put behind those in m_calls, which may grow here, and the last dispatch runs
// them all in that order.
CBackgroundProcessBuffer::~CBackgroundProcessBuffer()
{
  StopWorkerTask();
  m_workerProperties.ReleaseReferences();
  m_queuedProperties.ReleaseReferences();
  m_stage.properties.ReleaseReferences();
  {
    Core::CScopedLock lock(&m_exchangeLock);
    for (const Notification& call : m_stage.calls)
      m_calls.SetSizeAndFill(m_calls.GetCount() + 1, call);
    m_stage.calls.SetSize(0, false);
  }
  DispatchNotifications();
}

// Sizes the three blocks for blocksCount blocks and empties them. The lock covers the queue, but
// the processing thread works on its stage without it, so this must not run while that thread is
// processing.
void CBackgroundProcessBuffer::Prepare(int channelsCount, int blockSize, int blocksCount)
{
  channelsCount = std::max(channelsCount, 0);
  const long long product = static_cast<long long>(blockSize) * blocksCount;
  // The product is formed in 64 bits so that it cannot overflow before the check: 512 by 4 gives
  // 2048 samples, while a zero, negative or huge product gives the default.
  const int size = product > 0 && product <= (1 << 28) ? static_cast<int>(product) : kDefaultChannelSize;
  Core::CScopedLock lock(&m_exchangeLock);
  m_blocksCount = std::max(blocksCount, 1);
  m_preparedChannels = channelsCount;
  m_preparedSamples = size;
  for (CDynamicAudioStreams* channels : {&m_queueBlock.channels, &m_workerBlock.channels, &m_stage.block.channels})
  {
    channels->SetSize(channelsCount);
    for (int index = 0; index < channelsCount; ++index)
    {
      CDynamicAudioStream& channel = channels->GetItem(index);
      // Growing to the full size and going back to 0 reserves the storage while leaving no samples
      // in it.
      channel.SetSize(size);
      channel.SetSize(0);
    }
  }
  m_queueBlock.samplesCount = 0;
  m_workerBlock.samplesCount = 0;
  m_stage.block.samplesCount = 0;
}

// The three sets get the same layout because changes pass from one to the next by group and index.
// As with Prepare, the stage's set must not be in use on the processing thread meanwhile.
void CBackgroundProcessBuffer::InitProperties(const IFilter& filter)
{
  Core::CScopedLock lock(&m_exchangeLock);
  for (CFilterProperties* properties : {&m_workerProperties, &m_queuedProperties, &m_stage.properties})
  {
    properties->ResizeForFilter(filter);
    properties->ClearAllDirty();
  }
}

void CBackgroundProcessBuffer::ReserveMIDI(int count)
{
  Core::CScopedLock lock(&m_exchangeLock);
  m_queueBlock.midi.Reserve(count);
  m_workerBlock.midi.Reserve(count);
  m_stage.block.midi.Reserve(count);
}

// The capacity set here is a real bound: TryPostNotification refuses a call that does not fit, and
// MoveStagedCalls leaves the surplus in the stage. A count below the present number of calls drops
// none of them.
void CBackgroundProcessBuffer::ReserveNotifications(int count)
{
  Core::CScopedLock lock(&m_exchangeLock);
  for (Notifications* calls : {&m_calls, &m_dispatching, &m_stage.calls})
    calls->SetCapacity(calls->GetCount(), std::max(count, calls->GetCount()), /*allowShrink=*/false);
}

void CBackgroundProcessBuffer::SetChannelsOverride(int count)
{
  // Every negative count is stored as -1, which lets the prepared channel count apply again; 0 is
  // a valid override.
  m_forcedChannels = count < 0 ? -1 : count;
}

void CBackgroundProcessBuffer::SetMaxQueueLength(int samples)
{
  // 0 sets no bound of its own; GetLimit then goes by the block and prepared sizes alone.
  m_maxQueueLength = std::max(samples, 0);
}

// Has no effect without a command or while a task exists, so changing the command takes a
// StopWorkerTask first. The pool runs RunWorkerCommand rather than the command itself, so that
// each run also records which wake it has answered.
void CBackgroundProcessBuffer::StartWorkerTask(Core::ICommand* command, System::CWorkerThreadsPool* pool)
{
  KORVA_ASSERT_NOT_REALTIME("CBackgroundProcessBuffer::StartWorkerTask");
  if (m_workerTask != nullptr || command == nullptr)
    return;
  System::CWorkerThreadsPool& target = pool != nullptr ? *pool : System::CWorkerThreadsPool::GetBackgroundPool();
  m_workerCommand = command;
  if (m_runWorkerCommand == nullptr)
    m_runWorkerCommand = std::make_unique<Core::TCommand<CBackgroundProcessBuffer>>(
        this, &CBackgroundProcessBuffer::RunWorkerCommand);
  m_workerTask = target.CreateWaitableTask(m_runWorkerCommand.get(), /*owned=*/false);
}

void CBackgroundProcessBuffer::StopWorkerTask()
{
  KORVA_ASSERT_NOT_REALTIME("CBackgroundProcessBuffer::StopWorkerTask");
  // Deleting the task waits for a run in progress.
  delete m_workerTask;
  m_workerTask = nullptr;
  // Cleared only after the task is gone, since a run in progress reads it.
  m_workerCommand = nullptr;
}

// The serial is read before the command and stored after it. If a wake raises it from 7 to 8
// during a run, that run answers just 7, and an offline waiter for 8 goes on until a run that
// began later has finished.
void CBackgroundProcessBuffer::RunWorkerCommand()
{
  const uint64_t serial = m_wakeSerial.load(std::memory_order_acquire);
  if (m_workerCommand != nullptr)
    m_workerCommand->Execute();
  m_answeredSerial.store(serial, std::memory_order_release);
}

// The thread that last called TryPublish or SetPending counts as the processing thread. Relaxed
// order is enough, as a thread compares the value with its own id and always sees its own store.
void CBackgroundProcessBuffer::NoteProcessingThread()
{
  m_processingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

// Only the processing thread reads its stage, so only it can tell.
bool CBackgroundProcessBuffer::IsOfflineProcessingThread() const
{
  return m_processingThread.load(std::memory_order_relaxed) == std::this_thread::get_id() && m_stage.block.offline;
}

void CBackgroundProcessBuffer::WakeWorkerTask()
{
  if (m_workerTask == nullptr)
    return;
  if (!IsOfflineProcessingThread())
  {
    m_workerTask->Wake();
    return;
  }
  // Offline: the stage goes over now, and the wake returns once a run that
  // started after it has finished, run here when no pool thread took it. A
  // finish seen by Wait may be that of an earlier run, hence the loop; the
  // task is pending again then, so the loop ends.
  TryPublish();
  // Raised before the wake, so that the run it causes reads at least this serial.
  const uint64_t serial = m_wakeSerial.fetch_add(1, std::memory_order_acq_rel) + 1;
  m_workerTask->Wake();
  while (m_answeredSerial.load(std::memory_order_acquire) < serial)
  {
    if (!m_workerTask->RunIfPending())
      m_workerTask->Wait();
  }
}

// Offline the worker runs before this returns. Otherwise only a flag is set, and the wake itself
// is left to the next WakeWorkerIfDue.
void CBackgroundProcessBuffer::MarkWorkerDue()
{
  if (IsOfflineProcessingThread())
  {
    WakeWorkerTask();
    return;
  }
  m_wakeDue.store(true, std::memory_order_release);
}

void CBackgroundProcessBuffer::WakeWorkerIfDue()
{
  // The plain load keeps the frequent case of nothing due cheap. The exchange then lets just one
  // of several callers take the wake.
  if (!m_wakeDue.load(std::memory_order_relaxed) || !m_wakeDue.exchange(false, std::memory_order_acq_rel))
    return;
  WakeWorkerTask();
  // Run here when no pool thread took it yet: the waking thread may be a
  // pool thread itself, and the pool busy.
  if (m_workerTask != nullptr)
    (void)m_workerTask->RunIfPending();
}

// --- Processing thread -------------------------------------------------------

int CBackgroundProcessBuffer::GetChannelsCount() const
{
  return m_forcedChannels >= 0 ? m_forcedChannels : m_preparedChannels;
}

// The most samples the stage or the queue may hold. For 512 incoming samples and 4 blocks it is
// 2048; a prepared size of 4096 raises that to 4096, and a maximum queue length of 1000 lowers it
// to 1000. The cap of 2^28 keeps the sums made with it within int.
int CBackgroundProcessBuffer::GetLimit(int incoming) const
{
  long long limit = static_cast<long long>(incoming) * std::max(m_blocksCount, 1);
  limit = std::max<long long>(limit, m_preparedSamples);
  if (m_maxQueueLength > 0 && m_maxQueueLength < limit)
    limit = m_maxQueueLength;
  return static_cast<int>(std::min<long long>(limit, 1 << 28));
}

// Only adds channels. One added late gets the length already in the block, so that its next
// samples land at the same offset as in the others.
void CBackgroundProcessBuffer::EnsureChannels(CDynamicAudioStreams& channels, int count, int samples)
{
  const int previous = channels.GetCount();
  if (previous >= count)
    return;
  channels.SetSize(count, /*allowShrink=*/false);
  for (int index = previous; index < count; ++index)
  {
    CDynamicAudioStream& channel = channels.GetItem(index);
    channel.SetSize(0);
    channel.SetSize(samples);
  }
}

bool CBackgroundProcessBuffer::UpdateProperties(const IConstFilterProperties& properties)
{
  const bool copied = m_stage.properties.CopyDirtyFrom(properties);
  // A change staged earlier and not yet published must stay marked even when this call copies
  // nothing; the return value speaks of this call alone.
  m_stage.hasProperties = m_stage.hasProperties || copied;
  TryPublish();
  return copied;
}

void CBackgroundProcessBuffer::StageProperty(const IConstFilterProperties& source, int group, int index)
{
  if (group < 0 || group >= kPropertyGroupsCount || index < 0 || index >= m_stage.properties.GetCount(group) ||
      index >= CountValues(source, group))
    return;
  m_stage.properties.CopyValue(source, group, index);
  // Publishing takes over dirty values only, so without the flag the copied value would stay
  // behind in the stage.
  m_stage.properties.GetFlags(group).GetItem(index).SetDirty();
  m_stage.hasProperties = true;
}

bool CBackgroundProcessBuffer::HasQueuedProperties()
{
  if (m_stage.hasProperties)
    return true;
  // A busy lock counts as queued: true may be a false alarm, but false means that the queue was
  // looked at and had nothing.
  if (!m_exchangeLock.TryLock())
    return true;
  const bool queued = HasDirtyProperties(m_queuedProperties);
  m_exchangeLock.Unlock();
  return queued;
}

bool CBackgroundProcessBuffer::SetPending()
{
  NoteProcessingThread();
  if (m_exchangeLock.TryLock())
  {
    // Publishing first brings a flag left in the stage into m_pending, so that the answer below
    // takes it into account.
    PublishLocked();
    const bool wasPending = m_pending;
    m_pending = true;
    m_exchangeLock.Unlock();
    return !wasPending;
  }
  const bool wasPending = m_stage.pending;
  m_stage.pending = true;
  return !wasPending;
}

bool CBackgroundProcessBuffer::SetOffline(bool offline)
{
  const bool changed = m_stage.block.offline != offline;
  // Set before publishing, because the new mode already decides whether TryPublish waits for the
  // lock.
  m_stage.block.offline = offline;
  m_stage.offlineChanged = m_stage.offlineChanged || changed;
  TryPublish();
  return changed;
}

// Records samples that were never pushed. Skips add up until they are published or until the next
// block, which turns them into a restart of the stage.
bool CBackgroundProcessBuffer::MarkSkipped(int samplesCount)
{
  if (samplesCount <= 0)
    return false;
  m_stage.skip = true;
  m_stage.skipped =
      static_cast<int>(std::min<long long>(static_cast<long long>(m_stage.skipped) + samplesCount, 1 << 28));
  TryPublish();
  return true;
}

// Empties the stage at once and the queue at the next publish. The block the worker has already
// pulled stays as it is, and audio pushed before that publish survives, as the queue is cleared
// before the stage is appended.
void CBackgroundProcessBuffer::ClearWorkerBlock()
{
  m_stage.clear = true;
  DropStagedAudio();
  TryPublish();
}

bool CBackgroundProcessBuffer::PushBlock(const FilterProcessRecord& record)
{
  if (record.inputs == nullptr || record.samplesCount <= 0)
    return false;
  AppendToStage(record);
  TryPublish();
  // Says that the block was taken into the stage; it may still be waiting there for a free lock.
  return true;
}

bool CBackgroundProcessBuffer::PostNotificationFromProcessing(void* argument, NotificationFunction function)
{
  if (!HasRoomForNotifications(1))
  {
    m_refusedCalls.store(m_refusedCalls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return false;
  }
  m_stage.calls.SetSizeAndFill(m_stage.calls.GetCount() + 1, Notification{argument, function}, false);
  TryPublish();
  return true;
}

// Adds a block behind what is staged, which is more than one block when earlier publishes found
// the lock busy. Samples and events use the same first and at, so they stay aligned.
void CBackgroundProcessBuffer::AppendToStage(const FilterProcessRecord& record)
{
  Block& stage = m_stage.block;
  const int count = record.samplesCount;
  m_stage.lastBlockSize = count;
  stage.offline = record.offline;
  m_stage.offlineChanged = true;
  const int limit = GetLimit(count);
  // A skip before this block drops what was queued before it.
  const bool dropStaged = m_stage.skip || stage.samplesCount + count > limit;
  // With a limit of 2048, 1800 staged samples and 512 new ones make 2312, so the staged ones are
  // given up for the new block.
  if (dropStaged)
  {
    DropStagedAudio();
    // Set after the drop, which clears this flag along with the skip. The queue holds still older
    // audio and has to start again too.
    m_stage.restart = true;
  }
  // A block longer than the limit keeps its newest samples.
  const int first = std::max(count - limit, 0);
  // With a limit of 2048, a block of 3000 has first at 952 and keeps 2048 samples.
  const int kept = count - first;
  // Read after a possible drop, so that a restarted stage is written from 0.
  const int at = stage.samplesCount;
  const int channelsCount = GetChannelsCount();
  EnsureChannels(stage.channels, channelsCount, at);
  const IAudioStreams& inputs = *record.inputs;
  for (int index = 0; index < channelsCount; ++index)
  {
    const IAudioStream* input = index < inputs.GetCount() ? inputs.GetAt(index) : nullptr;
    CopySamples(input, first, GetSamplesForWriting(stage.channels.GetItem(index), at + kept) + at, kept);
  }
  if (record.midiInput != nullptr)
    AppendEvents(*record.midiInput, first, at, stage.midi);
  stage.samplesCount = at + kept;
}

// False is no loss: the stage keeps its contents, and a later publish hands them over together
// with what has been added since.
bool CBackgroundProcessBuffer::TryPublish()
{
  NoteProcessingThread();
  // Offline rendering may wait for the worker's short hold of the lock.
  if (m_stage.block.offline)
    m_exchangeLock.LockInRealtimeScope();
  else if (!m_exchangeLock.TryLock())
    return false;
  PublishLocked();
  m_exchangeLock.Unlock();
  return true;
}

// Needs m_exchangeLock held, on the processing thread. The order matters: the clear comes first so
// that it cannot remove newer audio, and the skip follows the audio because it marks the end of
// what is queued. Resetting the stage comes last, after all of it has been used.
void CBackgroundProcessBuffer::PublishLocked()
{
  if (m_stage.clear)
  {
    m_queueBlock.samplesCount = 0;
    for (int index = 0; index < m_queueBlock.channels.GetCount(); ++index)
      m_queueBlock.channels.GetItem(index).SetSize(0);
    m_queueBlock.midi.Clear();
    m_stage.clear = false;
  }
  if (m_stage.pending)
    m_pending = true;
  if (m_stage.hasProperties)
  {
    m_queuedProperties.CopyDirtyFrom(m_stage.properties);
    m_stage.properties.ClearAllDirty();
    // The queue holds its own references now, so none is the last one.
    m_stage.properties.ReleaseReferences();
  }
  if (m_stage.offlineChanged)
    m_queueBlock.offline = m_stage.block.offline;
  if (m_stage.block.samplesCount > 0 || m_stage.restart)
    AppendStagedAudio();
  if (m_stage.skip)
    QueueSkippedSpan();
  MoveStagedCalls();
  m_stage.pending = false;
  m_stage.hasProperties = false;
  m_stage.offlineChanged = false;
  DropStagedAudio();
}

// Moves the calls that fit without growing the list. With 10 staged and 10 of 16 places taken, 6
// move and the other 4 shift to the front of the stage, so the order of posting is kept.
void CBackgroundProcessBuffer::MoveStagedCalls()
{
  const int staged = m_stage.calls.GetCount();
  const int moved = std::min(staged, std::max(m_calls.GetCapacity() - m_calls.GetCount(), 0));
  for (int index = 0; index < moved; ++index)
    m_calls.SetSizeAndFill(m_calls.GetCount() + 1, m_stage.calls[index], false);
  for (int index = moved; index < staged; ++index)
    m_stage.calls[index - moved] = m_stage.calls[index];
  m_stage.calls.SetSize(staged - moved, false);
}

// Forgets staged audio, events and skips, but leaves properties, the pending flag and
// notifications for the next publish. The channels keep their storage, since the sample count
// alone says what is valid.
void CBackgroundProcessBuffer::DropStagedAudio()
{
  m_stage.restart = false;
  m_stage.skip = false;
  m_stage.skipped = 0;
  m_stage.block.samplesCount = 0;
  m_stage.block.midi.Clear();
}

void CBackgroundProcessBuffer::AppendStagedAudio()
{
  Block& queue = m_queueBlock;
  const Block& stage = m_stage.block;
  const int count = stage.samplesCount;
  const int limit = GetLimit(m_stage.lastBlockSize);
  // After a restart of the stage or a skipped span the queue starts again;
  // its events belonged to the dropped audio.
  if (m_stage.restart || queue.discontinuity)
  {
    queue.samplesCount = 0;
    queue.discontinuity = false;
    queue.midi.Clear();
  }
  int total = queue.samplesCount + count;
  if (total > limit)
  {
    // The worker fell behind: the queue restarts with the newest block.
    queue.samplesCount = 0;
    queue.midi.Clear();
    total = std::min(count, limit);
  }
  // The part of the staged audio that does not fit is cut from its start. With 1500 queued, 512
  // staged and a limit of 2048, first is 0 and writing starts at 1500; with 1500 staged and a
  // limit of 1024 the queue restarts, first is 476 and 1024 samples are kept.
  const int first = count - (total - queue.samplesCount);
  const int at = queue.samplesCount;
  const int channelsCount = GetChannelsCount();
  EnsureChannels(queue.channels, channelsCount, at);
  for (int index = 0; index < channelsCount; ++index)
  {
    float* destination = GetSamplesForWriting(queue.channels.GetItem(index), total) + at;
    const IAudioStream* source = index < stage.channels.GetCount() ? &stage.channels.GetItem(index) : nullptr;
    CopySamples(source, first, destination, total - at);
  }
  AppendEvents(stage.midi.GetEvents(), first, at, queue.midi);
  queue.samplesCount = total;
}

void CBackgroundProcessBuffer::QueueSkippedSpan()
{
  Block& queue = m_queueBlock;
  // Stays set until the next staged audio arrives, which then empties the queue. The silence added
  // below is therefore seen only by a worker that pulls before that.
  queue.discontinuity = true;
  // The skipped span reads as silence, as far as the storage reaches.
  int room = m_preparedSamples;
  for (int index = 0; index < queue.channels.GetCount(); ++index)
    room = std::min(room, std::max(queue.channels.GetItem(index).GetCapacity(), queue.samplesCount));
  // With 1500 queued, 1000 skipped and room for 2048, the queue grows to 2048. The total never
  // falls below what is queued.
  const int total = static_cast<int>(std::min<long long>(static_cast<long long>(queue.samplesCount) + m_stage.skipped,
                                                         std::max(room, queue.samplesCount)));
  for (int index = 0; index < queue.channels.GetCount(); ++index)
    queue.channels.GetItem(index).SetSize(total);
  queue.samplesCount = total;
}

// --- Worker ------------------------------------------------------------------

void CBackgroundProcessBuffer::PullBlock(int samplesCount)
{
  Core::CScopedLock lock(&m_exchangeLock);
  // Properties and the pending flag go to the worker even when there is too little audio below.
  // Clearing the queue's dirty flags afterwards makes a change show as dirty in one pull only.
  m_workerProperties = m_queuedProperties;
  m_propertiesReset = m_pending;
  m_queuedProperties.ClearAllDirty();
  m_pending = false;

  Block& worker = m_workerBlock;
  Block& queue = m_queueBlock;
  worker.samplesCount = 0;
  worker.offline = queue.offline;
  worker.midi.Clear();
  const int wanted = std::max(samplesCount, 0);
  // All or nothing: with too few samples queued the worker's block stays empty and the queue keeps
  // its audio.
  if (queue.samplesCount < wanted)
    return;

  const int queued = queue.samplesCount;
  // A request for 0 takes everything. Of 1500 queued samples, a request for 1024 leaves 476.
  const int taken = wanted == 0 ? queued : wanted;
  const int remaining = queued - taken;
  const int channelsCount = queue.channels.GetCount();
  EnsureChannels(worker.channels, channelsCount, 0);
  for (int index = 0; index < channelsCount; ++index)
  {
    CDynamicAudioStream& source = queue.channels.GetItem(index);
    CDynamicAudioStream& destination = worker.channels.GetItem(index);
    // A channel can be shorter than the queue; the rest of its span is filled with zeros.
    const int available = std::min(source.GetSize(), queued);
    float* target = GetSamplesForWriting(destination, taken);
    const float* samples = source.GetReadData();
    const int copied = std::min(available, taken);
    if (copied > 0)
      std::memcpy(target, samples, sizeof(float) * static_cast<size_t>(copied));
    std::fill(target + std::max(copied, 0), target + taken, 0.0f);
    if (remaining > 0 && available > taken)
    {
      float* start = source.GetWriteData();
      // The ranges overlap when more stays than was taken, as with 512 taken of 2048, so memcpy
      // would not do.
      std::memmove(start, start + taken, sizeof(float) * static_cast<size_t>(available - taken));
    }
    source.SetSize(std::max(remaining, 0));
  }
  worker.samplesCount = taken;
  worker.discontinuity = queue.discontinuity;
  const Containers::IConstVector<MIDI::IConstMIDIEvent>& events = queue.midi.GetEvents();
  // Event times count from the start of the queue, which is also the start of the taken block, so
  // they are copied unchanged. Those at or after taken stay with the remaining samples.
  for (int index = 0; index < events.GetCount(); ++index)
    if (wanted == 0 || events.GetAt(index)->GetTime() < taken)
      worker.midi.AddEvent(*events.GetAt(index));
  if (wanted == 0)
    queue.midi.Clear();
  else
    queue.midi.RemoveEventsBefore(taken);
  queue.samplesCount = std::max(remaining, 0);
}

void CBackgroundProcessBuffer::ReleaseWorkerPropertyReferences()
{
  m_workerProperties.ReleaseReferences();
}

// Waits for the lock and lets the list grow, so the call is always taken. TryPostNotification does
// neither and returns false instead.
void CBackgroundProcessBuffer::PostNotification(void* argument, NotificationFunction function)
{
  Core::CScopedLock lock(&m_exchangeLock);
  m_calls.SetSizeAndFill(m_calls.GetCount() + 1, Notification{argument, function}, false);
}

bool CBackgroundProcessBuffer::TryPostNotification(void* argument, NotificationFunction function)
{
  if (!m_exchangeLock.TryLock())
    return false;
  const bool room = m_calls.GetCount() < m_calls.GetCapacity();
  if (room)
    m_calls.SetSizeAndFill(m_calls.GetCount() + 1, Notification{argument, function}, false);
  m_exchangeLock.Unlock();
  return room;
}

// The calls run without the lock, so a function may post again without blocking on it, and a slow
// one does not hold up publishing. What is posted meanwhile waits for the next dispatch. Only one
// dispatch may run at a time, as m_dispatching is read after the lock is released.
void CBackgroundProcessBuffer::DispatchNotifications()
{
  {
    Core::CScopedLock lock(&m_exchangeLock);
    m_dispatching.SetSize(m_calls.GetCount(), false);
    for (int index = 0; index < m_calls.GetCount(); ++index)
      m_dispatching[index] = m_calls[index];
    m_calls.SetSize(0, false);
  }
  for (const Notification& call : m_dispatching)
    if (call.function != nullptr)
      call.function(call.argument);
  m_dispatching.SetSize(0, false);
}

} // namespace Korva::Audio::DSP
