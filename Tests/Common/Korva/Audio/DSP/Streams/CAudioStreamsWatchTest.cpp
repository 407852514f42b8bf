#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Streams/CAudioStreamsWatch.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace Korva::Audio::DSP {
namespace {

constexpr int kFrames = 64;

// What a reader that maps the channels takes of them.
struct SChannelLayout
{
  const float* data;
  int size;
  int stride;
  bool silent;
  bool operator==(const SChannelLayout&) const = default;
};

std::vector<SChannelLayout> LayoutOf(const IAudioStreams& streams)
{
  std::vector<SChannelLayout> layout;
  for (int k = 0; k < streams.GetCount(); ++k)
  {
    const AudioStreamView view = streams.GetAt(k)->GetReadView();
    layout.push_back({view.data, view.size, view.stride, view.silent});
  }
  return layout;
}

void Fill(CDynamicAudioStreams& streams, int channels)
{
  streams.SetSize(channels);
  for (int k = 0; k < channels; ++k)
  {
    CDynamicAudioStream& stream = streams.GetItem(k);
    stream.SetSize(kFrames);
    float* samples = stream.GetWriteData();
    for (int i = 0; i < kFrames; ++i)
      samples[i] = 0.5f + static_cast<float>(i + k);
  }
}

// A set held in raw storage, so that a case can build another one where it
// was, as a host that frees a set and makes a new one may.
class CStreamsSlot
{
public:
  CStreamsSlot() { Rebuild(); }
  ~CStreamsSlot() { Get().~CDynamicAudioStreams(); }
  CStreamsSlot(const CStreamsSlot&) = delete;
  CStreamsSlot& operator=(const CStreamsSlot&) = delete;
  CDynamicAudioStreams& Get() { return *std::launder(reinterpret_cast<CDynamicAudioStreams*>(m_storage)); }
  void Rebuild()
  {
    if (m_built)
      Get().~CDynamicAudioStreams();
    new (m_storage) CDynamicAudioStreams();
    m_built = true;
    Fill(Get(), 2);
  }

private:
  alignas(CDynamicAudioStreams) unsigned char m_storage[sizeof(CDynamicAudioStreams)];
  bool m_built = false;
};

struct SChangeCase
{
  const char* name;
  bool changes;
  std::function<void(CStreamsSlot&)> apply;
};

CDynamicAudioStream& Channel(CStreamsSlot& slot, int k)
{
  return slot.Get().GetItem(k);
}

// Every change that can move a channel's memory, size or stride, or the
// channels themselves, or silence one, changes the stamp; what a block does
// to its streams (reading, writing, sizing them to what they are) leaves it,
// so an unchanged set is recognised. Wherever the layout a reader takes
// differs, the stamp must too, whatever the case says.
TEST(CAudioStreamsWatchTest, EveryChangeOfTheChannelsChangesTheStampAndABlocksUseDoesNot)
{
  const std::vector<SChangeCase> cases = {
      {"read, written and sized as they are", false,
       [](CStreamsSlot& slot) {
         for (int k = 0; k < 2; ++k)
         {
           (void)Channel(slot, k).GetReadView();
           Channel(slot, k).GetWriteData()[3] = 1.0f;
           Channel(slot, k).SetSize(kFrames);
           Channel(slot, k).SetSilent(false);
         }
       }},
      {"a longer channel", true, [](CStreamsSlot& slot) { Channel(slot, 1).SetSize(4096); }},
      {"a shorter channel", true, [](CStreamsSlot& slot) { Channel(slot, 1).SetSize(kFrames / 2); }},
      {"a channel shortened and given its length back", true,
       [](CStreamsSlot& slot) {
         Channel(slot, 0).SetSize(1, true);
         Channel(slot, 0).SetSize(kFrames);
       }},
      {"a silenced channel", true, [](CStreamsSlot& slot) { Channel(slot, 0).SetSilent(true); }},
      {"a channel silenced for a deferred clear", true,
       [](CStreamsSlot& slot) {
         Channel(slot, 0).SetDeferClearing(true);
         Channel(slot, 0).SetSilent(true);
       }},
      {"a channel assigned another stream", true,
       [](CStreamsSlot& slot) {
         CDynamicAudioStream other;
         other.SetSize(kFrames);
         Channel(slot, 1) = other;
       }},
      {"a channel added", true, [](CStreamsSlot& slot) { slot.Get().SetSize(3); }},
      {"a channel removed", true, [](CStreamsSlot& slot) { slot.Get().SetSize(1); }},
      {"the channels moved by growing the set and back", true,
       [](CStreamsSlot& slot) {
         slot.Get().SetSize(40);
         slot.Get().SetSize(2);
       }},
      {"two channels swapped", true,
       [](CStreamsSlot& slot) { std::swap(Channel(slot, 0), Channel(slot, 1)); }},
      {"a channel rebuilt where it was", true,
       [](CStreamsSlot& slot) {
         CDynamicAudioStream& stream = Channel(slot, 1);
         stream.~CDynamicAudioStream();
         new (&stream) CDynamicAudioStream();
         stream.SetSize(kFrames);
       }},
      {"the set rebuilt where it was", true, [](CStreamsSlot& slot) { slot.Rebuild(); }},
      {"the channels of another set moved in", true,
       [](CStreamsSlot& slot) {
         CDynamicAudioStreams other;
         Fill(other, 2);
         slot.Get().GetItems() = std::move(other.GetItems());
       }},
  };
  for (const SChangeCase& change : cases)
  {
    SCOPED_TRACE(change.name);
    CStreamsSlot slot;
    // A stream that has counted many changes must not let a new one match.
    for (int i = 0; i < 5; ++i)
    {
      Channel(slot, 0).SetSilent(true);
      Channel(slot, 0).SetSilent(false);
    }
    const AudioStreamsStamp before = slot.Get().GetStamp();
    const std::vector<SChannelLayout> layout = LayoutOf(slot.Get());
    CAudioStreamsWatch watch;
    watch.Remember(&slot.Get());
    ASSERT_TRUE(watch.IsUnchanged(&slot.Get()));

    change.apply(slot);

    const bool stampChanged = !(slot.Get().GetStamp() == before);
    EXPECT_EQ(stampChanged, change.changes);
    if (LayoutOf(slot.Get()) != layout)
    {
      EXPECT_TRUE(stampChanged) << "the layout moved under an unchanged stamp";
    }
    EXPECT_EQ(watch.IsUnchanged(&slot.Get()), !stampChanged);
  }
}

// Counted like CDynamicAudioStreams, with a stamp of its own choosing and its
// counted interface placed elsewhere in the object.
class CFixedStampStreams : public IAudioStreamsGeneration, public IAudioStreams
{
public:
  explicit CFixedStampStreams(AudioStreamsStamp stamp) : m_stamp(stamp) {}
  int GetCount() const override { return 0; }
  const IAudioStream* GetAt(int) const override { return nullptr; }
  IAudioStream* GetAt(int) override { return nullptr; }
  AudioStreamsStamp GetStamp() const override { return m_stamp; }

private:
  AudioStreamsStamp m_stamp;
};

// A set is unchanged only where it is counted, the same object type at the
// same address with the same stamp: never for null, a set that does not
// count, another set, or a set of another type built where the last one was
// with the very stamp the watch remembers.
TEST(CAudioStreamsWatchTest, OnlyTheSameCountedSetWithTheSameStampIsUnchanged)
{
  CAudioStreamsWatch watch;
  watch.Remember(nullptr);
  EXPECT_FALSE(watch.IsUnchanged(nullptr));

  CDynamicAudioStream single;
  single.SetSize(kFrames);
  CAudioStreamToStreams uncounted(&single);
  watch.Remember(&uncounted);
  EXPECT_FALSE(watch.IsUnchanged(&uncounted));

  CDynamicAudioStreams first;
  CDynamicAudioStreams second;
  Fill(first, 2);
  Fill(second, 2);
  watch.Remember(&first);
  EXPECT_TRUE(watch.IsUnchanged(&first));
  EXPECT_FALSE(watch.IsUnchanged(&second));
  watch.Forget();
  EXPECT_FALSE(watch.IsUnchanged(&first));

  // The other set is built so that its vector interface lies where the
  // first set's did: the address the host passes is the same.
  constexpr size_t kSize = sizeof(CDynamicAudioStreams) + sizeof(CFixedStampStreams);
  alignas(CDynamicAudioStreams) alignas(CFixedStampStreams) unsigned char storage[3 * kSize];
  auto* counted = new (storage + kSize) CDynamicAudioStreams();
  Fill(*counted, 2);
  const AudioStreamsStamp stamp = counted->GetStamp();
  const IAudioStreams* countedSet = counted;
  watch.Remember(countedSet);
  EXPECT_TRUE(watch.IsUnchanged(countedSet));
  const CFixedStampStreams probe(stamp);
  const std::ptrdiff_t countedOffset =
      reinterpret_cast<const unsigned char*>(countedSet) - reinterpret_cast<const unsigned char*>(counted);
  const std::ptrdiff_t otherOffset = reinterpret_cast<const unsigned char*>(static_cast<const IAudioStreams*>(&probe)) -
                                     reinterpret_cast<const unsigned char*>(&probe);
  counted->~CDynamicAudioStreams();
  auto* other = new (storage + kSize + countedOffset - otherOffset) CFixedStampStreams(stamp);
  const IAudioStreams* otherSet = other;
  ASSERT_EQ(otherSet, countedSet);
  EXPECT_FALSE(watch.IsUnchanged(otherSet));
  watch.Remember(otherSet);
  EXPECT_TRUE(watch.IsUnchanged(otherSet));
  other->~CFixedStampStreams();
}

} // namespace
} // namespace Korva::Audio::DSP
