/*
 * Describes the module's single class to a host and creates instances of it. The three class info
 * calls copy the same stored record into differently shaped structures, with CopyField cutting
 * texts to the field width. Lifetime is an atomic count that starts at one for the creator; the
 * last release deletes the object, and the destructor then notifies the owner through the
 * callback. createInstance turns exceptions into result codes.
 */
#include "KorvaExt/VST3Plugin/VST3PluginFactory.h"

#include "Korva/Audio/VST3Host/Module/VST3Strings.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace KorvaExt::VST3Plugin {
using namespace Steinberg;

namespace {
// Copies up to the field width and fills the rest with zero bytes; the last
// byte always stays zero so a host reads a terminated text.
template <size_t N>
void CopyField(char8 (&field)[N], const std::string& text)
{
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The element type of the field selects this overload, so one call style serves both 8-bit and
// UTF-16 records. The clear uses sizeof because N counts characters, not bytes.
template <size_t N>
void CopyField(char16 (&field)[N], const std::string& text)
{
  std::memset(field, 0, sizeof(field));
  Korva::Audio::VST3Host::ToUTF16(text.c_str(), field, N);
}
} // namespace

const char* GetVST3CategoryPath(int categoryIndex)
{
  static constexpr const char* kPaths[] = {
      "Fx",           "Instrument",    "Fx|Generator", "Fx|Analyzer", "Fx|Dynamics",
      "Fx|EQ",        "Fx|Filter",     "Fx|Distortion", "Fx|Delay",   "Fx|Reverb",
      "Fx|Modulation", "Fx",           "Fx|Generator", "Fx",          "Fx",
  };
  // The cast folds both range checks into one: -1 becomes a huge unsigned value and falls through
  // to "Fx".
  const auto index = static_cast<unsigned>(categoryIndex);
  return index < std::size(kPaths) ? kPaths[index] : "Fx";
}

CVST3PluginFactory::CVST3PluginFactory(SVST3ClassRecord record, CreateVST3Instance create, void (*onDestroyed)(CVST3PluginFactory*))
    : m_record(std::move(record)), m_create(create), m_onDestroyed(onDestroyed)
{
}

CVST3PluginFactory::~CVST3PluginFactory()
{
  // The count is already zero here, so TryAddRef on another thread fails while the callback runs.
  if (m_onDestroyed != nullptr)
    m_onDestroyed(this);
}

bool CVST3PluginFactory::TryAddRef()
{
  uint32 count = m_references.load();
  // A failed exchange reloads count, so the loop retries with the current value and stops if it
  // has become zero. A plain increment could raise a dying object from 0 to 1.
  while (count != 0)
    if (m_references.compare_exchange_weak(count, count + 1))
      return true;
  return false;
}

tresult PLUGIN_API CVST3PluginFactory::queryInterface(const TUID iid, void** object)
{
  if (object == nullptr)
    return kInvalidArgument;
  *object = nullptr;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid))
  {
    // The reference belongs to the caller, who must release it. One pointer serves the four ids
    // because the interfaces form a single inheritance chain.
    addRef();
    *object = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  return kNoInterface;
}

uint32 PLUGIN_API CVST3PluginFactory::release()
{
  // The result is kept in a local because the member no longer exists after the delete.
  const uint32 left = --m_references;
  if (left == 0)
    delete this;
  return left;
}

tresult PLUGIN_API CVST3PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (info == nullptr)
    return kInvalidArgument;
  CopyField(info->vendor, m_record.vendor);
  CopyField(info->url, "");
  CopyField(info->email, "");
  info->flags = PFactoryInfo::kUnicode;
  return kResultOk;
}

tresult PLUGIN_API CVST3PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  if (info == nullptr)
    return kInvalidArgument;
  // countClasses reports one class, so 0 is the only valid index.
  if (index != 0)
    return kInvalidArgument;
  std::memcpy(info->cid, m_record.classId, sizeof(TUID));
  info->cardinality = PClassInfo::kManyInstances;
  CopyField(info->category, kCategory);
  CopyField(info->name, m_record.name);
  return kResultOk;
}

tresult PLUGIN_API CVST3PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  if (info == nullptr || index != 0)
    return kInvalidArgument;
  std::memcpy(info->cid, m_record.classId, sizeof(TUID));
  info->cardinality = PClassInfo::kManyInstances;
  CopyField(info->category, kCategory);
  CopyField(info->name, m_record.name);
  info->classFlags = 0;
  CopyField(info->subCategories, m_record.subCategories);
  CopyField(info->vendor, m_record.vendor);
  CopyField(info->version, m_record.version);
  CopyField(info->sdkVersion, kSDKVersion);
  return kResultOk;
}

// Category and sub-categories stay 8-bit in this record, while name, vendor and the version texts
// are converted to UTF-16.
tresult PLUGIN_API CVST3PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  if (info == nullptr || index != 0)
    return kInvalidArgument;
  std::memcpy(info->cid, m_record.classId, sizeof(TUID));
  info->cardinality = PClassInfo::kManyInstances;
  CopyField(info->category, kCategory);
  CopyField(info->name, m_record.name);
  info->classFlags = 0;
  CopyField(info->subCategories, m_record.subCategories);
  CopyField(info->vendor, m_record.vendor);
  CopyField(info->version, m_record.version);
  CopyField(info->sdkVersion, kSDKVersion);
  return kResultOk;
}

tresult PLUGIN_API CVST3PluginFactory::createInstance(FIDString cid, FIDString iid, void** object)
{
  if (object == nullptr)
    return kInvalidArgument;
  *object = nullptr;
  // Both ids are raw 16-byte values despite the string type, so they are compared and copied by
  // size and may contain zero bytes.
  if (cid == nullptr || iid == nullptr || std::memcmp(cid, m_record.classId, sizeof(TUID)) != 0)
    return kInvalidArgument;
  try
  {
    FUnknown* instance = m_create();
    if (instance == nullptr)
      return kOutOfMemory;
    TUID wanted;
    std::memcpy(wanted, iid, sizeof(TUID));
    const tresult result = instance->queryInterface(wanted, object);
    // Drops the creation reference. After a successful query the host's own reference keeps the
    // instance alive; after a failed one this destroys it.
    instance->release();
    return result == kResultOk ? kResultOk : kNoInterface;
  }
  catch (const std::exception&)
  {
    return kInternalError;
  }
  catch (...)
  {
    return kInternalError;
  }
}

tresult PLUGIN_API CVST3PluginFactory::setHostContext(FUnknown*)
{
  // The context is ignored and no reference to it is taken.
  return kResultOk;
}
} // namespace KorvaExt::VST3Plugin
