/*
 * Lets tests fill an objects dictionary by hand and run script text against it through
 * CASAppScriptEngine. The Add methods create an object, hand it to the dictionary and return a
 * reference, so a test can go on changing or firing what the script works with. Begin comes before
 * Finish, and Start joins the two; Run and Evaluate come after them. Messages from building and
 * running gather in one log, which the fixture turns into text for checks. The fake collection
 * keeps its elements in the same dictionary, so resizing it adds and removes objects there.
 */
#pragma once

#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Exposure/CObjectsGroupContentValueSerializer.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Factories/StoredObjectExposure.h"
#include "Korva/Runtime/CDynamicObject.h"


#include <memory>
#include <string>
#include <vector>

// A fake model for the application script engine: parameters, strings,
// curves, groups, events and collections in an objects dictionary, and an
// engine connected to them the way a skin model drives it.
namespace Korva::AppEngineAngelScript::Testing {

// A collection whose elements are parameters "<name>[i].gain" in the
// dictionary; Resize changes them with the collection's two events around.
class CFakeCollection : public DataModel::IConstCollection
{
public:
  CFakeCollection(AppEngine::CAppObjectsDictionary& objects, std::string name) : m_objects(objects), m_name(name) {}
  // While the count-changing event runs, this still returns the old count, because Resize assigns
  // m_count after the elements are in place. Handlers of the items-changed event get the new one.
  int GetCount() const override { return m_count; }
  void Disconnect() override {}
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_countChanging; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  // Elements are not handed out here; they are found in the dictionary under the id that ElementId
  // builds.
  DataModel::ICollectionItem* GetItem(int) override { return nullptr; }
  bool Precompile() override { return true; }

  // For a collection named "ch", index 2 gives "ch[2].gain". Adding and removing both take the id
  // from here, so they agree.
  std::string ElementId(int index) const { return m_name + "[" + std::to_string(index) + "].gain"; }
  void Resize(int count);

private:
  AppEngine::CAppObjectsDictionary& m_objects;
  std::string m_name;
  int m_count = 0;
  Core::TArgEventProvider<int> m_countChanging;
  Core::CEventProvider m_changed;
};

// References returned by the Add methods point at objects the dictionary holds, so they must not
// be used after the id is removed or the fixture is gone.
class CScriptModel
{
public:
  // Groups borrow their members, which the dictionary may delete first.
  ~CScriptModel()
  {
    // Both steps belong in this body: once it ends the fields are destroyed, and the dictionary
    // takes groups and members with it.
    engine.Disconnect();
    for (DataModel::CObjectsGroup* group : m_groups)
      group->Disconnect();
  }

  // The writable flag affects only how the param is exposed; a test can still set the value
  // through the returned reference.
  DataModel::Objects::CCaptureParam& AddParam(const std::string& id, double value, bool writable = true)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->SetClip(false);
    // The range is widened before SetValue, so a value such as -500 lies within the limits when it
    // is set.
    param->GetWritableInfo().SetMin(-1e9);
    param->GetWritableInfo().SetMax(1e9);
    param->SetValue(value);
    objects.AddObject(id.c_str(),
                      DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureParam, DataModel::ICaptureParam>(
                          param, writable),
                      true);
    return *param;
  }
  DataModel::Objects::CCaptureString& AddString(const std::string& id, const char* text)
  {
    auto* string = new DataModel::Objects::CCaptureString(text);
    objects.AddObject(
        id.c_str(),
        DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureString, DataModel::ICaptureString>(string, true),
        true);
    return *string;
  }
  DataModel::Objects::CCaptureCurve& AddCurve(const std::string& id, Math::IFunction* function)
  {
    auto* curve = new DataModel::Objects::CCaptureCurve(function, 1);
    objects.AddObject(
        id.c_str(),
        DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureCurve, DataModel::ICaptureCurve>(curve, true),
        true);
    return *curve;
  }
  DataModel::Objects::CCaptureCustomProperty& AddProperty(const std::string& id, bool writable = true)
  {
    auto* property = new DataModel::Objects::CCaptureCustomProperty();
    objects.AddObject(id.c_str(),
                      DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureCustomProperty,
                                                             DataModel::ICaptureCustomProperty>(property, writable),
                      true);
    return *property;
  }
  DataModel::Objects::CCaptureSurface& AddSurface(const std::string& id, Math::IBinaryFunction* function)
  {
    auto* surface = new DataModel::Objects::CCaptureSurface(function, 1);
    objects.AddObject(id.c_str(),
                      DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureSurface, DataModel::ICaptureSurface>(
                          surface, true),
                      true);
    return *surface;
  }
  // With serializers, the group's value is its members' values by alias.
  DataModel::CObjectsGroup& AddGroup(const std::string& id, bool serialized = false)
  {
    auto* group = new DataModel::CObjectsGroup();
    auto* object = new Runtime::CDynamicObject();
    if (serialized)
    {
      // One serializer serves both directions, so it is wrapped twice under two interface ids.
      // Only one wrapper may own it, hence the 0 on the second; the group below follows the same
      // pattern.
      auto* serializer = new DataModel::CObjectsGroupContentValueDeSerializer(*group, nullptr);
      object->AddInterface(new Core::TOwnership<Serialization::IValueDeSerialize>(serializer),
                           Serialization::IValueDeSerialize::GetInterfaceId());
      object->AddInterface(new Core::TOwnership<Serialization::IValueSerialize>(serializer, 0),
                           Serialization::IValueSerialize::GetInterfaceId());
    }
    object->AddInterface(new Core::TOwnership<DataModel::IObjectsGroup>(group), DataModel::IObjectsGroup::GetInterfaceId());
    object->AddInterface(new Core::TOwnership<DataModel::IConstObjectsGroup>(group, 0),
                         DataModel::IConstObjectsGroup::GetInterfaceId());
    objects.AddObject(id.c_str(), object, true);
    // Kept as a plain pointer for the destructor, so a group has to stay in the dictionary as long
    // as the fixture lives.
    m_groups.push_back(group);
    return *group;
  }
  Core::CEventProvider& AddEvent(const std::string& id)
  {
    auto* event = new Core::CEventProvider();
    auto* object = new Runtime::CDynamicObject();
    object->AddInterface(new Core::TOwnership<Core::IEventProvider>(event),
                         Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId());
    objects.AddObject(id.c_str(), object, true);
    return *event;
  }
  // The id has two uses: it names the collection object and is the prefix of its element ids.
  CFakeCollection& AddCollection(const std::string& id, int count)
  {
    auto* collection = new CFakeCollection(objects, id);
    auto* object = new Runtime::CDynamicObject();
    object->AddInterface(new Core::TOwnership<DataModel::IConstCollection>(collection),
                         DataModel::IConstCollection::GetInterfaceId());
    objects.AddObject(id.c_str(), object, true);
    // The collection starts at zero, so this first Resize creates all the elements and fires both
    // events.
    collection->Resize(count);
    return *collection;
  }

  // Sets the engine up in the calling form (classes are declared after
  // this, as a skin's parse does), then drives it as a skin model: types,
  // connection, then the module with declarations.
  bool Begin(AngelScriptEngine::EScriptCallForm form)
  {
    engine.GetEngine().SetCallForm(form);
    if (!engine.Initialize(nullptr))
      return false;
    // Attached only after Initialize succeeds, so a false result from Begin comes without messages
    // in the log.
    engine.GetEngine().SetMessageLog(&log);
    return true;
  }
  bool Finish(const std::string& declarations)
  {
    engine.RegisterObjectTypes(objects, &log);
    engine.Connect(objects, &log);
    // Build is skipped when the declarations are not accepted; the log then holds what was
    // reported up to that point.
    return engine.AddScriptCode("declarations", declarations.c_str(), &log, 0) && engine.Build(&log);
  }
  bool Start(AngelScriptEngine::EScriptCallForm form, const std::string& declarations = std::string())
  {
    return Begin(form) && Finish(declarations);
  }
  // Runs code as a function body in the module; false when it does not
  // compile or raises an exception.
  bool Run(const std::string& code)
  {
    // Null means the code did not compile, so Execute must not be reached. The compiled script is
    // released on return.
    const std::unique_ptr<AngelScriptEngine::IASScript> script(
        engine.GetEngine().CompileScript(code.c_str(), &log, "test", 0));
    return script != nullptr && script->Execute(&log);
  }
  std::string Evaluate(const std::string& code)
  {
    char* result = nullptr;
    if (!engine.GetEngine().EvaluateString(code.c_str(), &result, &log))
      return "<failed> " + Messages();
    // The caller owns the buffer from EvaluateString. The returned string is copied from it before
    // owner frees it.
    const std::unique_ptr<char[]> owner(result);
    return result;
  }
  // Gives one line per message, the type number first: type 2 with text "x" becomes "2 x". Nothing
  // here clears the log, so messages from earlier steps stay included.
  std::string Messages() const
  {
    std::string text;
    for (int index = 0; index < log.GetMessageCount(); ++index)
      text += std::to_string(log.GetMessageType(index)) + " " + log.GetMessageText(index) + "\n";
    return text;
  }
  bool LogHolds(const std::string& text) const { return Messages().find(text) != std::string::npos; }

  // The order of these fields matters: destruction runs backwards, so the engine goes before the
  // dictionary and the log it was given.
  CoreUtilities::CMemMessageLog log;
  AppEngine::CAppObjectsDictionary objects;
  CASAppScriptEngine engine;

private:
  std::vector<DataModel::CObjectsGroup*> m_groups;
};

inline void CFakeCollection::Resize(int count)
{
  // Handlers are told the new count while the old elements still exist. Resizing to the current
  // count also fires both events.
  m_countChanging.Notify(count);
  // At most one of the two loops does work. Going from 3 to 1 removes elements 1 and 2; going from
  // 1 to 3 adds them again as new params with values 1 and 2. Element 0 is left alone and keeps
  // its value.
  for (int index = count; index < m_count; ++index)
    m_objects.RemoveObject(ElementId(index).c_str());
  for (int index = m_count; index < count; ++index)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->SetClip(false);
    // The value is the index and so not negative; only the upper limit is raised here.
    param->GetWritableInfo().SetMax(1e9);
    param->SetValue(index);
    m_objects.AddObject(ElementId(index).c_str(),
                        DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureParam,
                                                               DataModel::ICaptureParam>(param, true),
                        true);
  }
  m_count = count;
  m_changed.Notify();
}

} // namespace Korva::AppEngineAngelScript::Testing
