/*
 * Checks which parts of a custom property value get connected, depending on what the value
 * supports and what the caller can offer. InitCustomPropertyValue takes an object provider and
 * derives the preferences factory from it, while ConnectCustomPropertyValue takes a ready factory.
 * CFacetValue counts the calls it receives, so each table row compares four counts: metadata,
 * preferences, sample rate and audio init.
 */
#include "Korva/Audio/Plugin/Internals/CustomPropertyValueInit.h"

#include "Common/Korva/Audio/Plugin/CustomPropertyFacetValue.h"
#include "Korva/Audio/Plugin/Internals/IModelObjectProvider.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Factories/CNamedObjectsMTProxyFactory.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/System/Invokers/CMutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CFacetValue;
namespace Facet = Testing::Facet;

// Keeps plain pointers and owns neither object, so copies are cheap and both objects must outlive
// the provider.
class CProvider : public IModelObjectProvider
{
public:
  CProvider(Runtime::IConstDynamicObjectsDictionary* objects, System::IThreadInvoker* invoker)
      : m_objects(objects), m_invoker(invoker)
  {}
  Runtime::IConstDynamicObjectsDictionary* GetNamedObjects() override { return m_objects; }
  System::IThreadInvoker* GetThreadInvoker() override { return m_invoker; }

private:
  Runtime::IConstDynamicObjectsDictionary* m_objects;
  System::IThreadInvoker* m_invoker;
};

DSP::AudioInitSettings MakeSettings(double sampleRate)
{
  DSP::AudioInitSettings settings;
  settings.sampleRate = sampleRate;
  settings.maxBlockSize = 512;
  settings.inputsCount = 2;
  settings.outputsCount = 4;
  settings.offline = true;
  return settings;
}

TEST(CustomPropertyValueInitTest, EachFacetIsConnectedOnlyWithWhatItNeeds)
{
  // NaN compares unequal to every number, itself included, so a value with this rate always looks
  // different from the requested one.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct SCase
  {
    const char* what;
    unsigned facets;
    bool info;
    bool factory;
    bool audio;
    double valueRate;
    // Expected calls.
    int metadata;
    int preferences;
    int rateSet;
    int audioInit;
  };
  // The audio record asks for 48000. A value at 44100 therefore gets one rate call, a value
  // already at 48000 gets none, and audio init is called in both cases because it does not depend
  // on the rate.
  const SCase cases[] = {
      {"everything given", Facet::kAll, true, true, true, 44100.0, 1, 1, 1, 1},
      {"no info: no metadata", Facet::kAll, false, true, true, 44100.0, 0, 1, 1, 1},
      {"no factory: no preferences", Facet::kAll, true, false, true, 44100.0, 1, 0, 1, 1},
      {"no audio record: neither rate nor init", Facet::kAll, true, true, false, 44100.0, 1, 1, 0, 0},
      {"same rate is not set again", Facet::kAll, true, true, true, 48000.0, 1, 1, 0, 1},
      {"a NaN rate is always set", Facet::kAll, true, true, true, nan, 1, 1, 1, 1},
      {"no facets: left alone", Facet::kNone, true, true, true, 44100.0, 0, 0, 0, 0},
      {"only the rate", Facet::kSampleRate, true, true, true, 44100.0, 0, 0, 1, 0},
      {"only audio init", Facet::kAudioInit, true, true, true, 44100.0, 0, 0, 0, 1},
  };
  DataModel::Objects::CCustomPropertyInfo info("plug-in");
  Runtime::CDynamicObjectsDictionary objects;
  System::CMutexThreadInvoker invoker;
  CProvider provider(&objects, &invoker);
  const DSP::AudioInitSettings settings = MakeSettings(48000.0);
  for (const SCase& c : cases)
  {
    CFacetValue value(c.facets);
    // Written to the field directly, so it does not count as a rate call.
    value.sampleRate = c.valueRate;
    InitCustomPropertyValue(&value, c.info ? &info : nullptr, c.factory ? &provider : nullptr,
                            c.audio ? &settings : nullptr);
    EXPECT_EQ(value.metadataConnects, c.metadata) << c.what;
    EXPECT_EQ(value.preferencesConnects, c.preferences) << c.what;
    EXPECT_EQ(value.rateSets, c.rateSet) << c.what;
    EXPECT_EQ(value.audioInits, c.audioInit) << c.what;
    if (c.metadata > 0)
    {
      EXPECT_EQ(value.metadata, info.GetMetadata()) << c.what;
    }
    // The record is looked at only in rows that expect an init; in the others it was not filled by
    // a call.
    if (c.audioInit > 0)
    {
      EXPECT_EQ(value.lastInit.sampleRate, 48000.0) << c.what;
      EXPECT_EQ(value.lastInit.maxBlockSize, 512) << c.what;
      EXPECT_EQ(value.lastInit.outputsCount, 4) << c.what;
      EXPECT_TRUE(value.lastInit.offline) << c.what;
    }
    if (c.rateSet > 0)
    {
      EXPECT_EQ(value.sampleRate, 48000.0) << c.what;
    }
  }
}

TEST(CustomPropertyValueInitTest, AProviderWithoutModelGivesNoFactory)
{
  Runtime::CDynamicObjectsDictionary objects;
  System::CMutexThreadInvoker invoker;
  const CProvider noObjects(nullptr, &invoker);
  const CProvider noInvoker(&objects, nullptr);
  // A provider needs both the objects and the invoker; with either one missing the value is
  // offered no preferences, even though it supports them.
  for (CProvider provider : {noObjects, noInvoker})
  {
    CFacetValue value(Facet::kAll);
    InitCustomPropertyValue(&value, nullptr, &provider, nullptr);
    EXPECT_EQ(value.preferencesConnects, 0);
  }
  // The direct form passes the factory it is given, and a null value is
  // no error.
  CFacetValue value(Facet::kAll);
  DataModel::Objects::CNamedObjectsMTProxyFactory factory(objects, invoker);
  ConnectCustomPropertyValue(&value, nullptr, &factory, nullptr);
  // Compares addresses: the value must receive this very factory, not a new one built around the
  // same objects.
  EXPECT_EQ(value.preferences, &factory);
  EXPECT_EQ(value.preferencesConnects, 1);
  // Passes by returning, as there is nothing left to inspect.
  ConnectCustomPropertyValue(nullptr, nullptr, nullptr, nullptr);
}

} // namespace
} // namespace Korva::Audio::Plugin
