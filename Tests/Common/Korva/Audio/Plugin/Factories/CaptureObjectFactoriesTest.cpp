#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/Factories/TMTCaptureObjectFactory.h"
#include "Korva/Audio/Plugin/Factories/TMTRefCountCaptureObjectFactory.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"
#include "Support/CountingAllocator.h"

namespace Korva::Audio::Plugin {
namespace {

using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using Testing::CEventCounter;

// A custom property value that counts its live instances.
class CCountedValue : public DataModel::Objects::CEmptyDynamicPropertyValue
{
public:
  explicit CCountedValue(int value) : m_value(value) { ++s_live; }
  CCountedValue(const CCountedValue& source) : CEmptyDynamicPropertyValue(source), m_value(source.m_value) { ++s_live; }
  ~CCountedValue() override { --s_live; }
  IDynamicPropertyValue* Clone() const override { return new CCountedValue(*this); }
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    const auto* counted = dynamic_cast<const CCountedValue*>(&other);
    return counted != nullptr && counted->m_value == m_value;
  }
  int m_value;
  static inline int s_live = 0;
};

std::string Text(char* text)
{
  std::string result(text != nullptr ? text : "<null>");
  delete[] text;
  return result;
}

TEST(TMTCaptureObjectFactoryTest, ReadersNeverSeeTheCoresObject)
{
  System::CCriticalSection outputLock;
  TMTCaptureObjectFactory<IConstCurveInfo> factory;
  DataModel::Objects::CCurveInfo info("level", "");
  factory.InitInfo(info);
  CEventCounter changed(factory.GetValueChangedEvent());

  auto* coreObject = new Math::CConstantFunction(2.0);
  factory.PublishValue(*coreObject);
  factory.SetLock(&outputLock);
  factory.NotifyIfChanged();
  factory.NotifyIfChanged();
  EXPECT_EQ(changed.Count(), 1);

  // The core replaces and frees its object after the publish cycle: a
  // reader still copies a valid value (ASan shows the old use after free).
  delete coreObject;
  std::unique_ptr<Math::IFunction> copy(factory.CreateValue());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Evaluate(0.0), 2.0);
  EXPECT_EQ(Text(factory.GetValueAsText()), "level");
  factory.SetValueFromText("3");
  factory.NotifyIfChanged();
  EXPECT_EQ(changed.Count(), 1);
}

TEST(TMTCaptureObjectFactoryTest, TextsCompareByContent)
{
  TMTCaptureObjectFactory<IConstStringInfo> factory; // no lock: unguarded
  CEventCounter changed(factory.GetValueChangedEvent());
  factory.SetValue("abc");
  std::string other = "abc";
  factory.SetValue(other.c_str());
  EXPECT_EQ(changed.Count(), 2); // SetValue always notifies
  EXPECT_EQ(Text(factory.CreateValue()), "abc");
  factory.SetValue(nullptr);
  EXPECT_EQ(Text(factory.CreateValue()), "<null>");
  factory.SetValue("");
  EXPECT_EQ(Text(factory.GetValueAsText()), "");
  factory.SetValueFromText("x");
  EXPECT_EQ(Text(factory.CreateValue()), "x");
}

TEST(TMTRefCountCaptureObjectFactoryTest, UnchangedValuesInstallNothing)
{
  TMTRefCountCaptureObjectFactory<IConstStringInfo> text;
  text.SetValue("one");
  ASSERT_TRUE(text.IsChanged());
  Audio::DSP::TextItem* item = text.TakeChangedValue();
  ASSERT_NE(item, nullptr);
  CEventCounter changed(text.GetValueChangedEvent());
  std::string same = "one";
  text.SetValue(same.c_str());
  EXPECT_FALSE(text.IsChanged());
  EXPECT_EQ(changed.Count(), 0);
  item->Release();

  TMTRefCountCaptureObjectFactory<IConstCurveInfo> curve;
  curve.SetValue(Math::CConstantFunction(1.0));
  Audio::DSP::CurveItem* held = curve.TakeChangedValue();
  CEventCounter curveChanged(curve.GetValueChangedEvent());
  curve.SetValue(*held->Get()); // the very object held: nothing
  EXPECT_EQ(curveChanged.Count(), 0);
  curve.SetValue(Math::CConstantFunction(1.0)); // another object: a change
  EXPECT_EQ(curveChanged.Count(), 1);
  held->Release();
}

TEST(TMTRefCountCaptureObjectFactoryTest, RetiredValuesAreFreedOnlyWhenNobodyHoldsThem)
{
  const int liveBefore = CCountedValue::s_live;
  Audio::DSP::CustomPropertyItem* audio = nullptr;
  {
    TMTRefCountCaptureObjectFactory<IConstCustomPropertyInfo> factory;
    factory.SetValue(CCountedValue(1));
    // The audio thread takes the first value and keeps it.
    audio = factory.TakeChangedValue();
    factory.SetValue(CCountedValue(2));
    factory.SetValue(CCountedValue(3));
    EXPECT_EQ(factory.GetRetiredCount(), 1); // value 2 freed, value 1 held
    factory.SetValue(CCountedValue(3));      // equal: nothing installed
    factory.SetValueAdopt(new CCountedValue(3));
    EXPECT_EQ(factory.GetRetiredCount(), 1); // the adopted equal value went at once

    // The next apply hands over only the latest value.
    Audio::DSP::CustomPropertyItem* latest = factory.TakeChangedValue();
    EXPECT_EQ(dynamic_cast<CCountedValue*>(latest->Get())->m_value, 3);
    audio->Release(); // the core drops value 1: the list holds it alone now
    EXPECT_EQ(factory.GetRetiredCount(), 1);
    factory.CollectRetiredValues();
    EXPECT_EQ(factory.GetRetiredCount(), 0);

    // Another thread's set keeps what the core still holds, and another
    // thread's collection frees it once the core let it go: a host may
    // write from a thread that did not create the plug-in.
    std::thread([&factory] { factory.SetValue(CCountedValue(4)); }).join();
    EXPECT_EQ(factory.GetRetiredCount(), 1);
    latest->Release();
    std::thread([&factory] { factory.CollectRetiredValues(); }).join();
    EXPECT_EQ(factory.GetRetiredCount(), 0);

    // The core may outlive the factory with its item.
    latest = factory.TakeChangedValue();
    ASSERT_NE(latest, nullptr);
    audio = latest;
  }
  EXPECT_EQ(CCountedValue::s_live, liveBefore + 1);
  audio->Release();
  EXPECT_EQ(CCountedValue::s_live, liveBefore);
}

// A value whose destruction asks, from another thread, for the factory's
// retired list, as the destruction of a plug-in in a grid's cell waits for
// that plug-in's locks, which other threads hold while they write the
// grid's values. The destruction must run with no lock of the factory held.
class CProbingValue : public DataModel::Objects::CEmptyDynamicPropertyValue
{
public:
  using Factory = TMTRefCountCaptureObjectFactory<IConstCustomPropertyInfo>;
  struct CProbe
  {
    Factory* factory = nullptr;
    std::atomic<int> blocked{0};
    std::vector<std::future<int>> reads; // joined by the test, outside the factory
  };

  CProbingValue(CProbe& probe, int value) : m_probe(probe), m_value(value) {}
  CProbingValue(const CProbingValue& source)
      : CEmptyDynamicPropertyValue(source), m_probe(source.m_probe), m_value(source.m_value)
  {}
  ~CProbingValue() override
  {
    if (m_probe.factory == nullptr)
      return;
    std::future<int> read = std::async(std::launch::async, [this] { return m_probe.factory->GetRetiredCount(); });
    if (read.wait_for(std::chrono::seconds(1)) != std::future_status::ready)
      ++m_probe.blocked;
    m_probe.reads.push_back(std::move(read));
  }
  IDynamicPropertyValue* Clone() const override { return new CProbingValue(*this); }
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    const auto* probing = dynamic_cast<const CProbingValue*>(&other);
    return probing != nullptr && probing->m_value == m_value;
  }

private:
  CProbe& m_probe;
  int m_value;
};

TEST(TMTRefCountCaptureObjectFactoryTest, RetiredValuesAreFreedWithTheListLetGo)
{
  CProbingValue::CProbe probe;
  {
    CProbingValue::Factory factory;
    probe.factory = &factory;
    factory.SetValue(CProbingValue(probe, 1));
    factory.SetValue(CProbingValue(probe, 2)); // frees value 1
    Audio::DSP::CustomPropertyItem* held = factory.TakeChangedValue();
    factory.SetValue(CProbingValue(probe, 3)); // keeps value 2, held
    held->Release();
    factory.CollectRetiredValues();                      // frees value 2
    factory.SetValueAdopt(new CProbingValue(probe, 3)); // an equal value, freed at once
    EXPECT_EQ(factory.GetRetiredCount(), 0);
    factory.SetValue(CProbingValue(probe, 4));
    held = factory.TakeChangedValue();
    factory.SetValue(CProbingValue(probe, 5));
    held->Release(); // value 4 now waits in the list for the factory's end
    EXPECT_EQ(factory.GetRetiredCount(), 1);
  }
  probe.factory = nullptr;
  for (std::future<int>& read : probe.reads)
    read.get();
  EXPECT_GT(probe.reads.size(), 6u);
  EXPECT_EQ(probe.blocked.load(), 0) << "a retired value was freed under the factory's list lock";
}

TEST(TMTRefCountCaptureObjectFactoryTest, PostCreateCommandRunsOnEveryClone)
{
  struct CMark : Core::TIArgCommand<Math::IFunction*>
  {
    void Execute(Math::IFunction*) override { ++runs; }
    int runs = 0;
  };
  auto* mark = new CMark;
  TMTRefCountCaptureObjectFactory<IConstCurveInfo> factory;
  factory.SetPostCreateCommand(mark);
  factory.SetValue(Math::CConstantFunction(1.0));
  factory.SetValueAdopt(new Math::CConstantFunction(2.0));
  factory.SetValue(Math::CConstantFunction(3.0));
  EXPECT_EQ(mark->runs, 2);
}

// A writer thread sets and collects while a simulated audio thread applies
// under a try-lock, holds the item for a block and drops the previous one.
// Run under ThreadSanitizer; the audio side must allocate nothing.
TEST(TMTRefCountCaptureObjectFactoryTest, WriterAndAudioThreadStress)
{
  System::CCriticalSection inputLock;
  TMTRefCountCaptureObjectFactory<IConstStringInfo> text;
  TMTRefCountCaptureObjectFactory<IConstCurveInfo> curve;
  text.SetValue("start");
  curve.SetValue(Math::CConstantFunction(0.0));
  text.SetLock(&inputLock);
  curve.SetLock(&inputLock);

  constexpr int kWrites = 4000;
  std::atomic<bool> done{false};
  std::atomic<int64_t> audioAllocations{0};
  std::atomic<int> applied{0};
  std::thread audio([&] {
    Audio::DSP::TextItem* heldText = nullptr;
    Audio::DSP::CurveItem* heldCurve = nullptr;
    const Korva::Testing::CAllocationCounter counter;
    double sum = 0.0;
    while (!done.load(std::memory_order_acquire))
    {
      if (inputLock.TryLock())
      {
        if (Audio::DSP::TextItem* next = text.TakeChangedValue())
        {
          if (heldText != nullptr)
            heldText->Release();
          heldText = next;
          applied.fetch_add(1, std::memory_order_relaxed);
        }
        if (Audio::DSP::CurveItem* next = curve.TakeChangedValue())
        {
          if (heldCurve != nullptr)
            heldCurve->Release();
          heldCurve = next;
        }
        inputLock.Unlock();
      }
      // "Process" with the held values.
      if (heldText != nullptr)
        sum += heldText->Get()[0];
      if (heldCurve != nullptr)
        sum += heldCurve->Get()->Evaluate(0.5);
    }
    audioAllocations = counter.GetThreadAllocations();
    EXPECT_GT(sum, 0.0);
    heldText->Release();
    heldCurve->Release();
  });

  std::thread writer([&] {
    for (int index = 1; index <= kWrites; ++index)
    {
      text.SetValue(std::to_string(index).c_str());
      curve.SetValue(Math::CConstantFunction(index));
      if (index % 64 == 0)
      {
        text.CollectRetiredValues();
        curve.CollectRetiredValues();
      }
    }
  });
  writer.join();
  // Let the audio thread see the last values.
  while (text.IsChanged())
    std::this_thread::yield();
  done.store(true, std::memory_order_release);
  audio.join();

  EXPECT_EQ(audioAllocations.load(), 0);
  EXPECT_GT(applied.load(), 0);
  std::unique_ptr<Math::IFunction> last(curve.CreateValue());
  EXPECT_EQ(last->Evaluate(0.0), kWrites);
  EXPECT_EQ(Text(text.CreateValue()), std::to_string(kWrites));
  text.CollectRetiredValues();
  curve.CollectRetiredValues();
  EXPECT_EQ(text.GetRetiredCount(), 0);
  EXPECT_EQ(curve.GetRetiredCount(), 0);
}

} // namespace
} // namespace Korva::Audio::Plugin
