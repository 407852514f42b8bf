/*
 * Checks the dictionary that holds model objects by identifier, owned or borrowed according to a
 * flag given when adding, and the typed lookup used on top of it. The dictionary tests add objects
 * that report their own destruction and listen to the added and removed events, which pins down
 * the order: listeners hear of a removal while the object still exists. The lookup tests publish
 * one object of each kind, wrap the dictionary as the model that actions connect to, and compare
 * the returned interface pointers with the source objects. Refused identifiers and failed lookups
 * give false or null, plus an error message when a log is present.
 */
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/Runtime/CDynamicObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::CDynamicObjectBuilder;
using Runtime::IConstDynamicObjectsDictionary;

// An object that tells when it is destroyed.
class CTracedObject : public Runtime::CDynamicObject
{
public:
  // The callback runs from the destructor, so whatever it captures by reference must outlive the
  // object, including objects that a dictionary destroys late.
  explicit CTracedObject(std::function<void()> onDestroyed) : m_onDestroyed(std::move(onDestroyed)) {}
  // Members are still intact while the destructor's body runs, so the stored callback can be
  // called here.
  ~CTracedObject() override { m_onDestroyed(); }
  // A recognisable value for the removed listener to read. Finding 7 during the event shows that
  // the object had not been destroyed yet.
  int value = 7;

private:
  std::function<void()> m_onDestroyed;
};

// Records the identifiers the dictionary's events name, and what the
// removed listener could still read of the object.
class CEventLog
{
public:
  // Registers its own member commands, so the log has to be declared after the dictionary and be
  // destroyed before it.
  explicit CEventLog(CAppObjectsDictionary& dictionary) : m_dictionary(dictionary)
  {
    dictionary.GetAddedEvent().AddListener(m_added);
    dictionary.GetRemovedEvent().AddListener(m_removed);
  }
  // Unregisters both commands, because the dictionary also tells its listeners of removals when it
  // is destroyed and would then call into a dead log.
  ~CEventLog()
  {
    m_dictionary.GetAddedEvent().RemoveListener(&m_added);
    m_dictionary.GetRemovedEvent().RemoveListener(&m_removed);
  }
  std::vector<std::string> added;
  std::vector<std::string> removed;
  std::vector<int> valuesSeenOnRemoval;

private:
  using Entry = IConstDynamicObjectsDictionary::Entry;
  // Copies the name into a string, so the record does not depend on the entry staying alive after
  // the event.
  void OnAdded(Entry& entry) { added.emplace_back(entry.name); }
  void OnRemoved(Entry& entry)
  {
    removed.emplace_back(entry.name);
    // Gives null for objects of other types, so values are recorded for traced objects alone.
    if (auto* traced = dynamic_cast<CTracedObject*>(entry.object))
      valuesSeenOnRemoval.push_back(traced->value);
  }

  CAppObjectsDictionary& m_dictionary;
  // The commands hold this object's address, so a log must stay where it was built while it is
  // registered.
  Core::TArgCommand<CEventLog, Entry&> m_added{this, &CEventLog::OnAdded};
  Core::TArgCommand<CEventLog, Entry&> m_removed{this, &CEventLog::OnRemoved};
};

// Follows one destruction counter through owned, refused and borrowed objects. It is 1 after the
// refused owned newcomer and ends at 2 once clearing destroys the first object; the borrowed one
// never adds to it while the test is counting.
TEST(CAppObjectsDictionaryTest, ADuplicateIdentifierIsRefusedAndReportedOnce)
{
  CoreUtilities::CMemMessageLog log;
  CAppObjectsDictionary dictionary(&log);
  int destroyed = 0;
  auto* first = new CTracedObject([&destroyed] { ++destroyed; });
  EXPECT_TRUE(dictionary.AddObject("gain", first, true));
  // With the owned flag set, the dictionary takes the object over even when it refuses it, so the
  // caller must not delete or use it afterwards.
  EXPECT_FALSE(dictionary.AddObject("gain", new CTracedObject([&destroyed] { ++destroyed; }), true));
  // The owned newcomer is destroyed at once; the first stays.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(dictionary.GetObject("gain"), first);
  // Stops the test if the count is wrong, since the next lines read message 0.
  ASSERT_EQ(log.GetMessageCount(), 1);
  EXPECT_EQ(log.GetMessageType(0), Core::IMessageLog::kError);
  EXPECT_STREQ(log.GetMessageText(0), "'gain' : this object identifier already exists, use another identifier.");

  // A borrowed newcomer is left alive; letter case makes another identifier.
  CTracedObject borrowed([&destroyed] { ++destroyed; });
  // The identifier is taken, so this fails like the first duplicate and adds the second message to
  // the log.
  EXPECT_FALSE(dictionary.AddObject("gain", &borrowed, false));
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(dictionary.AddObject("Gain", &borrowed, false));
  EXPECT_EQ(dictionary.GetCount(), 2);
  // Without a log the refusal is silent.
  EXPECT_EQ(dictionary.SetMessageLog(nullptr), &log);
  EXPECT_FALSE(dictionary.AddObject("Gain", &borrowed, false));
  // Two messages for three refusals: the last came after the log was taken away.
  EXPECT_EQ(log.GetMessageCount(), 2);
  // Also drops the entry of the borrowed object, which was declared after the dictionary and is
  // therefore destroyed before it.
  dictionary.Clear();
  EXPECT_EQ(destroyed, 2);
}

// Compares three records: the events' names, the values read during removal and the destructions.
// Removing tells and destroys; detaching tells but leaves the destruction to the caller.
TEST(CAppObjectsDictionaryTest, RemovedListenersStillReachTheObjectBeforeItIsDestroyed)
{
  std::vector<std::string> destroyed;
  CAppObjectsDictionary dictionary;
  CEventLog events(dictionary);
  // Each callback captures its id by value, because the loop variable changes and is gone when the
  // objects are destroyed.
  for (const char* id : {"a", "b"})
    dictionary.AddObject(id, new CTracedObject([&destroyed, id] { destroyed.emplace_back(id); }), true);
  EXPECT_EQ(events.added, (std::vector<std::string>{"a", "b"}));

  dictionary.RemoveObject("a");
  EXPECT_EQ(events.removed, std::vector<std::string>{"a"});
  EXPECT_EQ(events.valuesSeenOnRemoval, std::vector<int>{7});
  EXPECT_EQ(destroyed, std::vector<std::string>{"a"});

  // A detached entry leaves with its owned flag, told about, not destroyed.
  int owned = -1;
  // The flag comes back as 1, so the caller now has the duty to delete the object, which the
  // unique_ptr takes on.
  std::unique_ptr<Runtime::IDynamicObject> detached(dictionary.DetachObject("b", &owned));
  EXPECT_NE(detached, nullptr);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(events.removed, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
  // Only now is "b" destroyed, by the test and not by the dictionary.
  detached.reset();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"}));

  // Unknown and null identifiers change nothing.
  EXPECT_EQ(dictionary.DetachObject("nothing", &owned), nullptr);
  EXPECT_EQ(dictionary.GetObject(nullptr), nullptr);
  dictionary.RemoveObject(nullptr);
  dictionary.RemoveObject("nothing");
  // Still the two removals of "a" and "b": an identifier that is not found raises no event.
  EXPECT_EQ(events.removed.size(), 2u);
}

// The inner block ends the dictionary while the listener, declared outside, still exists to be
// told. Just the number of names is checked, so the order in which entries go is left open.
TEST(CAppObjectsDictionaryTest, DestroyingADictionaryTellsTheRemovedListenersOfEveryEntry)
{
  struct CListener : public Core::TIArgCommand<IConstDynamicObjectsDictionary::Entry&>
  {
    void Execute(IConstDynamicObjectsDictionary::Entry& entry) override { names.emplace_back(entry.name); }
    std::vector<std::string> names;
  } record;
  {
    CAppObjectsDictionary dictionary;
    dictionary.GetRemovedEvent().AddListener(record);
    for (const char* id : {"x", "y", "z"})
      dictionary.AddObject(id, new Runtime::CDynamicObject(), true);
  }
  EXPECT_EQ(record.names.size(), 3u);
}

// What an action's Connect is handed, over a dictionary.
class CDictionaryModel : public IAppModelConnect
{
public:
  // Keeps a reference, so the dictionary must outlive this model.
  explicit CDictionaryModel(CAppObjectsDictionary& objects) : m_objects(objects) {}
  Runtime::IDynamicObject* GetObject(const char* id) override { return m_objects.GetObject(id); }
  // Typed lookup goes through GetObject alone, so the two providers can be null here.
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
  CAppObjectsDictionary& m_objects;
};

// Every kind of model object, published by the builder under its kind's
// name.
struct SModel
{
  // The builder's wrappers are made with false around members of this struct and then added with
  // true. The dictionary thus destroys the wrappers, while the wrapped objects stay with the
  // struct.
  SModel()
  {
    const CDynamicObjectBuilder builder;
    objects.AddObject("param", builder.CreateForParam(param, false), true);
    objects.AddObject("const param", builder.CreateForConstParam(constParam, false), true);
    objects.AddObject("string", builder.CreateForString(string, false), true);
    objects.AddObject("const string", builder.CreateForConstString(constString, false), true);
    objects.AddObject("curve", builder.CreateForCurve(curve, false), true);
    objects.AddObject("surface", builder.CreateForSurface(surface, false), true);
    objects.AddObject("property", builder.CreateForCustomProperty(property, false), true);
    objects.AddObject("const property", builder.CreateForConstCustomProperty(constProperty, false), true);
    objects.AddObject("action", builder.CreateForAction(action, false), true);
    objects.AddObject("event", builder.CreateForEvent(event, false), true);
    objects.AddObject("group", builder.CreateForObjectsGroup(group, false), true);
  }

  DataModel::Objects::CCaptureParam param;
  // Of the same class as the writable parameter: it is the builder call chosen above that makes
  // its published object read-only.
  DataModel::Objects::CCaptureParam constParam;
  DataModel::Objects::CCaptureString string;
  DataModel::Objects::CCaptureString constString;
  DataModel::Objects::CCaptureCurve curve;
  DataModel::Objects::CCaptureSurface surface;
  DataModel::Objects::CCaptureCustomProperty property;
  DataModel::Objects::CCaptureCustomProperty constProperty;
  DataModel::Objects::CAction action;
  Core::CEventProvider event;
  DataModel::CObjectsGroup group;
  // Declared last, so it is destroyed first, while the objects that its wrappers refer to still
  // exist.
  CAppObjectsDictionary objects;
};

// One row of the lookup table. The function hides which interface is asked for, so rows for
// different interfaces fit in one array.
struct SLookupCase
{
  const char* id;
  const char* kindWord;
  std::function<void*(IAppModelConnect&, const char*, Core::IMessageLog*, const char*)> lookup;
  void* expected; // filled from the model
};

// Turns each typed lookup into the same signature by returning the interface pointer as void*.
template <class I>
void* Lookup(IAppModelConnect& model, const char* id, Core::IMessageLog* log, const char* kind)
{
  return GetTypedObject<I>(model, id, log, kind);
}

// Goes through the table with one log for all rows and expects it to stay empty, so a lookup that
// found its object but still complained would fail too.
TEST(GetTypedObjectTest, EveryKindIsFoundAsTheInterfaceItsKindWordAsksFor)
{
  SModel model;
  CDictionaryModel connect(model.objects);
  namespace K = ObjectKinds;
  using namespace DataModel;
  // Expected pointers are cast to the interface before they become void*, because the address of a
  // base can differ from that of the whole object. Some rows find a writable object through its
  // read-only interface. The last row asks with a general word and still gets a string, as the
  // template argument decides the type.
  const SLookupCase cases[] = {
      {"string", K::kWritableString, &Lookup<ICaptureString>, static_cast<ICaptureString*>(&model.string)},
      {"const string", K::kString, &Lookup<IConstCaptureString>, static_cast<IConstCaptureString*>(&model.constString)},
      {"string", K::kString, &Lookup<IConstCaptureString>, static_cast<IConstCaptureString*>(&model.string)},
      {"param", K::kWritableParameter, &Lookup<ICaptureParam>, static_cast<ICaptureParam*>(&model.param)},
      {"param", K::kWritableParam, &Lookup<ICaptureParam>, static_cast<ICaptureParam*>(&model.param)},
      {"const param", K::kParameter, &Lookup<IConstCaptureParam>, static_cast<IConstCaptureParam*>(&model.constParam)},
      {"param", K::kParam, &Lookup<IConstCaptureParam>, static_cast<IConstCaptureParam*>(&model.param)},
      {"curve", "curve", &Lookup<ICaptureCurve>, static_cast<ICaptureCurve*>(&model.curve)},
      {"surface", "surface", &Lookup<ICaptureSurface>, static_cast<ICaptureSurface*>(&model.surface)},
      {"property", K::kProperty, &Lookup<ICaptureCustomProperty>,
       static_cast<ICaptureCustomProperty*>(&model.property)},
      {"const property", K::kProperty, &Lookup<IConstCaptureCustomProperty>,
       static_cast<IConstCaptureCustomProperty*>(&model.constProperty)},
      {"action", K::kAction, &Lookup<Objects::IConstAction>, static_cast<Objects::IConstAction*>(&model.action)},
      {"event", K::kEvent, &Lookup<Core::IEventProvider>, static_cast<Core::IEventProvider*>(&model.event)},
      {"group", "group", &Lookup<IObjectsGroup>, static_cast<IObjectsGroup*>(&model.group)},
      {"string", K::kObject, &Lookup<IConstCaptureString>, static_cast<IConstCaptureString*>(&model.string)},
  };
  CoreUtilities::CMemMessageLog log;
  for (const SLookupCase& lookupCase : cases)
  {
    // Names the row in a failure, for example "param as" followed by its kind word, since all rows
    // share one check.
    SCOPED_TRACE(std::string(lookupCase.id) + " as " + lookupCase.kindWord);
    EXPECT_EQ(lookupCase.lookup(connect, lookupCase.id, &log, lookupCase.kindWord), lookupCase.expected);
  }
  EXPECT_EQ(log.GetMessageCount(), 0);
}

// Three failures in a row fill the log in a known order: an unknown id, a read-only object asked
// for as writable, and an object that is no widget. Only wrong types put the kind word into their
// message.
TEST(GetTypedObjectTest, AMissingObjectAndAWrongTypeGiveTheirMessages)
{
  SModel model;
  CDictionaryModel connect(model.objects);
  CoreUtilities::CMemMessageLog log;
  EXPECT_EQ(GetTypedObject<DataModel::ICaptureParam>(connect, "nothing", &log, ObjectKinds::kWritableParameter),
            nullptr);
  // A read-only parameter is no writable one.
  EXPECT_EQ(GetTypedObject<DataModel::ICaptureParam>(connect, "const param", &log, ObjectKinds::kWritableParameter),
            nullptr);
  EXPECT_EQ(GetTypedObject<GUI::IWidget>(connect, "param", &log, "widget"), nullptr);
  // The lines below read messages 0 to 2, so the test must stop here if there are fewer.
  ASSERT_EQ(log.GetMessageCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(log.GetMessageType(i), Core::IMessageLog::kError);
  EXPECT_STREQ(log.GetMessageText(0), "nothing: Unknown identifier (object does not exist).");
  EXPECT_STREQ(log.GetMessageText(1), "const param: Unknown writable parameter identifier (wrong object type).");
  EXPECT_STREQ(log.GetMessageText(2), "param: Unknown widget identifier (wrong object type).");
  // Without a log, silence.
  EXPECT_EQ(GetTypedObject<DataModel::ICaptureParam>(connect, "const param", nullptr, ObjectKinds::kWritableParameter),
            nullptr);
  // A null identifier together with a null log must simply give null.
  EXPECT_EQ(GetTypedObject<DataModel::ICaptureParam>(connect, nullptr, nullptr, ObjectKinds::kWritableParameter),
            nullptr);
}
} // namespace
} // namespace Korva::AppEngine
