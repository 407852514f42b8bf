/*
 * Lists the plug-ins of a module by loading it and calling two functions it exports.
 * CScanTestFormat hands out an iterator; its Start opens the module and turns each described
 * plug-in into a factory, which makes the property value that a record stores. The module stays
 * loaded until the iterator is destroyed. Stored values are made again through CValueFactory,
 * which must be registered with the object factory first; the value's three-argument constructor
 * and RegisterScanTestValueClass both do that.
 */
#include "ScanTestFormat.h"

#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/IObjectFactory.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace Korva::Audio::PluginHost::Testing {
namespace {
using EntryFunction = int (*)();
using DescribeFunction = bool (*)(int, const char**, const char**);

class CScanTestFactory : public IAudioPluginPropertyValueFactory
{
public:
  CScanTestFactory(std::string path, int index, std::string vendor, std::string name)
      : m_path(std::move(path)), m_id(std::to_string(index)), m_vendor(std::move(vendor)), m_name(std::move(name)),
        m_index(index)
  {}
  const char* GetVendor() const override { return m_vendor.c_str(); }
  const char* GetName() const override { return m_name.c_str(); }
  // The id is the plug-in's index in its module as decimal text, so the third plug-in has the id
  // "2".
  const char* GetId() const override { return m_id.c_str(); }
  const char* GetPath() const override { return m_path.c_str(); }
  // Gives a new value that only refers to the plug-in; a request to load it gets null, as the test
  // format cannot run plug-ins.
  IAudioPluginPropertyValue* CreatePropertyValue(bool load) const override
  {
    return load ? nullptr : new CScanTestPluginPropertyValue(m_path, m_index, m_name);
  }
  IAudioPluginPropertyValueFactory* Clone() const override { return new CScanTestFactory(*this); }

private:
  std::string m_path;
  std::string m_id;
  std::string m_vendor;
  std::string m_name;
  int m_index;
};

class CScanTestIterator : public IAudioPluginFactoryIterator
{
public:
  explicit CScanTestIterator(std::string path) : m_path(std::move(path)) {}
  // Neither Close nor a second Start releases the module, so this is the one place that does.
  ~CScanTestIterator() override { ReleasePluginBundle(m_bundle); }
  // A copy would release the same bundle a second time.
  CScanTestIterator(const CScanTestIterator&) = delete;
  CScanTestIterator& operator=(const CScanTestIterator&) = delete;

  // A negative position means not started or closed, so both count as done.
  bool IsDone() const override { return m_position < 0 || m_position >= static_cast<int>(m_plugins.size()); }
  void Close() override { m_position = -1; }
  // Rebuilds the list from the module and throws when the file cannot be opened as one. A repeated
  // Start uses the bundle already open but calls the entry function again.
  void Start() override
  {
    m_plugins.clear();
    if (m_bundle == nullptr)
      m_bundle = OpenPluginBundle(m_path.c_str());
    if (m_bundle == nullptr)
      throw std::runtime_error("not a module");
    auto entry = reinterpret_cast<EntryFunction>(GetBundleFunction(m_bundle, "KorvaScanTestEntry"));
    auto describe = reinterpret_cast<DescribeFunction>(GetBundleFunction(m_bundle, "KorvaScanTestDescribe"));
    // A module that lacks either function leaves the list empty, which is not an error.
    if (entry != nullptr && describe != nullptr)
    {
      const int count = entry();
      for (int i = 0; i < count; ++i)
      {
        // The empty defaults cover a describe function that answers true without setting a
        // pointer; a null pointer is turned into empty text below.
        const char* vendor = "";
        const char* name = "";
        if (describe(i, &vendor, &name))
          m_plugins.emplace_back(m_path, i, vendor != nullptr ? vendor : "", name != nullptr ? name : "");
      }
    }
    m_position = 0;
  }
  void Next() override
  {
    if (m_position >= 0)
      ++m_position;
  }
  // The pointer leads into m_plugins, so it ends with the next Start or with the iterator; Clone
  // gives a factory that outlasts both.
  const IAudioPluginPropertyValueFactory* GetCurrent() const override
  {
    return IsDone() ? nullptr : &m_plugins[static_cast<size_t>(m_position)];
  }

private:
  std::string m_path;
  CPluginBundle* m_bundle = nullptr;
  std::vector<CScanTestFactory> m_plugins;
  int m_position = -1;
};

class CValueFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (classId == nullptr || interfaceId == nullptr ||
        std::strcmp(classId, CScanTestPluginPropertyValue::GetClassId()) != 0)
      return nullptr;
    // The result travels as void*, so the object is first cast to the very interface that was
    // asked for.
    if (std::strcmp(interfaceId, DataModel::Objects::IDynamicPropertyValue::GetInterfaceId()) == 0)
      return static_cast<DataModel::Objects::IDynamicPropertyValue*>(new CScanTestPluginPropertyValue());
    if (std::strcmp(interfaceId, IAudioPluginPropertyValue::GetInterfaceId()) == 0)
      return static_cast<IAudioPluginPropertyValue*>(new CScanTestPluginPropertyValue());
    return nullptr;
  }
};
} // namespace

// Accepts regular files only, following symbolic links; the extension is not looked at here.
bool CScanTestFormat::IsPluginFile(const char* path) const
{
  struct stat status = {};
  return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

IAudioPluginFactoryIterator* CScanTestFormat::CreateIterator(const char* path) const
{
  return path != nullptr ? new CScanTestIterator(path) : nullptr;
}

CScanTestPluginPropertyValue::CScanTestPluginPropertyValue(std::string path, int index, std::string name)
    : m_path(std::move(path)), m_id(std::to_string(index)), m_name(std::move(name))
{
  RegisterScanTestValueClass();
}

bool CScanTestPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return WriteOptions(stream) && stream.WriteString("type", "scantest") && stream.WriteString("path", m_path.c_str()) &&
         stream.WriteString("id", m_id.c_str()) && stream.WriteString("name", m_name.c_str());
}

// Reads the keys SerializeTo writes, except "type". The first key that cannot be read ends the
// work with false, and fields read before it keep their new values.
bool CScanTestPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  ReadOptions(stream);
  for (auto [key, field] : {std::pair{"path", &m_path}, std::pair{"id", &m_id}, std::pair{"name", &m_name}})
  {
    char* text = nullptr;
    if (!stream.ReadString(key, text))
      return false;
    *field = text != nullptr ? text : "";
    // ReadString hands over an array that the caller must free.
    delete[] text;
  }
  return true;
}

bool RegisterScanTestValueClass()
{
  // Both statics are set up once, on the first call; later calls just repeat the first result. The
  // factory is static because the registry is given its address.
  static CValueFactory factory;
  static const bool registered =
      Runtime::RegisterObjectFactory(CScanTestPluginPropertyValue::GetClassId(),
                                     DataModel::Objects::IDynamicPropertyValue::GetInterfaceId(), &factory) &&
      Runtime::RegisterObjectFactory(CScanTestPluginPropertyValue::GetClassId(),
                                     IAudioPluginPropertyValue::GetInterfaceId(), &factory);
  return registered;
}

} // namespace Korva::Audio::PluginHost::Testing
