/*
 * Checks the table that creates objects from a class id and an interface id. A factory is
 * registered under the pair, CreateObject finds it and passes the request on, and a separate
 * fallback steps in while the pair has no factory; an unknown pair or a creation that throws gives
 * null. The table is shared by the whole process and holds the addresses of the factories, several
 * of which are locals here. A test that registers one must therefore unregister it before it ends,
 * or later tests would find a dangling entry.
 */
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/Runtime/TObjectFactory.h"
#include "Korva/Runtime/TTypeInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Runtime {
namespace {
// The virtual destructor lets a shape be deleted through this interface, as a test below does.
class IShape
{
public:
  static const char* GetInterfaceId() { return "{00000000-0000-0000-0000-5A0000000001}"; }
  static const char* GetInterfaceName() { return "IShape"; }
  virtual int Corners() const = 0;
  virtual ~IShape() = default;
};

// Counts live instances, so a test can tell whether a refused request built anything or a destroy
// call took effect.
class CSquare : public virtual IShape
{
public:
  static const char* GetClassId() { return "{00000000-0000-0000-0000-5C0000000001}"; }
  static int s_alive;
  CSquare() { ++s_alive; }
  ~CSquare() override { --s_alive; }
  int Corners() const override { return 4; }
};
int CSquare::s_alive = 0;

// A factory that only counts how often it is asked (from any thread).
class CCountingFactory : public virtual IObjectFactory
{
public:
  // The answer is also null when no factory is found, so the counter is what tells a factory that
  // was asked from one that was passed over. It is atomic because the last test calls it from
  // several threads.
  void* CreateObject(const char*, const char*) override
  {
    ++calls;
    return nullptr;
  }
  std::atomic<int> calls{0};
};

constexpr const char* kClass = "{00000000-0000-0000-0000-C1A550000001}";
constexpr const char* kInterface = "{00000000-0000-0000-0000-1F0000000001}";
} // namespace

TEST(CObjectsFactoryTest, FirstRegistrationStaysInForceUntilUnregistered)
{
  CCountingFactory first;
  CCountingFactory second;
  ASSERT_TRUE(RegisterObjectFactory(kClass, kInterface, &first));
  // Refused, and the first factory stays: the creation below reaches first and leaves second at 0.
  EXPECT_FALSE(RegisterObjectFactory(kClass, kInterface, &second));
  EXPECT_EQ(GetObjectFactory(kClass, kInterface), &first);

  EXPECT_EQ(CreateObject(kClass, kInterface), nullptr);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);

  UnregisterObjectFactory(kClass, kInterface);
  EXPECT_FALSE(IsObjectFactoryRegistered(kClass, kInterface));
  EXPECT_EQ(GetObjectFactory(kClass, kInterface), nullptr);
  EXPECT_EQ(CreateObject(kClass, kInterface), nullptr);
  EXPECT_EQ(first.calls, 1);

  // With the entry gone, the same pair is free for another factory.
  EXPECT_TRUE(RegisterObjectFactory(kClass, kInterface, &second));
  EXPECT_EQ(GetObjectFactory(kClass, kInterface), &second);
  UnregisterObjectFactory(kClass, kInterface);
  UnregisterObjectFactory(kClass, kInterface); // unknown now: no effect
}

// A fallback stands in only while the pair has no factory, whichever was
// registered first, and is no registration of its own.
TEST(CObjectsFactoryTest, AFallbackIsAskedOnlyWhileThePairHasNoFactory)
{
  CCountingFactory real;
  CCountingFactory fallback;
  ASSERT_TRUE(RegisterFallbackObjectFactory(kClass, kInterface, &fallback));
  EXPECT_FALSE(RegisterFallbackObjectFactory(kClass, kInterface, &real));
  EXPECT_FALSE(IsObjectFactoryRegistered(kClass, kInterface));
  EXPECT_EQ(CreateObject(kClass, kInterface), nullptr);
  EXPECT_EQ(fallback.calls, 1);
  EXPECT_EQ(CreateObject(kClass, "{00000000-0000-0000-0000-1F0000000002}"), nullptr);
  EXPECT_EQ(fallback.calls, 1) << "only for its own pair";

  ASSERT_TRUE(RegisterObjectFactory(kClass, kInterface, &real));
  // The real factory answers null, and the fallback still stays at 1 call: it stands in for a
  // missing factory, not for a failed creation.
  EXPECT_EQ(CreateObject(kClass, kInterface), nullptr);
  EXPECT_EQ(real.calls, 1);
  EXPECT_EQ(fallback.calls, 1);

  UnregisterObjectFactory(kClass, kInterface);
  EXPECT_EQ(CreateObject(kClass, kInterface), nullptr);
  EXPECT_EQ(fallback.calls, 2) << "back in place once the factory goes";
  UnregisterFallbackObjectFactory(kClass, kInterface);
  EXPECT_EQ(CreateObject(kClass, kInterface), nullptr);
  EXPECT_EQ(fallback.calls, 2);
}

TEST(CObjectsFactoryTest, PairsWhoseJoinedKeysCoincideShareOneEntry)
{
  CCountingFactory factory;
  // Joined, both pairs spell the same text, so the second pair finds, collides with and removes
  // the entry of the first. Ids of one fixed length cannot meet this way.
  ASSERT_TRUE(RegisterObjectFactory("{A}-", "{B}", &factory));
  EXPECT_TRUE(IsObjectFactoryRegistered("{A}", "-{B}"));
  EXPECT_FALSE(RegisterObjectFactory("{A}", "-{B}", &factory));
  UnregisterObjectFactory("{A}", "-{B}");
  EXPECT_FALSE(IsObjectFactoryRegistered("{A}-", "{B}"));

  // A null id adds nothing to the key.
  ASSERT_TRUE(RegisterObjectFactory(nullptr, "{B}", &factory));
  EXPECT_TRUE(IsObjectFactoryRegistered("", "{B}"));
  UnregisterObjectFactory(nullptr, "{B}");
}

TEST(CObjectsFactoryTest, CreatesOnlyForTheExactRegisteredPair)
{
  static TObjectFactory<CSquare, IShape> factory;
  ASSERT_TRUE(RegisterObjectFactory(CSquare::GetClassId(), IShape::GetInterfaceId(), &factory));

  // CreateObject returns void*, so the cast must name the very interface that was asked for. With
  // a virtual base, the IShape part may lie at another address than the CSquare, and a cast to
  // CSquare* could go wrong.
  auto* shape = static_cast<IShape*>(CreateObject(CSquare::GetClassId(), IShape::GetInterfaceId()));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Corners(), 4);
  EXPECT_EQ(CSquare::s_alive, 1);

  EXPECT_EQ(CreateObject(CSquare::GetClassId(), IDynamicObject::GetInterfaceId()), nullptr);
  EXPECT_EQ(CreateObject(nullptr, nullptr), nullptr);
  // Ids are case-sensitive texts.
  EXPECT_EQ(CreateObject("{00000000-0000-0000-0000-5c0000000001}", IShape::GetInterfaceId()), nullptr);

  // The interface id says how to read the untyped pointer, so a foreign id is refused and the
  // shape lives on.
  EXPECT_FALSE(factory.DestroyObject(IDynamicObject::GetInterfaceId(), shape));
  EXPECT_EQ(CSquare::s_alive, 1);
  EXPECT_TRUE(factory.DestroyObject(IShape::GetInterfaceId(), shape));
  EXPECT_EQ(CSquare::s_alive, 0);
  // Null counts as destroyed, much as delete accepts it.
  EXPECT_TRUE(factory.DestroyObject(IShape::GetInterfaceId(), nullptr));

  UnregisterObjectFactory(CSquare::GetClassId(), IShape::GetInterfaceId());
}

TEST(CObjectsFactoryTest, StaticRegistrationServesCreationByIds)
{
  // The helper supplies the factory object itself. The extra parentheses keep the comma between
  // the template arguments from splitting the macro argument.
  EXPECT_TRUE((RegisterStaticObjectFactory<CSquare, IShape>()));
  EXPECT_FALSE((RegisterStaticObjectFactory<CSquare, IShape>()));
  auto* shape = static_cast<IShape*>(CreateObject(CSquare::GetClassId(), IShape::GetInterfaceId()));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Corners(), 4);
  delete shape;
  UnregisterObjectFactory(CSquare::GetClassId(), IShape::GetInterfaceId());
}

TEST(CObjectsFactoryTest, FactoryAskedDirectlyChecksBothIds)
{
  // Nothing is registered here: the factory itself compares both ids, and s_alive at 0 shows that
  // none of the refused calls left a square behind.
  TObjectFactory<CSquare, IShape> factory;
  EXPECT_EQ(factory.CreateObject(kClass, IShape::GetInterfaceId()), nullptr);
  EXPECT_EQ(factory.CreateObject(CSquare::GetClassId(), kInterface), nullptr);
  EXPECT_EQ(factory.CreateObject(CSquare::GetClassId(), nullptr), nullptr);
  EXPECT_EQ(CSquare::s_alive, 0);
}

namespace {
class CThrowing : public virtual IShape
{
public:
  static const char* GetClassId() { return "{00000000-0000-0000-0000-5C0000000002}"; }
  CThrowing() { throw std::bad_alloc(); }
  int Corners() const override { return 0; }
};

// A foreign factory that throws instead of answering.
class CThrowingFactory : public virtual IObjectFactory
{
public:
  void* CreateObject(const char*, const char*) override { throw std::runtime_error("broken factory"); }
};
} // namespace

TEST(CObjectsFactoryTest, ACreationThatThrowsGivesNoObject)
{
  // Exceptions are stopped at two levels: the typed factory turns a throwing constructor into
  // null, and further down CreateObject does the same for a factory that throws by itself.
  TObjectFactory<CThrowing, IShape> factory;
  EXPECT_EQ(factory.CreateObject(CThrowing::GetClassId(), IShape::GetInterfaceId()), nullptr);

  CThrowingFactory broken;
  ASSERT_TRUE(RegisterObjectFactory(kClass, kInterface, &broken));
  EXPECT_EQ(CreateObject(kClass, kInterface), nullptr);
  UnregisterObjectFactory(kClass, kInterface);
}

TEST(CObjectsFactoryTest, PrimitiveFactoriesUseOneIdForClassAndInterface)
{
  // A plain type has no class apart from its interface, so the same id goes in both places. The
  // new value starts at 0.0 rather than undefined.
  TObjectFactory<double, double> factory;
  const char* id = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
  EXPECT_EQ(factory.CreateObject(id, "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}"), nullptr);
  auto* value = static_cast<double*>(factory.CreateObject(id, id));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 0.0);
  EXPECT_TRUE(factory.DestroyObject(id, value));
}

TEST(CObjectsFactoryTest, TypeRecordsCarryNameAndId)
{
  const IRTTypeInfo& events = TTypeInfo<Core::IEventProvider>::GetInstance();
  EXPECT_STREQ(events.GetTypeName(), "IEventProvider");
  EXPECT_STREQ(events.GetTypeId(), "{BC06277B-720E-490E-A863-C52138618F0B}");
  // Repeated calls give the same record, so its address stays valid as an identity for the type.
  EXPECT_EQ(&events, &TTypeInfo<Core::IEventProvider>::GetInstance());

  const IRTTypeInfo& dynamic = TTypeInfo<IDynamicObject>::GetInstance();
  EXPECT_STREQ(dynamic.GetTypeName(), "Runtime::IDynamicObject");
  EXPECT_STREQ(dynamic.GetTypeId(), "{D8677D56-C42F-4831-BB39-F0F1036244A9}");
  EXPECT_STREQ(INamedObjectsFactory::GetInterfaceId(), "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}");
}

// Plug-in factories register on first use, which may happen on any thread
// while others create objects: the table must stay whole.
TEST(CObjectsFactoryTest, ConcurrentRegistrationAndLookUpKeepEveryEntry)
{
  constexpr int kThreads = 4;
  constexpr int kPerThread = 300;
  CCountingFactory factory;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
  {
    // t is copied because the loop changes it while the thread runs; the rest is captured by
    // reference and stays alive until the join below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
      {
        // The id names its thread and step, so no two registrations compete and each of the 1200
        // must succeed.
        const std::string classId = "{thread-" + std::to_string(t) + "-" + std::to_string(i) + "}";
        if (!RegisterObjectFactory(classId.c_str(), kInterface, &factory))
          ++failures;
        if (GetObjectFactory(classId.c_str(), kInterface) != &factory)
          ++failures;
        // This pair may not be registered yet when another thread asks for it, so the result is
        // left unchecked; the call adds look-ups while the table grows.
        CreateObject("{thread-0-0}", kInterface);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0);
  // A second pass after the join finds entries lost to a later insertion, and takes them out of
  // the table before the factory goes out of scope.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kPerThread; ++i)
    {
      const std::string classId = "{thread-" + std::to_string(t) + "-" + std::to_string(i) + "}";
      EXPECT_TRUE(IsObjectFactoryRegistered(classId.c_str(), kInterface));
      UnregisterObjectFactory(classId.c_str(), kInterface);
    }
}
} // namespace Korva::Runtime
