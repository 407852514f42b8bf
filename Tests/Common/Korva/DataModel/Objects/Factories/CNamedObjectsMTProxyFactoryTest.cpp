/*
 * Publishes one parameter under the name "gain" with several interfaces and has the factory make
 * proxies of them for another thread. The parameter lives on the model loop, while proxies are
 * created, used and released on the listeners' loop. A request names an object and an interface
 * id, and yields null when either is not available. Writes travel from proxy to model,
 * notifications from model to listeners, so the tests drain the listeners' loop before they read
 * counts. Each proxy goes back to the factory under the id it was made for.
 */
#include "Korva/DataModel/Objects/Factories/CNamedObjectsMTProxyFactory.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Proxies/CaptureObjectMTProxies.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CThreadCounter;
using Testing::CTwoLoops;
using Testing::Drain;
using Testing::RunOn;

template <class I>
void Offer(Runtime::CDynamicObject& object, I* part, const char* id)
{
  // Borrowed leaves the part with its owner, here the fixture's own member. A failed assertion
  // leaves only this function, so the calling constructor would carry on.
  ASSERT_TRUE(object.AddInterface(new Core::TOwnership<I>(part, Core::TOwnership<I>::Borrowed), id));
}

// A parameter "gain" of a model on the model loop, published with its
// capture object, capture, value-changed and info faces; proxies are made for
// the listeners' loop.
class ProxyFactory : public ::testing::Test
{
protected:
  ProxyFactory()
  {
    // The range has to include the 0.25, 0.5 and 0.75 written by the tests, or clamping would
    // change them.
    param.GetWritableInfo().SetMax(1);
    param.GetWritableInfo().SetName("gain");
    Offer<ICaptureParam>(object, &param, Ids::kICaptureParam);
    Offer<IConstCaptureParam>(object, &param, Ids::kIConstCaptureParam);
    Offer<Core::ICapture>(object, &param, Ids::kICapture);
    Offer<Core::IConstCapture>(object, &param, Ids::kIConstCapture);
    Offer<Core::IValueChangedEventProvider>(object, &param, Ids::kIValueChangedEventProvider);
    Offer<const IConstObjectInfo>(object, &param.GetInfo(), Ids::kIConstObjectInfo);
    Offer<Core::IEventProvider>(object, &param.GetValueChangedEvent(), "{BC06277B-720E-490E-A863-C52138618F0B}");
    (void)objects.AddObject("gain", &object, false);
  }
  // The result is an untyped pointer, so the caller must cast it to exactly the interface that
  // belongs to the id and release it with the same id.
  void* Create(const char* id) { return factory.CreateObject("gain", id, &loops.listeners); }

  // Members are destroyed from the bottom up: the factory goes before the dictionary and the
  // parameter it draws on, and the loops go last.
  CTwoLoops loops;
  CCaptureParam param;
  Runtime::CDynamicObject object;
  Runtime::CDynamicObjectsDictionary objects;
  CNamedObjectsMTProxyFactory factory{objects, loops.model};
};

struct SRowCase
{
  const char* name;
  const char* objectName;
  const char* interfaceId;
  // Whether CreateObject is expected to return a proxy rather than null.
  bool made;
};

class ProxyFactoryRows : public ProxyFactory, public ::testing::WithParamInterface<SRowCase>
{};

TEST_P(ProxyFactoryRows, MakesAProxyOnlyForAKnownObjectAndAnOfferedInterface)
{
  const SRowCase& c = GetParam();
  RunOn(loops.listeners, [&] {
    void* proxy = factory.CreateObject(c.objectName, c.interfaceId, &loops.listeners);
    EXPECT_EQ(proxy != nullptr, c.made);
    // The null check comes first so that IsSupported is not asked about the NullId row. Release is
    // judged by the id alone: the UnknownName row gets no proxy, yet releasing its null under a
    // supported id succeeds.
    if (c.interfaceId != nullptr && CNamedObjectsMTProxyFactory::IsSupported(c.interfaceId))
    {
      EXPECT_TRUE(factory.ReleaseObject(proxy, c.interfaceId));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyFactoryRows,
    ::testing::Values(SRowCase{"WritableParam", "gain", Ids::kICaptureParam, true},
                      SRowCase{"WritableParamProxyView", "gain", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}", true},
                      SRowCase{"ConstParam", "gain", Ids::kIConstCaptureParam, true},
                      SRowCase{"ConstParamProxyView", "gain", "{BAC12AE3-7DDA-424B-A108-5576161281A6}", true},
                      SRowCase{"EventProvider", "gain", "{BC06277B-720E-490E-A863-C52138618F0B}", true},
                      SRowCase{"ObjectInfo", "gain", Ids::kIConstObjectInfo, true},
                      SRowCase{"ValueChanged", "gain", Ids::kIValueChangedEventProvider, true},
                      SRowCase{"ConstCapture", "gain", Ids::kIConstCapture, true},
                      SRowCase{"Capture", "gain", Ids::kICapture, true},
                      SRowCase{"InterfaceNotOffered", "gain", Ids::kICaptureString, false},
                      SRowCase{"UnknownName", "volume", Ids::kICaptureParam, false},
                      SRowCase{"NullId", "gain", nullptr, false},
                      SRowCase{"UnknownId", "gain", "{00000000-0000-0000-0000-000000000000}", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyFactory, ReleasingAnUnknownIdIsRefused)
{
  // The pointer is null in both calls, so the differing answers come from the id.
  EXPECT_FALSE(factory.ReleaseObject(nullptr, "{00000000-0000-0000-0000-000000000000}"));
  EXPECT_TRUE(factory.ReleaseObject(nullptr, Ids::kICaptureParam));
}

TEST_F(ProxyFactory, ParamProxyWritesOnTheModelThread)
{
  RunOn(loops.listeners, [&] {
    auto* proxy = static_cast<ICaptureParam*>(Create(Ids::kICaptureParam));
    ASSERT_NE(proxy, nullptr);
    proxy->SetValue(0.5);
    EXPECT_EQ(proxy->GetValue(), 0.5);
    EXPECT_TRUE(factory.ReleaseObject(proxy, Ids::kICaptureParam));
  });
  // The parameter belongs to the model loop, so it is read there and not from the test's thread.
  RunOn(loops.model, [&] { EXPECT_EQ(param.GetValue(), 0.5); });
}

TEST_F(ProxyFactory, CaptureAndValueChangesReachTheNotifyThread)
{
  Core::IConstCapture* capture = nullptr;
  Core::IValueChangedEventProvider* value = nullptr;
  std::unique_ptr<CThreadCounter> begins;
  std::unique_ptr<CThreadCounter> changes;
  RunOn(loops.listeners, [&] {
    capture = static_cast<Core::IConstCapture*>(Create(Ids::kIConstCapture));
    value = static_cast<Core::IValueChangedEventProvider*>(Create(Ids::kIValueChangedEventProvider));
    begins = std::make_unique<CThreadCounter>(capture->GetBeginCaptureEvent());
    changes = std::make_unique<CThreadCounter>(value->GetValueChangedEvent());
  });
  RunOn(loops.model, [&] {
    param.BeginCapture();
    param.SetValue(0.25);
    param.SetValue(0.75);
  });
  // The model's notifications are handled on the listeners' loop, so that loop has to work them
  // off before the counters are read.
  Drain(loops.listeners);
  EXPECT_EQ(begins->Count(), 1);
  // Both writes are reported separately; this proxy does not merge them into one notification.
  EXPECT_EQ(changes->Count(), 2);
  EXPECT_EQ(begins->Thread(), loops.ListenersThread());
  RunOn(loops.listeners, [&] {
    EXPECT_TRUE(capture->IsCapturing());
    // The counters listen to events of the two proxies, so they must go before the proxies are
    // released.
    begins.reset();
    changes.reset();
    EXPECT_TRUE(factory.ReleaseObject(capture, Ids::kIConstCapture));
    EXPECT_TRUE(factory.ReleaseObject(value, Ids::kIValueChangedEventProvider));
  });
}

TEST_F(ProxyFactory, ObjectInfoProxyNotifiesAndFetchesTheNewName)
{
  const IConstObjectInfo* info = nullptr;
  std::unique_ptr<CThreadCounter> changed;
  RunOn(loops.listeners, [&] {
    info = static_cast<const IConstObjectInfo*>(Create(Ids::kIConstObjectInfo));
    EXPECT_STREQ(info->GetName(), "gain");
    changed = std::make_unique<CThreadCounter>(info->GetChangeEvent());
  });
  RunOn(loops.model, [&] { param.GetWritableInfo().SetName("level"); });
  Drain(loops.listeners);
  EXPECT_EQ(changed->Count(), 1);
  RunOn(loops.listeners, [&] {
    EXPECT_STREQ(info->GetName(), "level");
    changed.reset();
    // ReleaseObject takes an untyped, non-const pointer, and a pointer to const does not convert
    // to that by itself.
    EXPECT_TRUE(factory.ReleaseObject(const_cast<IConstObjectInfo*>(info), Ids::kIConstObjectInfo));
  });
}
} // namespace
} // namespace Korva::DataModel::Objects
