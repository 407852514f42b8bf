#pragma once

#include "Korva/AngelScriptEngine/CASCommand.h"
#include "Korva/AngelScriptEngine/CASEngine.h"
#include "Korva/AppEngine/AngelScript/IASProxyHost.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngineAngelScript {

class CASProxyBase;
class CASCollectionProxy;
class CASProxyPool;

// The script engine of a skin model: the model's objects as script globals
// and generated classes (RegisterObjectTypes, then Connect), the skin's
// scripts and its command snippets, built together by Build.
//
// Object names are dotted paths with bracketed indices (voices[2].gain).
// A node with children gets a class "_<kind>Class<n>" in "Kv" (one per
// distinct structure) with a handle property per child; a plain object gets
// its base type ("Kv::Param" ...); a collection's elements are reached by
// index. A class declared for a pattern (SetObjectClassName) is registered
// under that name in the global namespace.
//
// Threads: everything runs on the thread that made the engine (the model's
// thread); nothing is locked. Model events notified on other threads reach
// script callbacks through the thread invoker (SetThreadInvoker), or not at
// all without one.
class CASAppScriptEngine : public AppEngine::IAppScriptEngine, public IASProxyHost
{
public:
  CASAppScriptEngine();
  ~CASAppScriptEngine() override;
  CASAppScriptEngine(const CASAppScriptEngine&) = delete;
  CASAppScriptEngine& operator=(const CASAppScriptEngine&) = delete;

  // How long one run of the skin's scripts (an action, a trigger, an event
  // callback, a drawing) may take on the model's thread before it is
  // stopped and the log says so: a script of a shared skin that never ends
  // would otherwise hang the editor, and inside a host the host with it.
  // Long enough for any drawing or computation a skin does at a click.
  static constexpr double kRunTimeLimitMilliseconds = 1000.0;

  // Sets the embedded engine up, under kRunTimeLimitMilliseconds, and
  // registers the base types and "getObjectById"; false when anything
  // fails.
  bool Initialize(const AppEngine::ScriptEngineOptions* options);
  void SetThreadInvoker(System::IThreadInvoker* invoker) { m_invoker = invoker; }
  void SetThreadMessagesInvoker(System::IThreadInvoker* invoker) override
  {
    m_engine.SetThreadMessagesInvoker(invoker);
  }

  // IDisconnect: commands not built yet stay without script, the proxies go
  // dead, the dictionary is forgotten. An object the dictionary removes
  // while connected takes its proxies dead with it at once.
  void Disconnect() override;

  // The first class declared for a pattern wins; false for an empty pattern
  // or one that has a class.
  bool SetObjectClassName(const char* pattern, const char* className);
  bool SetObjectClass(const char* id, const char* className) override { return SetObjectClassName(id, className); }
  // Registers the script types of the objects; always true.
  bool RegisterObjectTypes(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log);
  bool PreCompileModel(const AppEngine::IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override;
  // Creates the proxies and the global variables.
  bool Connect(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log);
  bool BuildScriptModel(AppEngine::IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override;

  bool AddScriptFile(const char* path, Core::IMessageLog* log) override;
  bool AddScriptCode(const char* name, const char* code, Core::IMessageLog* log, int lineOffset) override;
  bool RequireAddOn(const char* name) { return m_engine.RequireAddOn(name); }
  // A command (owned by the caller, who may delete it whenever it likes)
  // that runs code once Build compiled it; "this" in the code (outside
  // string literals) stands for thisName.
  Core::ICommand* CompileCommand(const char* code, const char* thisName, const char* sectionName, int line) override;
  // Builds the module once, then compiles the pending commands.
  bool Build(Core::IMessageLog* log) override;
  void ConfineIncludes(const System::CFolderConfinement& folders) override { m_engine.ConfineIncludes(folders); }

  // The handle of the object at a dotted path; null when there is none.
  AngelScript::CScriptHandle GetObjectById(const std::string& id);

  // IASProxyHost
  AngelScript::asIScriptEngine* GetScriptEngine() const override { return m_engine.GetEngine(); }
  AngelScript::CScriptHandle GetObjectHandle(const Runtime::IDynamicObject* object) override;
  const Runtime::IConstDynamicObjectsDictionary* GetDictionary() const override { return m_dictionary; }
  bool IsEngineThread() const override { return std::this_thread::get_id() == m_thread; }
  System::IThreadInvoker* GetThreadInvoker() const override { return m_invoker; }
  void CallScriptFunction(AngelScript::asIScriptFunction& function) override { m_engine.CallFunction(function); }
  void OnCollectionChangeBegin() override { ++m_pendingChanges; }
  void OnCollectionChangeEnd() override;
  void RetirePool(CASProxyPool& pool) override;

  AngelScriptEngine::CASEngine& GetEngine() { return m_engine; }

  // "this" as a whole word outside string literals replaced by thisName.
  static std::string ReplaceThis(const std::string& code, const std::string& thisName);

  // A node of the tree of object names (the source file has it).
  struct CObjectNode;

private:
  struct CMember
  {
    std::string name;
    std::string type;
    std::size_t count;
  };
  class CDeferredCommand;
  // A command waiting for the next Build. The caller owns the command and
  // may delete it at any time: the record then only sees its flag fall.
  struct CPendingCommand
  {
    std::string thisName;
    std::string code;
    std::string sectionName;
    int line;
    AngelScriptEngine::CASCommand* command;
    std::shared_ptr<const bool> alive;
  };

  std::unique_ptr<CObjectNode> BuildTree(const Runtime::IConstDynamicObjectsDictionary& objects) const;
  void AddObjectToTree(CObjectNode& root, const std::string& name, Runtime::IDynamicObject* object) const;
  std::size_t RegisterNodeType(const CObjectNode& node, std::string& typeName, Core::IMessageLog* log);
  std::size_t RegisterProxyClass(int kind, const std::string& className, const char* nameSpace,
                                 const std::vector<CMember>& members, const std::string& elementType);
  void* CreateProxyObject(const CObjectNode& node, CASProxyPool& pool, Core::IMessageLog* log);
  CASProxyBase* ConstructProxy(int kind, void* block, CASProxyPool& pool, const CObjectNode& node);
  void CreateElements(CASCollectionProxy& collection, const CObjectNode& node, std::size_t keptElements);
  void UpdateProxyObjects(const CObjectNode& node, CASProxyPool& pool, void* block);
  void ReleasePool();
  void ReleaseRetiredPools();
  void OnObjectRemoved(Runtime::IConstDynamicObjectsDictionary::Entry& entry);
  void StopWatchingRemovals();

  AngelScriptEngine::CASEngine m_engine;
  int m_classCounter = 0;
  std::unordered_map<std::string, std::string> m_memberTypes;
  std::unordered_map<std::string, std::size_t> m_elementCounts;
  std::unordered_map<std::string, std::string> m_declaredClasses;
  std::unordered_map<std::string, std::string> m_generatedClasses;
  std::unordered_map<std::string, std::string> m_namedClasses;
  CASProxyPool* m_pool = nullptr;
  // Pools of earlier connections and of collection elements that went, kept
  // (dead) until the library's engine is reset: its global variables and
  // the scripts' uncounted handles may still point at their proxies.
  std::vector<CASProxyPool*> m_retiredPools;
  std::size_t m_objectCount = 0;
  const Runtime::IConstDynamicObjectsDictionary* m_dictionary = nullptr;
  // The proxies of the connection's own pool by model object (collection
  // elements live in pools of their own, which their collection retires).
  std::unordered_map<const Runtime::IDynamicObject*, std::vector<CASProxyBase*>> m_proxiesByObject;
  Core::TArgCommand<CASAppScriptEngine, Runtime::IConstDynamicObjectsDictionary::Entry&> m_onObjectRemoved{
      this, &CASAppScriptEngine::OnObjectRemoved};
  // The dictionary whose removals m_onObjectRemoved hears, or null.
  Runtime::IConstDynamicObjectsDictionary* m_watchedDictionary = nullptr;
  int m_pendingChanges = 0;
  std::vector<CPendingCommand> m_pendingCommands;
  bool m_built = false;
  std::thread::id m_thread;
  System::IThreadInvoker* m_invoker = nullptr;
};

// Makes the script engines of skin models.
class CASAppScriptEngineFactory : public AppEngine::IAppScriptEngineFactory
{
public:
  // The factory the skin model factory hands to every top-level model it
  // builds, made on first use; it keeps no state, so any thread may use it.
  static CASAppScriptEngineFactory& GetInstance();
  // Null when the engine cannot be set up; it requires "Kv::GUI".
  AppEngine::IAppScriptEngine* CreateEngine(const AppEngine::ScriptEngineOptions& options) override;
};

} // namespace Korva::AppEngineAngelScript
