/*
 * Checks how a filter chain presents its sub-filters as one filter: their parameters, strings,
 * curves and metadata are exposed under the chain's own indices, and values and dirty flags travel
 * between the two levels. Most tests add recording filters, expose or fix some of their
 * parameters, initialize the chain and then compare what the stage received or what the chain
 * reports. Exposing calls return the chain index of the last item they added, or -1 when nothing
 * could be added. The stages are kept as raw pointers so that tests can change and read them
 * behind the chain's back.
 */
#include "Korva/Audio/DSP/Composites/CFilterChain.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"

#include "Common/Korva/Audio/DSP/CRecordingFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CleanValues;
using Korva::Audio::DSP::Testing::CRecordingFilter;
using Korva::Audio::DSP::Testing::SetDirtyValue;
using Korva::DataModel::Objects::CParamInfo;
using Korva::DataModel::Objects::kReal;

namespace {

// Metadata that knows one name and answers it with its tag.
class CTagFactory : public Korva::Runtime::IClonableNamedObjectsFactory
{
public:
  CTagFactory(const char* name, int tag) : m_name(name), m_tag(tag) {}
  void* CreateObject(const char* name, const char*, void*) override
  {
    // The comparison is by text, not by pointer. The int is allocated for the caller, who must
    // give it back through ReleaseObject.
    return m_name == name ? new int(m_tag) : nullptr;
  }
  bool ReleaseObject(void* object, const char*) override
  {
    delete static_cast<int*>(object);
    return true;
  }
  Korva::Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CTagFactory(*this); }

private:
  std::string m_name;
  int m_tag;
};

// Returns the tag found under the name, or -1 if there is no factory or it does not know the name.
// The const_cast is needed because creating and releasing objects are not const operations, while
// descriptions hand out const metadata.
int LookUp(const Korva::Runtime::IClonableNamedObjectsFactory* metadata, const char* name)
{
  auto* factory = const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(metadata);
  void* object = factory != nullptr ? factory->CreateObject(name, "tag", nullptr) : nullptr;
  if (object == nullptr)
    return -1;
  const int tag = *static_cast<int*>(object);
  factory->ReleaseObject(object, "tag");
  return tag;
}

FilterInitRecord Defaults()
{
  FilterInitRecord init;
  // Makes Initialize send the default values to the stages, which the tests below read back
  // without a SetProperties call of their own.
  init.applyDefaults = true;
  init.maxBlockSize = 32;
  init.variationReserve = 1;
  return init;
}

} // namespace

TEST(CAggregateFilter, PrefixedCopiesKeepTheDescriptionAndLookUpSuppliedMetadataFirst)
{
  CFilterChain chain(1);
  auto* gain = new CRecordingFilter(1, {"Gain"}, 0);
  CTagFactory descriptionMetadata("shared", 2);
  gain->GetInputInfo(0).SetMetadata(&descriptionMetadata);
  chain.AddFilter(gain, true);
  // Both factories answer to "shared", with 2 and 3, so the tag found later shows which one was
  // asked first.
  CTagFactory supplied("shared", 3);
  const int index = chain.ExposeLastFilterParam(0, "Makeup ", nullptr, &supplied);
  ASSERT_EQ(index, 0);
  const auto& info = *chain.GetInputParamsInfo().GetAt(index);
  EXPECT_STREQ(info.GetName(), "Makeup Gain");
  EXPECT_DOUBLE_EQ(info.GetMax(), 200.0);
  EXPECT_STREQ(info.GetUnit(), "dB");
  EXPECT_EQ(LookUp(info.GetMetadata(), "shared"), 3);
  const CFilterParamMapper& mapping = chain.GetItem(0).paramMappings[0];
  EXPECT_EQ(mapping.index, 0);
  EXPECT_DOUBLE_EQ(mapping.scale, 1.0);

  // Without metadata on the description, the supplied one is used as is.
  auto* plain = new CRecordingFilter(1, {"Drive"}, 0);
  chain.AddFilter(plain, true);
  CTagFactory other("own", 4);
  const int second = chain.ExposeLastFilterParam(0, "", nullptr, &other);
  EXPECT_EQ(LookUp(chain.GetInputParamsInfo().GetAt(second)->GetMetadata(), "own"), 4);
  EXPECT_STREQ(chain.GetInputParamsInfo().GetAt(second)->GetName(), "Drive");
}

TEST(CAggregateFilter, CombinedMetadataAsksTheSuppliedFactoryThenTheDescriptions)
{
  CFilterChain chain(1);
  auto* gain = new CRecordingFilter(1, {"Gain"}, 0);
  CTagFactory descriptionMetadata("own", 1);
  gain->GetInputInfo(0).SetMetadata(&descriptionMetadata);
  chain.AddFilter(gain, true);
  CTagFactory supplied("shared", 3);
  // A null prefix adds nothing, and the suffix alone turns "Gain" into "Gain L".
  const int index = chain.ExposeLastFilterParam(0, nullptr, " L", &supplied);
  const auto* metadata = chain.GetInputParamsInfo().GetAt(index)->GetMetadata();
  EXPECT_EQ(LookUp(metadata, "shared"), 3);
  // The supplied factory does not know "own", so the answer 1 can only come from the description's
  // metadata.
  EXPECT_EQ(LookUp(metadata, "own"), 1);
  EXPECT_EQ(LookUp(metadata, "none"), -1);
  EXPECT_STREQ(chain.GetInputParamsInfo().GetAt(index)->GetName(), "Gain L");
}

TEST(CAggregateFilter, UnchangedExposureShowsTheSubFiltersDescriptionLive)
{
  CFilterChain chain(1);
  auto* gain = new CRecordingFilter(1, {"Gain", "Pan", "Width"}, 0);
  chain.AddFilter(gain, true);
  // Three parameters take the indices 0 to 2, and the last of them is returned.
  EXPECT_EQ(chain.ExposeLastFilterParams(nullptr, nullptr, nullptr), 2);
  // Renaming after the exposure shows that the chain refers to the stage's description when there
  // is no prefix, suffix or metadata to add.
  gain->GetInputInfo(1).SetName("Balance");
  EXPECT_STREQ(chain.GetInputParamsInfo().GetAt(1)->GetName(), "Balance");
  EXPECT_EQ(chain.AddInputParam(CParamInfo(kReal, "Mix")), 3);
  // The stage has no private parameters or strings to expose. The calls after these use a
  // parameter index, a filter index and a negative index that are out of range.
  EXPECT_EQ(chain.ExposeLastFilterPrivateParams(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(chain.ExposeLastFilterStrings("x", nullptr, nullptr), -1);
  EXPECT_EQ(chain.ExposeFilterParam(0, 3, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(chain.ExposeFilterParam(1, 0, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(chain.MapFilterParam(-1, 0, nullptr), -1);
  // Index 4 directly follows "Mix" at 3, so none of the failed calls left a parameter behind.
  EXPECT_EQ(chain.AddInputParam(CParamInfo(kReal, "Tone")), 4);
}

TEST(CAggregateFilter, FixedAndUnmappedParametersReceiveTheirOffset)
{
  CFilterChain chain(1);
  auto* stage = new CRecordingFilter(1, {"Gain", "Fixed", "Free"}, 0);
  chain.AddFilter(stage, true);
  // Stage parameter 1 is exposed first and becomes chain parameter 0, and stage parameter 0
  // becomes chain parameter 1. The two orders differ on purpose, so a mixed-up index would show.
  const int exposed = chain.ExposeLastFilterParam(1, nullptr, nullptr, nullptr);
  EXPECT_EQ(chain.ExposeLastFilterParam(0, nullptr, nullptr, nullptr), 1);
  // Fixing replaces the mapping made by the exposure: the chain parameter remains, but no longer
  // reaches the stage.
  EXPECT_EQ(chain.FixLastFilterParam(1, 34.0), 0);
  EXPECT_EQ(chain.FixLastFilterParam(3, 1.0), -1);
  chain.Initialize(Defaults(), 48000.0);
  // "Gain" gets its default through the mapping, "Fixed" its constant and the unmapped "Free" an
  // offset of 0.
  EXPECT_EQ(stage->values, (std::vector<double>{1.0, 34.0, 0.0}));
  EXPECT_EQ(stage->dirty, (std::vector<bool>{true, true, true}));

  CFilterProperties changes = CleanValues(chain);
  changes.GetInputParamsValues().SetValue(exposed, 150.0);
  changes.GetFlags(kInputParamsGroup).GetItem(exposed).SetDirty();
  chain.SetProperties(changes);
  // The 150 sent to the exposed parameter does not arrive, since 34 is fixed.
  EXPECT_EQ(stage->values, (std::vector<double>{1.0, 34.0, 0.0}));
  EXPECT_EQ(stage->dirty, (std::vector<bool>{false, true, false}));
  // The changed mark lasts for one property set. The same changes are sent again, yet "Fixed" is
  // no longer dirty, while "Free" becomes dirty although its value stays 0.
  chain.GetItem(0).paramMappings[2].changed = true;
  chain.SetProperties(changes);
  EXPECT_EQ(stage->dirty, (std::vector<bool>{false, true, true}));
}

TEST(CAggregateFilter, AConverterDecidesWhenTheSubFilterIsActive)
{
  CFilterChain chain(1);
  auto* stage = new CRecordingFilter(1, {"Gain"}, 0);
  chain.AddFilter(stage, true);
  const int amount = chain.ExposeLastFilterParam(0, nullptr, nullptr, nullptr);
  chain.SetLastFilterBypassParam(amount, [](double value) { return value != 0.0; });
  // Passing no converter for the same parameter must keep the one already installed.
  chain.SetLastFilterBypassParam(amount, nullptr);
  ASSERT_NE(chain.GetItem(0).bypassConverter, nullptr);
  chain.Initialize(Defaults(), 48000.0);
  CFilterProperties changes = CleanValues(chain);
  // The converter answers whether the stage is active, so 0.0 bypasses it and even 0.01 switches
  // it on. The final 0.0 checks the way back.
  for (const auto& [value, bypassed] : std::vector<std::pair<double, bool>>{{0.0, true}, {0.01, false}, {0.0, true}})
  {
    changes.GetInputParamsValues().SetValue(amount, value);
    changes.GetFlags(kInputParamsGroup).GetItem(amount).SetDirty();
    chain.SetProperties(changes);
    EXPECT_EQ(stage->IsBypassed(), bypassed) << value;
  }
}

TEST(CAggregateFilter, OutputParametersArePolledOnceAfterInitializeThenOnChanges)
{
  CFilterChain chain(2);
  auto* meter = new CRecordingFilter(1, {"Gain"}, 0);
  chain.AddFilter(meter, true);
  EXPECT_EQ(chain.ExposeLastFilterOutputParam(0, nullptr), 0);
  EXPECT_EQ(chain.ExposeLastFilterOutputParam(1, nullptr), -1);
  // The poll after this uses up the stage's change mark, so 0.25 can reach the chain only through
  // the unconditional copy after Initialize.
  meter->SetLevel(0.25);
  (void)meter->UpdateOutputParams();
  chain.Initialize(Defaults(), 48000.0);
  EXPECT_TRUE(chain.UpdateOutputParams()) << "the first poll copies although nothing reports a change";
  EXPECT_DOUBLE_EQ(chain.GetOutputParamsValues().GetValue(0), 0.25);
  EXPECT_FALSE(chain.UpdateOutputParams());
  meter->SetLevel(0.5);
  EXPECT_TRUE(chain.UpdateOutputParams());
  EXPECT_DOUBLE_EQ(chain.GetOutputParamsValues().GetValue(0), 0.5);
}

TEST(CAggregateFilter, DirtyOutputFlagsMoveToTheAggregateAndItsOwnCurveStays)
{
  CFilterChain chain(1);
  const Korva::DataModel::Objects::CCurveInfo ownCurve("Spectrum");
  EXPECT_EQ(chain.AddOutputCurve(ownCurve), 0);
  auto* stage = new CRecordingFilter(1, {"Gain"}, 0);
  stage->SetStatus("ready");
  chain.AddFilter(stage, true);
  EXPECT_EQ(chain.ExposeLastFilterOutputString(0, nullptr), 0);
  // The stage was already dirty when it was exposed, and the flag moves at that moment: set on the
  // chain, cleared on the stage.
  EXPECT_TRUE(chain.GetOutputStringsDirtyFlags().GetAt(0)->IsDirty());
  EXPECT_FALSE(stage->IsStatusDirty());
  EXPECT_STREQ(chain.GetOutputStringsValues().GetValue(0), "ready");
  // A renamed copy grows the curve descriptions; the own curve still reads.
  EXPECT_EQ(chain.ExposeLastFilterOutputCurves("Band ", nullptr), 1);
  EXPECT_EQ(chain.AddOutputCurve(ownCurve), 2);
  EXPECT_FALSE(chain.GetOutputCurvesDirtyFlags().GetAt(1)->IsDirty());
  EXPECT_DOUBLE_EQ(chain.GetOutputCurves().GetValue(0).Evaluate(1.0), ownCurve.GetDefaultFunction().Evaluate(1.0));

  chain.Initialize(Defaults(), 48000.0);
  // With the flags of the two own curves cleared, a dirty flag found at index 0 after the update
  // would have to come from the update itself.
  chain.GetOutputCurvesDirty().GetItem(0).ClearDirty();
  chain.GetOutputCurvesDirty().GetItem(2).ClearDirty();
  stage->MarkCurveChanged();
  EXPECT_TRUE(chain.UpdateOutputData());
  EXPECT_FALSE(stage->IsCurveDirty());
  EXPECT_TRUE(chain.GetOutputCurvesDirtyFlags().GetAt(1)->IsDirty());
  EXPECT_FALSE(chain.GetOutputCurvesDirtyFlags().GetAt(0)->IsDirty());
  // 3.0 is the constant response of the recording filter, so the renamed entry still evaluates the
  // stage's curve.
  EXPECT_DOUBLE_EQ(chain.GetOutputCurves().GetValue(1).Evaluate(0.0), 3.0);
  EXPECT_STREQ(chain.GetOutputCurvesInfo().GetAt(1)->GetName(), "Band Response");
  EXPECT_FALSE(chain.UpdateOutputData()) << "no sub-filter reports a change";
}

TEST(CAggregateFilter, WithoutItems)
{
  CFilterChain chain(0);
  FilterProcessRecord record;
  // An empty chain has nothing to process until it is told to keep processing.
  EXPECT_FALSE(chain.NeedsProcessing(record));
  chain.SetKeepProcessing(true);
  EXPECT_TRUE(chain.NeedsProcessing(record));
  // With no items, no stage asks for spillover and no stage holds MIDI back, hence the opposite
  // answers.
  EXPECT_FALSE(chain.IsSpilloverEnabled());
  EXPECT_TRUE(chain.PassesMIDIWhenBypassed());
  EXPECT_FALSE(chain.UpdateOutputParams());
  EXPECT_FALSE(chain.UpdateOutputData());
  EXPECT_EQ(chain.ExposeLastFilter(nullptr, nullptr), -1);
  EXPECT_EQ(chain.AddLastFilterBypassParam("On", true, nullptr), -1);
  EXPECT_EQ(chain.GetTailSize(), 0);
  EXPECT_EQ(chain.GetLatency(), 0);
}

TEST(CAggregateFilter, ChannelCountsAndConfigurations)
{
  CFilterChain chain(2);
  chain.AddFilter(new CRecordingFilter(1, {"Gain"}, 0), true);
  chain.AddFilter(new CRecordingFilter(2, {"Gain"}, 0), true);
  EXPECT_EQ(chain.GetProcessInfo().GetOutputsInfo().GetCount(), 2);
  CFilterChain fixed(2);
  // Process info set explicitly takes precedence: adding a stage of four channels leaves the chain
  // with one input.
  fixed.SetProcessInfo(CProcessInfo(1));
  fixed.AddFilter(new CRecordingFilter(4, {"Gain"}, 0), true);
  EXPECT_EQ(fixed.GetProcessInfo().GetInputsInfo().GetCount(), 1);
  // CProcessInfo(1) lists one configuration: index 1 is past the list.
  FilterInitRecord init = Defaults();
  init.ioConfigurationIndex = 1;
  fixed.Initialize(init, 48000.0);
  // Compares addresses: with an index past the list, the process info itself serves as the current
  // configuration.
  EXPECT_EQ(&fixed.GetCurrentIOConfiguration(), static_cast<const IIOConfiguration*>(&fixed.GetProcessInfo()));
  EXPECT_EQ(fixed.GetItem(0).inputsCount, 1) << "the stage runs with the chain's channels";
}

TEST(CAggregateFilter, SpilloverAndMIDIQuestionsAskTheItems)
{
  CFilterChain chain(2);
  auto* first = new CRecordingFilter(1, {"Gain"}, 0);
  auto* second = new CRecordingFilter(1, {"Gain"}, 0);
  chain.AddFilter(first, true);
  chain.AddFilter(second, true);
  EXPECT_FALSE(chain.IsSpilloverEnabled());
  // One stage with spillover is enough for the chain to report it, even when it is not the first.
  second->spillover = true;
  EXPECT_TRUE(chain.IsSpilloverEnabled());
  EXPECT_FALSE(chain.PassesMIDIWhenBypassed());
  first->passesMIDI = true;
  second->passesMIDI = true;
  EXPECT_TRUE(chain.PassesMIDIWhenBypassed());
}
