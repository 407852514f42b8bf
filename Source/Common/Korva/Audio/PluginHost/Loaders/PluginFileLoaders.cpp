/*
 * Turns a plug-in file into a property value through a process-wide table that maps loader names
 * to openers. Format hosts fill the table; the metadata's factories create a CPluginFileLoader,
 * which looks up its opener by name only when Load runs. Load then copies the file's plug-in
 * factories, lets ChooseShellPlugin pick one and has it create the value. Failures on the way are
 * reported through ReportLoadError, while a null path or a choice that yields nothing returns null
 * silently.
 */
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValueFactory.h"
#include "Korva/Audio/PluginHost/Loaders/IPluginLoadProblem.h"
#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/Containers/TStdConstIterator.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Korva::Audio::PluginHost {

namespace {

using IValueLoader = DataModel::Objects::IDynamicPropertyValueLoader;

// The lock guards every access to openers; the functions below take it themselves, so none of them
// may be called with it held.
struct SFormats
{
  std::mutex lock;
  std::map<std::string, PluginFileOpener> openers;
};

SFormats& Formats()
{
  // Built on first use, so a format can register from another file's static initialiser whatever
  // order those run in.
  static SFormats formats;
  return formats;
}

// Hands back a copy of the function pointer, so the opener itself runs without the lock. An opener
// already fetched here is still called if its format is unregistered meanwhile.
PluginFileOpener FindOpener(const std::string& loaderName)
{
  SFormats& formats = Formats();
  const std::lock_guard<std::mutex> guard(formats.lock);
  const auto found = formats.openers.find(loaderName);
  return found != formats.openers.end() ? found->second : nullptr;
}

using Factories = std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>>;

// Turns an owning pointer of a list into what its iterator hands out.
class COwnedElementConverter
{
public:
  // Gives the iterator a plain pointer while the unique_ptr in the list keeps ownership.
  template <class Element>
  static auto* Convert(Element& element)
  {
    return element.get();
  }
};

// Clones each factory so the list no longer depends on the iterator's current element; null
// elements are skipped. The iterator is closed but not destroyed, because Load may still ask it
// for the load problem.
Factories TakeFactories(Containers::IConstIterator<IAudioPluginPropertyValueFactory>& plugins)
{
  Factories found;
  for (plugins.Start(); !plugins.IsDone(); plugins.Next())
    if (const IAudioPluginPropertyValueFactory* factory = plugins.GetCurrent())
      found.emplace_back(factory->Clone());
  plugins.Close();
  return found;
}

// Why the file's walk gave no plug-in: what its iterator says of the
// file's load, else that it holds none.
std::string NoPluginReason(const Containers::IConstIterator<IAudioPluginPropertyValueFactory>& plugins)
{
  // IPluginLoadProblem is an optional side interface: the cast gives null for an iterator that
  // does not offer it, and the general reason is used.
  const auto* load = dynamic_cast<const IPluginLoadProblem*>(&plugins);
  if (load != nullptr && !load->GetLoadProblem().empty())
    return load->GetLoadProblem();
  return "the file offers no plug-in";
}

std::string DisplayName(const char* path)
{
  char* name = System::GetFileNameWithoutExtension(Core::CCharString(path));
  std::string result = name != nullptr ? name : "";
  delete[] name;
  return result;
}

} // namespace

bool RegisterPluginFileFormat(const char* loaderName, PluginFileOpener opener)
{
  if (loaderName == nullptr || opener == nullptr)
    return false;
  SFormats& formats = Formats();
  const std::lock_guard<std::mutex> guard(formats.lock);
  // emplace never replaces an entry, so a second registration of a name returns false and leaves
  // the first opener in place.
  return formats.openers.emplace(loaderName, opener).second;
}

void UnregisterPluginFileFormat(const char* loaderName)
{
  if (loaderName == nullptr)
    return;
  SFormats& formats = Formats();
  const std::lock_guard<std::mutex> guard(formats.lock);
  formats.openers.erase(loaderName);
}

bool IsPluginFileFormatRegistered(const char* loaderName)
{
  // Null is tested first because FindOpener takes a std::string, which cannot be made from null.
  return loaderName != nullptr && FindOpener(loaderName) != nullptr;
}

void RegisterPluginFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata)
{
  // Added whether or not a format host has registered; a missing one shows only at Load. The two
  // "VST" loaders share the kind used in messages, but each looks up an opener under its own name.
  metadata.AddFactory(CPluginFileLoaderFactory(kVST3FileLoaderName, "VST3"));
  metadata.AddFactory(CPluginFileLoaderFactory(kVSTFileLoaderName, "VST"));
  metadata.AddFactory(CPluginFileLoaderFactory(kVSTModuleFileLoaderName, "VST"));
  metadata.AddFactory(CPluginFileLoaderFactory(kComponentFileLoaderName, "Audio Unit"));
}

CPluginFileLoader::CPluginFileLoader(std::string loaderName, std::string kind)
    : m_loaderName(std::move(loaderName)), m_kind(std::move(kind))
{}

DataModel::Objects::IDynamicPropertyValue* CPluginFileLoader::Load(const char* path)
{
  if (path == nullptr)
    return nullptr;
  const PluginFileOpener opener = FindOpener(m_loaderName);
  const std::unique_ptr<Containers::IConstIterator<IAudioPluginPropertyValueFactory>> plugins(
      opener != nullptr ? opener(path) : nullptr);
  // Two cases meet here: no opener under this name, or an opener that rejected the file. With kind
  // "Audio Unit" the first reads "this program hosts no Audio Unit plug-ins".
  if (plugins == nullptr)
  {
    ReportLoadError(path, opener == nullptr ? "this program hosts no " + m_kind + " plug-ins"
                                            : "it is no " + m_kind + " plug-in file");
    return nullptr;
  }
  // The file is walked once: a second walk would open the plug-in again,
  // and a shell that counts its sub-plug-ins across instances would then
  // offer only the rest of them.
  const Factories found = TakeFactories(*plugins);
  if (found.empty())
  {
    ReportLoadError(path, NoPluginReason(*plugins));
    return nullptr;
  }
  // Only borrows found, which must outlive it. ChooseShellPlugin clones the elements again, so
  // chosen is independent of both.
  Containers::TStdConstIterator<IAudioPluginPropertyValueFactory, Factories, COwnedElementConverter> listed(&found);
  const std::unique_ptr<IAudioPluginPropertyValueFactory> chosen(ChooseShellPlugin(nullptr, listed, m_kind.c_str()));
  // As found is not empty, null means that nothing was chosen or that no dialogs are set to ask
  // with, so no error is shown.
  if (chosen == nullptr)
    return nullptr;
  IAudioPluginPropertyValue* value = chosen->CreatePropertyValue(/*loadNow=*/true);
  if (value == nullptr)
    ReportLoadError(path, "its plug-in \"" + std::string(chosen->GetName() != nullptr ? chosen->GetName() : "") +
                              "\" could not be made");
  return value;
}

void CPluginFileLoader::ReportLoadError(const char* path, const std::string& reason) const
{
  // The reason goes only to the log; the alert names just the file and the kind. Without dialogs
  // the log line is the only report.
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kError, MakePluginLoadFailureLine(path, reason).c_str(), 0);
  ShowPluginLoadError(DisplayName(path).c_str(), m_kind.c_str());
}

CPluginFileLoaderFactory::CPluginFileLoaderFactory(std::string loaderName, std::string kind)
    : m_loaderName(std::move(loaderName)), m_kind(std::move(kind))
{}

void* CPluginFileLoaderFactory::CreateObject(const char* name, const char* interfaceId, void*)
{
  if (name == nullptr || interfaceId == nullptr || m_loaderName != name ||
      std::strcmp(interfaceId, IValueLoader::GetInterfaceId()) != 0)
    return nullptr;
  // Converted to IValueLoader before becoming void*, because ReleaseObject casts back to exactly
  // that type; another type here could give it a wrong address.
  return static_cast<IValueLoader*>(new CPluginFileLoader(m_loaderName, m_kind));
}

bool CPluginFileLoaderFactory::ReleaseObject(void* object, const char* interfaceId)
{
  // On false the object is left untouched and still belongs to the caller. The loader name plays
  // no part in this check.
  if (interfaceId == nullptr || std::strcmp(interfaceId, IValueLoader::GetInterfaceId()) != 0)
    return false;
  delete static_cast<IValueLoader*>(object);
  return true;
}

} // namespace Korva::Audio::PluginHost
