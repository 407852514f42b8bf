#include "Common/Korva/Audio/Plugin/CFakePluginCore.h"
#include "Support/ModelObjectsTestSupport.h"

#include "Korva/Audio/Plugin/Processing/CParameterTransfer.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Core/Locks/CScopedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {

using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CParamInfo;

// More parameters than one word of marks holds.
constexpr int kCount = 70;
constexpr double kRate = 1000.0;

// A core with one private parameter, whose first parameter may carry slope
// limits.
class CSlopedCore : public Testing::CFakePluginCore
{
public:
  explicit CSlopedCore(const Runtime::IClonableNamedObjectsFactory* firstMetadata)
      : CFakePluginCore(1, kCount, 0, false)
  {
    m_privateInputParams.SetSize(1);
    m_privateInputParams.GetItem(0) = CParamInfo(DataModel::Objects::kReal, "q", "", "", nullptr, 0.0, 1.0, 0.5);
    if (firstMetadata != nullptr)
      m_inputParams.GetItem(0).SetMetadata(firstMetadata);
  }
};

std::unique_ptr<CMTCaptureParam> MakeParam(double value)
{
  auto param = std::make_unique<CMTCaptureParam>();
  param->GetWritableInfo() = CParamInfo(DataModel::Objects::kReal, "p", "", "", nullptr, 0.0, 1.0, 0.5);
  param->SetValue(value);
  return param;
}

// The host-facing parameters ("Bypass" first) and one private parameter,
// with the block protocol of the plug-in internals.
struct TransferFixture : ::testing::Test
{
  explicit TransferFixture(const Runtime::IClonableNamedObjectsFactory* firstMetadata = nullptr)
      : core(firstMetadata), transfer(core, 4)
  {
    params.items.push_back(MakeParam(0.0));
    for (int i = 0; i < kCount; ++i)
      params.items.push_back(MakeParam(0.5));
    privateParams.push_back(MakeParam(0.5));
    transfer.Restart(core.GetInputParamsInfo(), kRate);
  }

  const DSP::IConstFilterPropertiesVariations* Collect()
  {
    const Core::CScopedLock lock(transfer.GetLock());
    return transfer.CollectLocked(&params, privateParams, /*objectsChanged=*/false);
  }
  // One block on the audio thread: the record it took, or null. As in the
  // internals of a core without object inputs, a block with nothing pending
  // leaves the lock alone.
  const DSP::IConstFilterPropertiesVariations* Block(int samples)
  {
    transfer.BeginBlock();
    const DSP::IConstFilterPropertiesVariations* changes = nullptr;
    if (transfer.HasPendingChanges())
    {
      const Core::CScopedLock lock(transfer.GetLock());
      changes = transfer.CollectLocked(&params, privateParams, false);
      if (changes != nullptr)
        transfer.RampLocked(samples);
    }
    transfer.NoteBlock(samples);
    return changes;
  }
  // Outside processing: what the core is handed first.
  void TransferEverything()
  {
    ASSERT_NE(Collect(), nullptr);
    transfer.NoteApplied();
    transfer.Commit();
  }
  void Set(int index, double value)
  {
    params.items[static_cast<size_t>(index + 1)]->SetValue(value);
    transfer.MarkChanged(index);
  }
  static double EndValue(const DSP::IConstFilterPropertiesVariations& changes, int index)
  {
    return changes.GetEndProperties().GetInputParamsValues().GetValue(index);
  }
  static std::vector<int> DirtyIndexes(const DSP::IConstFilterPropertiesVariations& changes)
  {
    std::vector<int> dirty;
    const auto& flags = changes.GetEndProperties().GetDirtyFlags(DSP::kInputParamsGroup);
    for (int i = 0; i < kCount; ++i)
      if (flags.GetAt(i)->IsDirty())
        dirty.push_back(i);
    return dirty;
  }

  CSlopedCore core;
  CParameterTransfer transfer;
  Containers::TPointersVectorView<CParameterTransfer::CParam, std::unique_ptr<CMTCaptureParam>> params;
  CParameterTransfer::CPrivateParams privateParams;
};

TEST_F(TransferFixture, FirstTransferHandsEveryValueThenOnlyTheMarkedOnes)
{
  EXPECT_TRUE(transfer.HasPendingChanges()) << "nothing was transferred yet";
  const DSP::IConstFilterPropertiesVariations* first = Collect();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(DirtyIndexes(*first).size(), static_cast<size_t>(kCount));
  EXPECT_EQ(EndValue(*first, kCount - 1), 0.5);
  transfer.NoteApplied();
  transfer.Commit();
  EXPECT_EQ(Collect(), nullptr);
  EXPECT_FALSE(transfer.HasPendingChanges());

  // Parameter 10 changes without its mark: it waits for one.
  params.items[11]->SetValue(0.9);
  EXPECT_FALSE(transfer.HasPendingChanges());
  Set(3, 0.25);
  EXPECT_TRUE(transfer.HasPendingChanges());
  Set(65, 0.75);
  transfer.MarkChanged(-1);
  transfer.MarkChanged(kCount);
  const DSP::IConstFilterPropertiesVariations* changes = Collect();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(DirtyIndexes(*changes), (std::vector<int>{3, 65}));
  EXPECT_EQ(EndValue(*changes, 3), 0.25);
  EXPECT_EQ(EndValue(*changes, 65), 0.75);
  EXPECT_EQ(EndValue(*changes, 10), 0.5);
  transfer.Commit();
  EXPECT_EQ(Collect(), nullptr);
  transfer.MarkChanged(10);
  changes = Collect();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(DirtyIndexes(*changes), (std::vector<int>{10}));
  EXPECT_EQ(EndValue(*changes, 10), 0.9);
}

TEST_F(TransferFixture, PrivateParametersAreReadWhenAnyInputChanged)
{
  TransferFixture::TransferEverything();
  privateParams[0]->SetValue(0.125);
  EXPECT_EQ(Collect(), nullptr);
  transfer.MarkChanged(kCount); // outside the core's parameters: the flag alone
  const DSP::IConstFilterPropertiesVariations* changes = Collect();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(changes->GetEndProperties().GetPrivateInputParamsValues().GetValue(0), 0.125);
  EXPECT_TRUE(DirtyIndexes(*changes).empty());
}

// 100 per second at 1000 Hz: 0.1 per sample, 0.4 per block of 4.
struct SlopedTransferFixture : TransferFixture
{
  static const Runtime::IClonableNamedObjectsFactory* Metadata()
  {
    static DataModel::Testing::CTestMetadata metadata = [] {
      DataModel::Testing::CTestMetadata m;
      m.AddParam("max_slope", 100.0);
      return m;
    }();
    return &metadata;
  }
  SlopedTransferFixture() : TransferFixture(Metadata()) {}
};

TEST_F(SlopedTransferFixture, ASlopeLimitHoldsTheRampBackUntilTheValueArrives)
{
  Set(0, 0.0);
  TransferEverything();
  // Ramps begin once a block has run since the restart.
  Block(4);
  transfer.Release();

  Set(0, 1.0);
  for (const double expected : {0.4, 0.8, 1.0})
  {
    SCOPED_TRACE(expected);
    const DSP::IConstFilterPropertiesVariations* changes = Block(4);
    ASSERT_NE(changes, nullptr);
    EXPECT_NEAR(EndValue(*changes, 0), expected, 1e-9);
    transfer.Release();
  }
  EXPECT_EQ(Block(4), nullptr);
  transfer.Release();
  EXPECT_FALSE(transfer.HasPendingChanges()) << "the value arrived";

  // A restart hands the next change unramped.
  transfer.Restart(core.GetInputParamsInfo(), kRate);
  Set(0, 0.0);
  const DSP::IConstFilterPropertiesVariations* changes = Block(4);
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(EndValue(*changes, 0), 0.0);
  transfer.Release();
}

// Writers on several threads against blocks on another: no mark is lost, so
// once the writers stop, one more block leaves the core (the end values of
// every record a block took) where the writers put each value.
TEST_F(TransferFixture, MarksFromManyThreadsAllArrive)
{
  TransferEverything();
  std::vector<double> coreValues(kCount, 0.5);
  auto runBlock = [&] {
    if (const DSP::IConstFilterPropertiesVariations* changes = Block(16))
      for (int i = 0; i < kCount; ++i)
        coreValues[static_cast<size_t>(i)] = EndValue(*changes, i);
    transfer.Release();
  };
  constexpr int kWriters = 4;
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    while (!stop.load())
      runBlock();
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int step = 1; step <= 300; ++step)
        for (int i = w; i < kCount; i += kWriters)
          Set(i, (step * kCount + i) % 1000 / 1000.0);
    });
  for (std::thread& writer : writers)
    writer.join();
  stop.store(true);
  audio.join();

  runBlock();
  for (int i = 0; i < kCount; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(coreValues[static_cast<size_t>(i)], params.items[static_cast<size_t>(i + 1)]->GetValue());
  }
}

} // namespace
} // namespace Korva::Audio::Plugin
