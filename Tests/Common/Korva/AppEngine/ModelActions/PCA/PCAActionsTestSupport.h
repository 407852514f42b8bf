/*
 * Supplies the PCA tests with objects in memory that actions can connect to, and with small data
 * files to analyse. A test builds an action's attributes from pairs, publishes parameters,
 * strings, properties or collections in the model, and connects the action, whose lookups arrive
 * at the model's GetObject. The creating methods return the concrete object, so a test sets inputs
 * and reads results without a lookup of its own. The model's dictionary is built on the model's
 * log, which a test can also give to an action and then read back as plain texts.
 */
#pragma once

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korva::AppEngine::ModelActions::Testing {
using DataModel::Objects::CCaptureCustomProperty;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

// Values are std::string so that a computed text, such as a folder path, can stand beside
// literals. Each is passed on as a C string and so ends at its first NUL.
inline Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, std::string>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : pairs)
    attributes.SetValue(name, value.c_str());
  return attributes;
}

// A collection whose items hold a string "path" and "name" and parameters
// "x" and "y", each a published dynamic object; counts above maxCount are
// clamped, as a skin collection with a maximum does.
class CTestCollection : public virtual DataModel::ICollection
{
public:
  class CItem : public DataModel::ICollectionItem
  {
  public:
    CItem()
    {
      const DataModel::CDynamicObjectBuilder builder;
      for (const char* name : {"path", "name"})
      {
        // The reference points into the map, so the slot is filled in place and the builder gets
        // the very object the item keeps. The item holds that object itself and passes false to
        // the builder, where the model's creators keep no pointer and pass true.
        auto& string = strings[name];
        string = std::make_unique<CCaptureString>("");
        objects[name].reset(builder.CreateForString(*string, false));
      }
      for (const char* name : {"x", "y"})
      {
        auto& param = params[name];
        param = std::make_unique<CCaptureParam>();
        param->SetClip(false);
        objects[name].reset(builder.CreateForParam(*param, false));
      }
    }
    Runtime::IDynamicObject* GetObject(const char* name) override
    {
      // find is used because operator[] would add an empty entry for an unknown name. Such a name
      // gives null.
      const auto found = objects.find(name);
      return found != objects.end() ? found->second.get() : nullptr;
    }
    void Disconnect() override {}
    std::map<std::string, std::unique_ptr<CCaptureString>> strings;
    std::map<std::string, std::unique_ptr<CCaptureParam>> params;
    // Declared after the strings and parameters, so these wrappers are destroyed before the
    // objects they were built on.
    std::map<std::string, std::unique_ptr<Runtime::IDynamicObject>> objects;
  };

  int GetCount() const override { return static_cast<int>(items.size()); }
  void SetCount(int count) override
  {
    // With maxCount 2, a request for 5 gives 2 items and a request for -3 gives none.
    count = std::max(0, std::min(count, maxCount));
    // Shrinking destroys the items at the end, and growing adds null slots that the loop below
    // fills. Going from 3 to 5 keeps items 0 to 2 with their contents and addresses, as the vector
    // holds only pointers.
    items.resize(static_cast<std::size_t>(count));
    for (auto& item : items)
      if (item == nullptr)
        item = std::make_unique<CItem>();
  }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_changing; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  DataModel::ICollectionItem* GetItem(int index) override
  {
    return index >= 0 && index < GetCount() ? items[static_cast<std::size_t>(index)].get() : nullptr;
  }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  const DataModel::IConstObjectInfo* GetCountInfo() const override { return nullptr; }

  // at throws for an item that does not exist, so a wrong count fails the test, whereas GetItem
  // answers null.
  std::string Path(int index) { return items.at(static_cast<std::size_t>(index))->strings["path"]->GetValue(); }
  std::string Name(int index) { return items.at(static_cast<std::size_t>(index))->strings["name"]->GetValue(); }
  double Param(int index, const char* name)
  {
    // The name must be "x" or "y", the only parameters an item creates.
    return items.at(static_cast<std::size_t>(index))->params[name]->GetValue();
  }

  std::vector<std::unique_ptr<CItem>> items;
  int maxCount = 1 << 20;

private:
  Core::TArgEventProvider<int> m_changing;
  Core::CEventProvider m_changed;
};

// A model of published objects that actions connect to; records every
// identifier asked for.
class CTestModel : public IAppModelConnect
{
public:
  CTestModel() : objects(&log) {}
  Runtime::IDynamicObject* GetObject(const char* id) override
  {
    // Recorded before the lookup, so identifiers that do not resolve are kept too.
    asked.insert(id);
    return objects.GetObject(id);
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

  // A parameter of the range, not clipped, at its default.
  CCaptureParam& Param(const char* id, double min = 0.0, double max = 1.0, double defaultValue = 0.0,
                       bool locked = false)
  {
    // The reference returned at the end must not be used after the model is gone.
    auto* param = new CCaptureParam();
    param->SetClip(false);
    auto& info = param->GetWritableInfo();
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    // Without the flag no metadata is attached at all, so a test for locks meets both kinds of
    // parameter.
    if (locked)
    {
      auto* metadata = new DataModel::Objects::CMTSharedMetadata();
      metadata->AddLockedParam(true);
      info.AttachMetadata(metadata, true);
    }
    // The value is set once the range and default are in place, and before publishing, so actions
    // find the parameter complete.
    param->SetValue(defaultValue);
    objects.AddObject(id, builder.CreateForParam(*param, true), true);
    return *param;
  }
  CCaptureString& String(const char* id, const char* value = "")
  {
    auto* string = new CCaptureString(value);
    objects.AddObject(id, builder.CreateForString(*string, true), true);
    return *string;
  }
  CCaptureCustomProperty& Property(const char* id)
  {
    auto* property = new CCaptureCustomProperty();
    objects.AddObject(id, builder.CreateForCustomProperty(*property, true), true);
    return *property;
  }
  CTestCollection& Collection(const char* id)
  {
    auto* collection = new CTestCollection();
    objects.AddObject(id, builder.CreateForCollection(*collection, true), true);
    return *collection;
  }

  std::vector<std::string> Messages() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      texts.emplace_back(log.GetMessageText(i));
    return texts;
  }

  // Declared before the dictionary, which receives its address: the log is built first and
  // destroyed last.
  CoreUtilities::CMemMessageLog log;
  CAppObjectsDictionary objects;
  DataModel::CDynamicObjectBuilder builder;
  std::set<std::string> asked;
};

// A preset-like data file: <Preset><Params><Name value="..."/>...</Params></Preset>.
inline void WriteDataFile(const std::string& path, const std::vector<std::pair<std::string, double>>& values)
{
  std::ofstream file(path);
  // Seventeen significant digits bring any double back exactly. 0.1 is written as
  // 0.10000000000000001 and reads as the same number.
  file.precision(17);
  file << "<Preset>\n  <Params>\n";
  // Names are written as they are and must be valid XML element names. The pair "Gain", -6.5 is
  // then found under the path Params/Gain/value.
  for (const auto& [name, value] : values)
    file << "    <" << name << " value=\"" << value << "\"/>\n";
  file << "  </Params>\n</Preset>\n";
}
} // namespace Korva::AppEngine::ModelActions::Testing
