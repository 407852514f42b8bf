/*
 * Keeps a process-wide table of native classes by name and offers small helpers for names, text
 * and version levels. The free functions forward to one registry, created on first use, which
 * holds each class both in a map for lookup and in a vector for order. Registration and lookup
 * take the same lock, while disposal empties the table under the lock and then calls the classes
 * outside it.
 */
#include "Korva/GUI/System/RunTimeClasses.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Platform/CoreFoundation/UnicodeText.h"
#include "Platform/NativeGUI/ModuleClassNames.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korva::GUI {

char* MakeUniqueRunTimeClassName(const char* baseName)
{
  if (baseName == nullptr)
    return nullptr;
  const std::string name = Platform::NativeGUI::MakeModuleClassName(baseName);
  // One byte more than size(), so that the copy below takes the terminating null along.
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

namespace {
// FNV-1a over the name's bytes, as the table is keyed.
struct SNameHash
{
  size_t operator()(const std::string& name) const
  {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : name)
    {
      hash ^= byte;
      hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
  }
};
} // namespace

// Both containers hold the same pointers and change together under the lock: the map answers Find,
// the vector remembers the order that DisposeAll reverses.
struct CRunTimeClassRegistry::SImpl
{
  System::CCriticalSection lock;
  std::vector<IRunTimeClass*> ordered KORVA_GUARDED_BY(lock);
  std::unordered_map<std::string, IRunTimeClass*, SNameHash> byName KORVA_GUARDED_BY(lock);
};

CRunTimeClassRegistry& CRunTimeClassRegistry::Instance()
{
  static CRunTimeClassRegistry registry;
  return registry;
}

CRunTimeClassRegistry::CRunTimeClassRegistry() : m_impl(new SImpl()) {}

bool CRunTimeClassRegistry::Register(IRunTimeClass* runTimeClass)
{
  if (runTimeClass == nullptr)
    return false;
  const char* name = runTimeClass->GetName();
  if (name == nullptr || *name == '\0')
  {
    runTimeClass->Dispose();
    return true;
  }
  SImpl& impl = Impl();
  Core::CScopedLock lock(impl.lock);
  // The first class under a name stays the one Find returns. The newcomer is neither stored nor
  // disposed of here.
  if (impl.byName.count(name) != 0)
    return true;
  impl.byName.emplace(name, runTimeClass);
  impl.ordered.push_back(runTimeClass);
  return true;
}

IRunTimeClass* CRunTimeClassRegistry::Find(const char* name)
{
  if (name == nullptr)
    return nullptr;
  SImpl& impl = Impl();
  Core::CScopedLock lock(impl.lock);
  const auto found = impl.byName.find(name);
  return found != impl.byName.end() ? found->second : nullptr;
}

int CRunTimeClassRegistry::GetCount()
{
  SImpl& impl = Impl();
  Core::CScopedLock lock(impl.lock);
  return static_cast<int>(impl.ordered.size());
}

void CRunTimeClassRegistry::DisposeAll()
{
  std::vector<IRunTimeClass*> ordered;
  {
    SImpl& impl = Impl();
    Core::CScopedLock lock(impl.lock);
    // Taking the list out under the lock and disposing after its release lets a Dispose call back
    // into the registry without meeting a held lock. A second call finds nothing left, so no class
    // is disposed of twice.
    ordered.swap(impl.ordered);
    impl.byName.clear();
  }
  for (auto runTimeClass = ordered.rbegin(); runTimeClass != ordered.rend(); ++runTimeClass)
    (*runTimeClass)->Dispose();
}

CRunTimeClassRegistry::~CRunTimeClassRegistry()
{
  DisposeAll();
  delete m_impl;
}

IRunTimeClass* FindRunTimeClass(const char* name)
{
  return CRunTimeClassRegistry::Instance().Find(name);
}

bool RegisterRunTimeClass(IRunTimeClass* runTimeClass)
{
  return CRunTimeClassRegistry::Instance().Register(runTimeClass);
}

bool PrecomposeUTF8(const char* text, char*& out)
{
  out = nullptr;
  if (text == nullptr)
    return true;
  out = Platform::CreatePrecomposedUTF8(text);
  if (out != nullptr)
    return true;
  // Even a failed conversion hands out an allocated string, so a non-null text leaves out non-null
  // whatever the result.
  out = new char[1]{'\0'};
  return false;
}

// Counts the thresholds the version has reached, so the table must stay in ascending order. For
// 1138.5 the floor is 1138, which passes 824, 949, 1038 and 1138 and stops at 1187, giving 4.
int VersionLevelOf(double version)
{
  static constexpr int kThresholds[] = {824, 949, 1038, 1138, 1187, 1265, 1343, 1389, 1504, 1561, 1671, 1894, 2022};
  const double floored = std::floor(version);
  int level = 0;
  for (const int threshold : kThresholds)
  {
    if (floored < threshold)
      return level;
    ++level;
  }
  return level;
}

int GetAppKitVersionLevel()
{
  return VersionLevelOf(2022);
}

} // namespace Korva::GUI
