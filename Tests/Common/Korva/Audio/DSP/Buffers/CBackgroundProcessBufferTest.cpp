#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Containers/Vector.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include "Common/Korva/Audio/DSP/CTestGainFilter.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CTestGainFilter;
using Korva::Audio::MIDI::CMIDIEvent;
using Korva::Audio::MIDI::IConstMIDIEvent;

namespace {

// A processing thread's side: blocks whose sample k holds first + k, with
// MIDI events at chosen block times whose first byte is 0x90 and second the
// event's tag.
class CProducer
{
public:
  CProducer(CBackgroundProcessBuffer& buffer, int channels, int blockSize) : m_buffer(buffer)
  {
    m_inputs.SetSize(channels);
    for (int channel = 0; channel < channels; ++channel)
      m_inputs.GetItem(channel).SetSize(blockSize);
    m_events.reserve(16);
  }

  bool Push(int first, int samples, const std::vector<std::pair<int, int>>& events = {}, bool offline = false)
  {
    for (int channel = 0; channel < m_inputs.GetCount(); ++channel)
    {
      float* data = m_inputs.GetItem(channel).GetWriteData();
      for (int index = 0; index < samples; ++index)
        data[index] = static_cast<float>(first + index + channel * 100000);
    }
    m_events.clear();
    for (const auto& [time, tag] : events)
    {
      CMIDIEvent event;
      uint8_t* bytes = event.GetWritableData();
      bytes[0] = 0x90;
      bytes[1] = static_cast<uint8_t>(tag);
      bytes[2] = 100;
      event.SetTime(time);
      m_events.push_back(event);
    }
    m_eventsView.Attach(&m_events);
    FilterProcessRecord record;
    record.inputs = &m_inputs;
    record.samplesCount = samples;
    record.midiInput = &m_eventsView;
    record.offline = offline;
    return m_buffer.PushBlock(record);
  }

private:
  class CEventsView : public Korva::Containers::IConstVector<IConstMIDIEvent>
  {
  public:
    void Attach(const std::vector<CMIDIEvent>* events) { m_events = events; }
    int GetCount() const override { return static_cast<int>(m_events->size()); }
    const IConstMIDIEvent* GetAt(int index) const override { return &(*m_events)[static_cast<size_t>(index)]; }

  private:
    const std::vector<CMIDIEvent>* m_events = nullptr;
  };

  CBackgroundProcessBuffer& m_buffer;
  CDynamicAudioStreams m_inputs;
  std::vector<CMIDIEvent> m_events;
  CEventsView m_eventsView;
};

std::vector<float> WorkerSamples(const CBackgroundProcessBuffer& buffer, int channel = 0)
{
  const CDynamicAudioStream& stream = buffer.GetWorkerBlock().channels.GetItem(channel);
  return std::vector<float>(stream.GetReadData(), stream.GetReadData() + stream.GetSize());
}

std::vector<float> Ramp(int first, int count)
{
  std::vector<float> values;
  for (int index = 0; index < count; ++index)
    values.push_back(static_cast<float>(first + index));
  return values;
}

// (time, tag) of the worker's events.
std::vector<std::pair<double, int>> WorkerEvents(const CBackgroundProcessBuffer& buffer)
{
  std::vector<std::pair<double, int>> events;
  const auto& list = buffer.GetWorkerBlock().midi.GetEvents();
  for (int index = 0; index < list.GetCount(); ++index)
    events.emplace_back(list.GetAt(index)->GetTime(), list.GetAt(index)->GetData()[1]);
  return events;
}

CBackgroundProcessBuffer& Prepared(CBackgroundProcessBuffer& buffer, int channels, int blockSize, int blocks)
{
  buffer.Prepare(channels, blockSize, blocks);
  buffer.ReserveMIDI(16);
  buffer.ReserveNotifications(8);
  return buffer;
}

} // namespace

TEST(CBackgroundProcessBuffer, PrepareWithoutBlockSizeGivesRoomFor256Samples)
{
  CBackgroundProcessBuffer buffer;
  buffer.Prepare(2, 0, 4);
  ASSERT_EQ(buffer.GetWorkerBlock().channels.GetCount(), 2);
  EXPECT_EQ(buffer.GetWorkerBlock().channels.GetItem(1).GetCapacity(), 256);
  EXPECT_EQ(buffer.GetWorkerBlock().samplesCount, 0);
}

TEST(CBackgroundProcessBuffer, PullTakesItsBlockAndTheQueueKeepsTheRest)
{
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 2, 256, 4);
  CProducer producer(buffer, 2, 256);
  ASSERT_TRUE(producer.Push(0, 256, {{10, 1}}));
  // Queue times 300 and 400.
  ASSERT_TRUE(producer.Push(256, 256, {{44, 2}, {144, 3}}));
  buffer.PullBlock(384);
  EXPECT_EQ(buffer.GetWorkerBlock().samplesCount, 384);
  EXPECT_EQ(WorkerSamples(buffer), Ramp(0, 384));
  EXPECT_EQ(WorkerSamples(buffer, 1)[383], 100383.0f);
  EXPECT_EQ(WorkerEvents(buffer), (std::vector<std::pair<double, int>>{{10.0, 1}, {300.0, 2}}));
  // Too little left for another 384.
  buffer.PullBlock(384);
  EXPECT_EQ(buffer.GetWorkerBlock().samplesCount, 0);
  buffer.PullBlock(0);
  EXPECT_EQ(WorkerSamples(buffer), Ramp(384, 128));
  EXPECT_EQ(WorkerEvents(buffer), (std::vector<std::pair<double, int>>{{16.0, 3}}));
  buffer.PullBlock(0);
  EXPECT_EQ(buffer.GetWorkerBlock().samplesCount, 0);
}

TEST(CBackgroundProcessBuffer, AQueueBeyondItsLimitRestartsWithTheNewestBlock)
{
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 2);
  CProducer producer(buffer, 1, 64);
  ASSERT_TRUE(producer.Push(0, 64, {{1, 1}}));
  ASSERT_TRUE(producer.Push(64, 64, {{2, 2}}));
  ASSERT_TRUE(producer.Push(128, 64, {{3, 3}}));
  buffer.PullBlock(0);
  EXPECT_EQ(WorkerSamples(buffer), Ramp(128, 64));
  EXPECT_EQ(WorkerEvents(buffer), (std::vector<std::pair<double, int>>{{3.0, 3}}));
}

TEST(CBackgroundProcessBuffer, BlocksLongerThanTheMaximumKeepTheirNewestSamples)
{
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 4);
  buffer.SetMaxQueueLength(32);
  CProducer producer(buffer, 1, 64);
  ASSERT_TRUE(producer.Push(0, 64, {{10, 1}, {40, 2}}));
  buffer.PullBlock(0);
  EXPECT_EQ(WorkerSamples(buffer), Ramp(32, 32));
  EXPECT_EQ(WorkerEvents(buffer), (std::vector<std::pair<double, int>>{{8.0, 2}}));
}

TEST(CBackgroundProcessBuffer, SkippedSpanReadsAsSilenceWithinTheStorageAndThePushRestarts)
{
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 4);
  CProducer producer(buffer, 1, 64);
  ASSERT_TRUE(producer.Push(0, 64));
  EXPECT_FALSE(buffer.MarkSkipped(0));
  EXPECT_TRUE(buffer.MarkSkipped(1 << 30));
  buffer.PullBlock(0);
  // The queue holds 256 samples: the block, then silence up to its storage.
  ASSERT_EQ(buffer.GetWorkerBlock().samplesCount, 256);
  EXPECT_TRUE(buffer.GetWorkerBlock().discontinuity);
  std::vector<float> expected = Ramp(0, 64);
  expected.resize(256, 0.0f);
  EXPECT_EQ(WorkerSamples(buffer), expected);

  ASSERT_TRUE(producer.Push(1000, 64, {{5, 1}}));
  EXPECT_TRUE(buffer.MarkSkipped(512));
  ASSERT_TRUE(producer.Push(2000, 64, {{6, 2}}));
  buffer.PullBlock(0);
  EXPECT_FALSE(buffer.GetWorkerBlock().discontinuity);
  EXPECT_EQ(WorkerSamples(buffer), Ramp(2000, 64));
  EXPECT_EQ(WorkerEvents(buffer), (std::vector<std::pair<double, int>>{{6.0, 2}}));
}

TEST(CBackgroundProcessBuffer, ForcedChannelsAndClearing)
{
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 2, 64, 4);
  buffer.SetChannelsOverride(3);
  CProducer producer(buffer, 1, 64);
  ASSERT_TRUE(producer.Push(0, 64));
  buffer.PullBlock(64);
  ASSERT_EQ(buffer.GetWorkerBlock().channels.GetCount(), 3);
  EXPECT_EQ(WorkerSamples(buffer, 2), std::vector<float>(64, 0.0f));
  ASSERT_TRUE(producer.Push(0, 64));
  buffer.ClearWorkerBlock();
  buffer.PullBlock(0);
  EXPECT_EQ(buffer.GetWorkerBlock().samplesCount, 0);
  FilterProcessRecord empty;
  EXPECT_FALSE(buffer.PushBlock(empty));
}

TEST(CBackgroundProcessBuffer, PropertiesPendingAndCallsReachTheWorker)
{
  CTestGainFilter filter(1, 1);
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 4);
  buffer.InitProperties(filter);
  CFilterProperties changes;
  changes.InitFromFilter(filter);
  changes.ClearAllDirty();
  EXPECT_FALSE(buffer.UpdateProperties(changes));
  EXPECT_FALSE(buffer.HasQueuedProperties());
  changes.GetInputParamsValues().SetValue(0, 2.5);
  changes.GetFlags(kInputParamsGroup).GetItem(0).SetDirty();
  EXPECT_TRUE(buffer.UpdateProperties(changes));
  EXPECT_TRUE(buffer.HasQueuedProperties());
  EXPECT_TRUE(buffer.SetPending());
  EXPECT_FALSE(buffer.SetPending());
  EXPECT_TRUE(buffer.SetOffline(true));
  EXPECT_FALSE(buffer.SetOffline(true));

  std::string calls;
  auto append = [](void* argument) { *static_cast<std::string*>(argument) += 'x'; };
  EXPECT_TRUE(buffer.PostNotificationFromProcessing(&calls, append));
  buffer.PostNotification(&calls, [](void* argument) { *static_cast<std::string*>(argument) += 'y'; });

  buffer.PullBlock(0);
  EXPECT_TRUE(buffer.IsPropertiesReset());
  EXPECT_TRUE(buffer.GetWorkerBlock().offline);
  EXPECT_DOUBLE_EQ(buffer.GetWorkerProperties().GetInputParamsValues().GetValue(0), 2.5);
  EXPECT_TRUE(buffer.GetWorkerProperties().GetDirtyFlags(kInputParamsGroup).GetAt(0)->IsDirty());
  EXPECT_FALSE(buffer.HasQueuedProperties());
  buffer.DispatchNotifications();
  EXPECT_EQ(calls, "xy");
  buffer.PullBlock(0);
  EXPECT_FALSE(buffer.IsPropertiesReset());
  EXPECT_FALSE(buffer.GetWorkerProperties().GetDirtyFlags(kInputParamsGroup).GetAt(0)->IsDirty());
}

TEST(CBackgroundProcessBuffer, TheProcessingSideAllocatesNothing)
{
  CTestGainFilter filter(1, 1);
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 2, 64, 4);
  buffer.InitProperties(filter);
  CProducer producer(buffer, 2, 64);
  CFilterProperties changes;
  changes.InitFromFilter(filter);
  int calls = 0;
  std::int64_t processing = 0;
  std::int64_t worker = 0;
  for (int block = 0; block < 10; ++block)
  {
    const std::vector<std::pair<int, int>> events{{3, block}};
    Korva::Testing::CAllocationCounter counter;
    ASSERT_TRUE(producer.Push(block * 64, 64, events));
    (void)buffer.UpdateProperties(changes);
    (void)buffer.SetPending();
    EXPECT_TRUE(buffer.PostNotificationFromProcessing(&calls, [](void* argument) { ++*static_cast<int*>(argument); }));
    if (block == 5)
      (void)buffer.MarkSkipped(100);
    processing += counter.GetThreadAllocations();
    counter.Reset();
    buffer.PullBlock(32);
    buffer.DispatchNotifications();
    worker += counter.GetThreadAllocations();
  }
  EXPECT_EQ(processing, 0);
  EXPECT_EQ(worker, 0);
  EXPECT_EQ(calls, 10);
}

namespace {

// A queued call that notes its tag in a shared list.
struct STaggedCall
{
  std::vector<int>* ran = nullptr;
  int tag = 0;
  static void Run(void* argument)
  {
    auto* call = static_cast<STaggedCall*>(argument);
    call->ran->push_back(call->tag);
  }
};

} // namespace

// A worker that stops dispatching fills the queue's reserved room, then the
// stage's; the processing thread never grows either: the calls beyond the
// queue wait staged, in order, and one beyond the stage is refused (the
// caller keeps its object). Once the worker runs, every posted call runs
// once, in the order posted.
TEST(CBackgroundProcessBuffer, AFullCallsRoomKeepsCallsStagedThenRefusesWithoutAllocating)
{
  constexpr int kRoom = 8;
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 2);
  std::vector<int> ran;
  ran.reserve(4 * kRoom);
  std::vector<STaggedCall> calls(3 * kRoom);
  for (int tag = 0; tag < 3 * kRoom; ++tag)
    calls[static_cast<size_t>(tag)] = STaggedCall{&ran, tag};

  Korva::Testing::CAllocationCounter counter;
  int posted = 0;
  while (posted < 2 * kRoom &&
         buffer.PostNotificationFromProcessing(&calls[static_cast<size_t>(posted)], &STaggedCall::Run))
    ++posted;
  const bool refused = !buffer.PostNotificationFromProcessing(&calls[static_cast<size_t>(posted)], &STaggedCall::Run);
  (void)buffer.OfferStaged();
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_EQ(posted, 2 * kRoom);
  EXPECT_TRUE(refused);
  EXPECT_EQ(buffer.GetRefusedCallsCount(), 1);
  EXPECT_TRUE(buffer.HasStagedCalls());
  EXPECT_FALSE(buffer.HasRoomForNotifications(1));

  buffer.DispatchNotifications();
  EXPECT_EQ(ran.size(), static_cast<size_t>(kRoom));
  // The processing side's next hand-over moves what waited staged.
  (void)buffer.OfferStaged();
  EXPECT_FALSE(buffer.HasStagedCalls());
  EXPECT_TRUE(buffer.PostNotificationFromProcessing(&calls[static_cast<size_t>(posted)], &STaggedCall::Run));
  ++posted;
  buffer.DispatchNotifications();
  // The last one waited staged behind the eight that filled the queue.
  EXPECT_TRUE(buffer.HasStagedCalls());
  (void)buffer.OfferStaged();
  buffer.DispatchNotifications();
  std::vector<int> expected;
  for (int tag = 0; tag < posted; ++tag)
    expected.push_back(tag);
  EXPECT_EQ(ran, expected);
}

namespace {

// The worker of the threaded test: pulls blocks of 96 samples and checks
// that they continue each other and that every event sits on its sample.
class CCheckingWorker : public Korva::Core::ICommand
{
public:
  explicit CCheckingWorker(CBackgroundProcessBuffer& buffer) : m_buffer(buffer) {}

  void Execute() override
  {
    for (;;)
    {
      m_buffer.PullBlock(kPull);
      const CBackgroundProcessBuffer::Block& block = m_buffer.GetWorkerBlock();
      if (block.samplesCount == 0)
        break;
      const float* samples = block.channels.GetItem(0).GetReadData();
      const int first = pulled.load(std::memory_order_relaxed);
      for (int index = 0; index < block.samplesCount; ++index)
        if (samples[index] != static_cast<float>(first + index))
          ++errors;
      if (block.discontinuity)
        ++errors;
      const auto& events = block.midi.GetEvents();
      for (int index = 0; index < events.GetCount(); ++index)
      {
        // Each block of 64 carries one event at its sample 10, tagged with
        // the block number.
        const int sample = first + static_cast<int>(events.GetAt(index)->GetTime());
        if (sample % 64 != 10 || events.GetAt(index)->GetData()[1] != (sample / 64) % 128)
          ++errors;
        ++eventsSeen;
      }
      m_buffer.ReleaseWorkerPropertyReferences();
      m_buffer.DispatchNotifications();
      pulled.store(first + block.samplesCount, std::memory_order_release);
    }
  }

  static constexpr int kPull = 96;
  std::atomic<int> pulled{0};
  std::atomic<int> errors{0};
  std::atomic<int> eventsSeen{0};

private:
  CBackgroundProcessBuffer& m_buffer;
};

} // namespace

TEST(CBackgroundProcessBuffer, AWorkerThreadReceivesEverySampleAndEventInOrder)
{
  constexpr int kBlock = 64;
  constexpr int kBlocks = 200;
  constexpr int kTarget = kBlocks * kBlock / CCheckingWorker::kPull * CCheckingWorker::kPull;
  Korva::System::CWorkerThreadsPool pool(1, 0.5f);
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, kBlock, 16);
  CCheckingWorker worker(buffer);
  buffer.StartWorkerTask(&worker, &pool);
  ASSERT_TRUE(buffer.HasWorkerTask());
  CProducer producer(buffer, 1, kBlock);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int block = 0; block < kBlocks; ++block)
  {
    // Keep well inside the queue's limit (1024 samples), so nothing is lost.
    while (block * kBlock - worker.pulled.load(std::memory_order_acquire) > 512 &&
           std::chrono::steady_clock::now() < deadline)
    {
      (void)buffer.SetOffline(false);
      buffer.WakeWorkerTask();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(producer.Push(block * kBlock, kBlock, {{10, block % 128}}));
    buffer.WakeWorkerTask();
  }
  // The last hand-over may have found the worker holding the lock; the next
  // operation of the processing side hands it over.
  while (worker.pulled.load(std::memory_order_acquire) < kTarget && std::chrono::steady_clock::now() < deadline)
  {
    (void)buffer.SetOffline(false);
    buffer.WakeWorkerTask();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  buffer.StopWorkerTask();
  EXPECT_EQ(worker.pulled.load(), kTarget);
  EXPECT_EQ(worker.errors.load(), 0);
  EXPECT_EQ(worker.eventsSeen.load(), kBlocks);
}

namespace {

// A filter with one input string, so that property sets carry a text.
class CTextFilter : public CTestGainFilter
{
public:
  CTextFilter() : CTestGainFilter(1, 1) { m_inputStrings.SetSize(1); }
};

// A shared text whose last Release waits until the test lets it go: the
// worker drops the text while it copies the queued properties, that is
// while it holds the exchange lock.
class CBlockingText : public TextItem
{
public:
  int32_t AddRef() override { return ++m_count; }
  int32_t Release() override
  {
    const int32_t count = --m_count;
    if (count == 0)
    {
      entered.store(true);
      std::unique_lock<std::mutex> lock(m_mutex);
      m_released.wait(lock, [this] { return m_open; });
    }
    return count;
  }
  int32_t GetRefCount() const override { return m_count; }
  const char* Get() const override { return "blocking"; }
  const char* operator->() const override { return "blocking"; }
  const char* operator->() override { return "blocking"; }

  void Open()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_released.notify_all();
  }

  std::atomic<bool> entered{false};

private:
  std::atomic<int32_t> m_count{1};
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_open = false;
};

} // namespace

TEST(CBackgroundProcessBuffer, TheProcessingSideNeverWaitsForTheWorkersLock)
{
  CTextFilter filter;
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 4);
  buffer.InitProperties(filter);
  CFilterProperties changes;
  changes.InitFromFilter(filter);
  changes.ClearAllDirty();
  CBlockingText blocking;
  changes.GetInputStringsValues().SetValue(0, &blocking);
  changes.GetFlags(kInputStringsGroup).GetItem(0).SetDirty();
  ASSERT_TRUE(buffer.UpdateProperties(changes));
  buffer.PullBlock(0);
  // Only the worker's copy holds the text now.
  TextItem* replacement = CFilterProperties::CreateTextItem("next");
  changes.GetInputStringsValues().SetValue(0, replacement);
  replacement->Release();
  ASSERT_TRUE(buffer.UpdateProperties(changes));
  blocking.Release();
  ASSERT_EQ(blocking.GetRefCount(), 1);

  std::thread worker([&] { buffer.PullBlock(0); });
  while (!blocking.entered.load())
    std::this_thread::yield();
  // The worker holds the lock until the text is let go; a processing side
  // that waited would wait for the watchdog.
  std::atomic<bool> watchdogFired{false};
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done.load())
      watchdogFired.store(true);
    blocking.Open();
  });
  CProducer producer(buffer, 1, 64);
  EXPECT_TRUE(producer.Push(0, 64, {{7, 1}}));
  EXPECT_TRUE(buffer.SetPending());
  (void)buffer.UpdateProperties(changes);
  (void)buffer.MarkSkipped(0);
  EXPECT_FALSE(watchdogFired.load());
  done.store(true);
  watchdog.join();
  worker.join();
  // The staged block and request go over with the next operation.
  EXPECT_FALSE(buffer.SetPending());
  buffer.PullBlock(0);
  EXPECT_EQ(WorkerSamples(buffer), Ramp(0, 64));
  EXPECT_EQ(WorkerEvents(buffer), (std::vector<std::pair<double, int>>{{7.0, 1}}));
  EXPECT_TRUE(buffer.IsPropertiesReset());
  EXPECT_STREQ(buffer.GetWorkerProperties().GetInputStringsValues().GetValue(0)->Get(), "next");
}

// Blocks staged while the worker holds the lock go over together: the queue
// keeps the limit of one block (here 4 x 64 samples, its prepared storage),
// so the hand-over never grows the storage on the processing thread.
TEST(CBackgroundProcessBuffer, BlocksStagedTogetherKeepTheLimitOfOneBlock)
{
  CTextFilter filter;
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 4);
  buffer.InitProperties(filter);
  CFilterProperties changes;
  changes.InitFromFilter(filter);
  changes.ClearAllDirty();
  CBlockingText blocking;
  changes.GetInputStringsValues().SetValue(0, &blocking);
  changes.GetFlags(kInputStringsGroup).GetItem(0).SetDirty();
  ASSERT_TRUE(buffer.UpdateProperties(changes));
  buffer.PullBlock(0);
  TextItem* replacement = CFilterProperties::CreateTextItem("next");
  changes.GetInputStringsValues().SetValue(0, replacement);
  replacement->Release();
  ASSERT_TRUE(buffer.UpdateProperties(changes));
  blocking.Release();

  CProducer producer(buffer, 1, 64);
  for (int block = 0; block < 3; ++block)
    ASSERT_TRUE(producer.Push(block * 64, 64));
  // Asks for more than is queued, so the worker takes no audio.
  std::thread worker([&] { buffer.PullBlock(1024); });
  while (!blocking.entered.load())
    std::this_thread::yield();
  ASSERT_TRUE(producer.Push(192, 64));
  ASSERT_TRUE(producer.Push(256, 64));
  blocking.Open();
  worker.join();

  Korva::Testing::CAllocationCounter counter;
  (void)buffer.SetPending();
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  // 3 + 2 blocks exceed the limit: the queue restarts with the staged ones.
  buffer.PullBlock(0);
  EXPECT_EQ(WorkerSamples(buffer), Ramp(192, 128));
}

namespace {

// A worker that takes everything queued after a pause of its own, and
// counts the samples; until released it holds each run.
class CSlowCountingWorker : public Korva::Core::ICommand
{
public:
  explicit CSlowCountingWorker(CBackgroundProcessBuffer& buffer) : m_buffer(buffer) {}

  void Execute() override
  {
    while (!released.load(std::memory_order_acquire))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    m_buffer.PullBlock(0);
    taken.fetch_add(m_buffer.GetWorkerBlock().samplesCount, std::memory_order_release);
    m_buffer.ReleaseWorkerPropertyReferences();
    m_buffer.DispatchNotifications();
  }

  std::atomic<bool> released{true};
  std::atomic<int> taken{0};

private:
  CBackgroundProcessBuffer& m_buffer;
};

} // namespace

// Offline, each wake returns once the worker has taken the block, whether a
// pool thread or the waker itself runs it: the result cannot depend on the
// worker's timing.
TEST(CBackgroundProcessBuffer, OfflineEveryWakeWaitsUntilTheWorkerTookTheBlock)
{
  for (int threads : {0, 1, 3})
  {
    SCOPED_TRACE(threads);
    Korva::System::CWorkerThreadsPool pool(threads, 0.5f);
    CBackgroundProcessBuffer buffer;
    Prepared(buffer, 1, 64, 16);
    CSlowCountingWorker worker(buffer);
    buffer.StartWorkerTask(&worker, &pool);
    CProducer producer(buffer, 1, 64);
    for (int block = 0; block < 12; ++block)
    {
      ASSERT_TRUE(producer.Push(block * 64, 64, {}, /*offline=*/true));
      buffer.WakeWorkerTask();
      ASSERT_EQ(worker.taken.load(std::memory_order_acquire), (block + 1) * 64);
    }
    buffer.StopWorkerTask();
  }
}

// In realtime a wake never waits, even for a worker that is stuck.
TEST(CBackgroundProcessBuffer, ARealtimeWakeNeverWaitsForTheWorker)
{
  Korva::System::CWorkerThreadsPool pool(1, 0.5f);
  CBackgroundProcessBuffer buffer;
  Prepared(buffer, 1, 64, 16);
  CSlowCountingWorker worker(buffer);
  worker.released.store(false);
  buffer.StartWorkerTask(&worker, &pool);
  CProducer producer(buffer, 1, 64);
  // Should a wake wait, this releases the worker after 3 s, so the test
  // fails rather than hangs.
  std::atomic<bool> measured{false};
  std::thread release([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!measured.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.released.store(true, std::memory_order_release);
  });
  for (int block = 0; block < 4; ++block)
  {
    EXPECT_TRUE(producer.Push(block * 64, 64));
    buffer.WakeWorkerTask();
  }
  EXPECT_FALSE(worker.released.load()) << "a wake waited for the stuck worker";
  measured.store(true);
  release.join();
  buffer.StopWorkerTask();
}
