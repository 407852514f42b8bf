#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/CScriptLock.h"
#include "Korva/AngelScriptEngine/CScriptPermissions.h"
#include "Korva/AngelScriptEngine/CScriptRunControl.h"
#include "Korva/AngelScriptEngine/IASScript.h"
#include "Korva/AngelScriptEngine/ScriptCalls.h"
#include "Korva/Core/RandomGenerator.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/System/Files/CFolderConfinement.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace AngelScript {
class CScriptAny;
class CScriptBuilder;
} // namespace AngelScript

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AngelScriptEngine {

// One AngelScript engine with everything the framework needs to run scripts
// in it: the engine properties, the SDK add-ons and the framework's own
// add-ons in a fixed order, the global script functions ("print", "rand",
// "system", "exec", "compile", "eval", "compileEval"), one module built from
// script files and code sections, one execution context, the compiler
// messages and the script exceptions no script catches written to a
// message log, and free code
// texts compiled into script objects (IASScript).
//
// Owners: the skin parser's build-time engine and the application script
// engine of a skin model. What scripts may reach (shell commands, files) is
// the owner's choice (SetPermissions, none by default), and so is a time
// limit for every run (SetTimeLimit). Inside a host's process (a plug-in,
// System::OwnsTheProcess false) "system" stops the script with an error and
// a "print" without a log goes nowhere: a guest starts no programs and
// writes nothing to the host's standard output.
//
// Threads and locks:
// - The engine belongs to its owner's thread: every operation, every
//   IASScript and every "bytecode" runs there, one at a time, and the engine
//   takes no lock for that. A script may call back into its own engine on
//   that thread ("exec", "eval", a command run by a script); the context's
//   state is then pushed and popped around the nested run.
// - Script threads (the "Thread" add-on) run in contexts of their own. They
//   may run compiled "bytecode" (nested in their own context), "print" and
//   "rand"; they may not compile ("exec", "eval" of a text, "compile",
//   "compileEval" raise a script exception there), since the library
//   compiles on one thread at a time. What they print or raise waits in a
//   queue (guarded by m_threadMessagesLock) until the owner's thread
//   delivers it: at its next use of the engine, at DeliverThreadMessages,
//   or, with an invoker of the owner's thread (SetThreadMessagesInvoker),
//   soon after it came, whether or not the owner's thread runs scripts
//   meanwhile. The queue keeps at most kMaxThreadMessages, so a thread
//   printing in a loop while the owner is idle cannot exhaust memory, and
//   the delivery says how many it dropped.
// - Reset stops the script threads and waits for them before the library's
//   engine goes (CScriptRunControl).
//
// The library is Debian's AngelScript 2.35, built without a JIT compiler:
// the JIT flag of Setup is accepted and has no effect.
class CASEngine
{
public:
  class CASScript;
  // The objects of the script type "bytecode": a compiled script with a
  // count. The count is atomic, since a handle may travel to a script
  // thread inside a message.
  using CBytecode = Core::MTRefCountItem<IASScript&, Core::OwnedPtr<IASScript>>;
  static constexpr std::size_t kMaxThreadMessages = 1000;
  // The different errors the error log remembers to count their repeats.
  static constexpr std::size_t kRecentErrors = 16;
  // Script files (added or included) are checked before the library reads
  // them (ScriptTextCheck.h); larger ones are refused.
  static constexpr std::size_t kMaxScriptFileSize = 64u << 20;

  CASEngine();
  virtual ~CASEngine();
  CASEngine(const CASEngine&) = delete;
  CASEngine& operator=(const CASEngine&) = delete;

  // One step, or a full cycle, of the library's garbage collector; nothing
  // before set-up.
  virtual void GarbageCollectStep();
  virtual void GarbageCollectFull();

  // Stops the script threads, detaches the compiled scripts, releases the
  // context, then the library's engine with its modules, the script builder
  // and the on-demand flags.
  // The message log, the permissions, the time limit and the random
  // generator stay.
  void Reset();
  // The persistent log of compiler messages, exceptions and "print"; not
  // owned. A log given to an operation replaces it for that operation.
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }
  Core::IMessageLog* GetMessageLog() const { return m_log; }
  // Where compiler messages and exceptions go when there is no message log
  // (a "print" then still goes where it goes without one): an owner whose
  // scripts run long after their build hands it the log the user reads, so
  // that a stop by the time limit is said. An error the same as a recent
  // one is counted there rather than said again (LogOnce). Not owned.
  void SetErrorLog(Core::IMessageLog* log)
  {
    m_errorLog = log;
    m_recentErrors.clear();
  }

  // Builds a fresh engine (after a Reset): false when the library's engine
  // or context cannot be made, a property or the last registration is
  // refused. The set-up's messages go to log when given.
  bool Setup(Core::IMessageLog* log, bool autoGarbageCollect, bool useJIT);

  // Adds a script file to the module; a file already added counts as
  // success.
  bool AddScriptFile(const char* path, Core::IMessageLog* log);
  // Adds a code text as a named section whose first line is numbered
  // lineOffset + 1; a section name already added counts as success.
  bool AddScriptCode(const char* sectionName, const char* code, Core::IMessageLog* log, int lineOffset);
  // Builds the module from what was added; global variables are initialised
  // under the time limit.
  bool Build(Core::IMessageLog* log);

  // Compiles a code text as the body of a function without result, in the
  // module (it sees the module's declarations once built) without being
  // added to it. Messages name sectionName ("_LocalScript_" when null or
  // empty), and a message about the code's first line carries line + 1. The
  // caller owns the result; null when the engine is not set up or the code
  // does not compile.
  IASScript* CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName, int line);
  // The same for a function returning returnTypeId, line 0, no section.
  IASScript* CompileExpression(const char* code, int returnTypeId, Core::IMessageLog* log);
  // Runs code, which must hold its own return statement, as the body of a
  // function returning "string"; on success *result is a new[] copy of the
  // text (freed by the caller) and true is returned. *result is null
  // otherwise. Messages, and a stop by the time limit, name sectionName and
  // the code's first line as line (as CompileScript does; "_LocalScript_"
  // and line 1 when none is given).
  bool EvaluateString(const char* code, char** result, Core::IMessageLog* log, const char* sectionName = nullptr,
                      int line = 1);

  // Calls a script function of this engine without arguments on the owner's
  // thread, in the engine's context (nested when that context is running),
  // under the time limit; its exceptions go to the log. False when it did
  // not run to its end, or on a script thread; a function the time limit
  // stopped CASScript::kMaxStopsInARow runs in a row (nested ones included)
  // runs no more (until the module is discarded).
  bool CallFunction(AngelScript::asIScriptFunction& function);

  // Drops the module; the next use starts a new one. What runs the module's
  // code goes first: its script threads are stopped, and the compiled
  // scripts of this engine are detached (they fail to run from then on).
  void DiscardModule();
  AngelScript::asIScriptEngine* GetEngine() const { return m_engine; }
  AngelScript::asIScriptModule* GetModule() const { return m_module; }

  // Registers an add-on loaded on demand, once per set-up: "Kv::GUI" (the
  // keyboard, mouse and cursor API), "Kv::Graphics" (2D drawing on the
  // current canvas or on bitmaps; image files only with the files
  // permission) or "OpenGL" (OpenGL 1.1 on the thread's
  // current context). False for null, a name it does not know, or an engine
  // that is not set up.
  bool RequireAddOn(const char* name);

  // What the scripts of the next Setup may reach; nothing by default.
  void SetPermissions(const CScriptPermissions& permissions) { m_permissions = permissions; }
  const CScriptPermissions& GetPermissions() const { return m_permissions; }
  // From now on a script's "#include" reads only files inside folders (by
  // resolved path; an empty confinement refuses every include) and reports
  // each other one as an error naming the file and the including section;
  // the section builds on without it. Before the first call the
  // engine reads includes from anywhere, as the library does; the
  // confinement stays across Reset.
  void ConfineIncludes(const System::CFolderConfinement& folders);
  // Milliseconds one run may take (0: no limit), applied from the next run
  // on. A run that passes it is aborted and reported as an error.
  void SetTimeLimit(double milliseconds);
  double GetTimeLimit() const { return m_runControl.GetTimeLimit(); }
  // The form the next Setup registers the framework's functions with: the
  // library's (native here) by default; the generic form on request, so
  // that the generic wrappers can be tested on a library with native calls.
  void SetCallForm(EScriptCallForm form) { m_callForm = form; }
  // Writes what script threads reported into the log now.
  void DeliverThreadMessages() KORVA_EXCLUDES(m_threadMessagesLock);
  // Where a script thread's report posts the delivery of the queue: an
  // invoker of the owner's thread (not owned; it outlives the script
  // threads, which Reset stops), or null for none. A delivery that runs
  // after the engine went does nothing. Owner's thread.
  void SetThreadMessagesInvoker(System::IThreadInvoker* invoker) { m_messagesInvoker.store(invoker); }
  // The generator of "rand" on the owner's thread (script threads draw from
  // their own).
  Core::RandomGenerator& GetRandomGenerator() { return m_random; }

  // The code text as the body of a function "_LocalScript_" returning
  // returnTypeId (0: void), compiled in the module (or in a fresh module
  // "_LocalScript_") under sectionName with line - 1 as line offset. One
  // reference for the caller; null on failure.
  static AngelScript::asIScriptFunction* CompileLocalFunction(AngelScript::asIScriptEngine* engine, const char* code,
                                                              int returnTypeId, AngelScript::asIScriptModule* module,
                                                              const char* sectionName, int line);
  // Compiles and runs code in context (a new one when null; the active one
  // with its state pushed) and copies its return value to result: 0 when it
  // ran to its end, else a negative library code or the execution state.
  // The code's messages name sectionName and line as CompileLocalFunction's.
  static int ExecuteString(AngelScript::asIScriptEngine* engine, const char* code, void* result, int resultTypeId,
                           AngelScript::asIScriptModule* module, AngelScript::asIScriptContext* context,
                           const char* sectionName = nullptr, int line = 0);

  // Whether the text holds the keyword "return" (outside strings, comments
  // and longer names), by the library's own tokenizer: the one rule that
  // tells a function body from an expression.
  static bool HoldsReturn(AngelScript::asIScriptEngine* engine, const std::string& text);
  // An expression as "eval" and "compileEval" run it: unchanged when it
  // holds a return statement, else wrapped as return any(...);
  static std::string ExpressionText(AngelScript::asIScriptEngine* engine, const std::string& text);

private:
  class CLogOverride;
  class COwnerRun;
  struct CScriptRegistry;
  // An error given to the error log lately, how often it came again since,
  // and the number of the error log's last error that was this one.
  struct CRecentError
  {
    std::string text;
    std::size_t repeats;
    std::uint64_t lastSeen;
  };
  struct CThreadMessage
  {
    int type;
    std::string text;
    // Written to standard output when there is no log ("print"), in a
    // program that owns its process.
    bool printed;
  };

  static void MessageCallback(const AngelScript::asSMessageInfo* message, CASEngine* engine);
  static int IncludeCallback(const char* include, const char* from, AngelScript::CScriptBuilder* builder,
                             void* engine);
  bool IsScriptFileAccepted(const char* path) const;
  bool IsIncludeAllowed(const std::string& path, const char* from) const;
  static void ExceptionCallback(AngelScript::asIScriptContext* context, CASEngine* engine);

  void RegisterAddOns();
  int RegisterGlobalFunctions();
  bool EnsureModule();
  // Compiled scripts hold functions of the module. The library asserts that
  // nothing holds a module's global variables when the module goes, so the
  // scripts let go of their functions first.
  void DetachScripts();
  IASScript* NewScript(AngelScript::asIScriptFunction* function);
  bool IsScriptThread() const { return m_runControl.IsScriptThread(); }
  // On a script thread, raises the script exception of compiling there and
  // returns true.
  bool RefuseOnScriptThread() const;
  // Writes a message to the log, or queues it on a script thread.
  void Report(int type, const std::string& text, bool printed) KORVA_EXCLUDES(m_threadMessagesLock);
  void Deliver(int type, const std::string& text, bool printed);
  // After a CallFunction on the owner's side: counts a stop of the
  // function, or clears its count; reports it disabled at the last stop
  // allowed.
  void CountFunctionStop(bool stopped, AngelScript::asIScriptFunction& function);
  // Reports the text once the outermost run has reported its stop (at once
  // outside a run): a nested script disabled is said after the stop that
  // disabled it.
  void ReportAfterRun(int type, const std::string& text);
  void ReportAfterRuns();
  // Adds the message to the error log, or counts it when it repeats one of
  // the last errors given to it.
  void LogOnce(Core::IMessageLog& log, int type, const std::string& text);

  // The global script functions.
  void Print(const std::string& text);
  double Rand(double min, double max);
  int RunShellCommand(const std::string& command);
  int RunShellCommandWithOutput(const std::string& command, std::string& output);
  bool ExecString(const std::string& code);
  bool ExecBytecode(const CBytecode& bytecode);
  CBytecode* Compile(const std::string& code);
  AngelScript::CScriptAny* EvalString(const std::string& code);
  AngelScript::CScriptAny* EvalBytecode(const CBytecode& bytecode);
  CBytecode* CompileEval(const std::string& code);

  AngelScript::asIScriptEngine* m_engine = nullptr;
  AngelScript::asIScriptContext* m_context = nullptr;
  AngelScript::asIScriptModule* m_module = nullptr;
  std::unique_ptr<AngelScript::CScriptBuilder> m_builder;
  Core::IMessageLog* m_log = nullptr;
  Core::IMessageLog* m_errorLog = nullptr;
  // Owner's thread.
  std::vector<CRecentError> m_recentErrors;
  std::uint64_t m_errorSerial = 0;
  bool m_guiRegistered = false;
  bool m_graphicsRegistered = false;
  bool m_openGLRegistered = false;
  int m_anyTypeId = 0;
  int m_stringTypeId = 0;
  Core::RandomGenerator m_random;

  CScriptPermissions m_permissions;
  bool m_includesConfined = false;
  System::CFolderConfinement m_includeFolders;
  EScriptCallForm m_callForm;
  CScriptRunControl m_runControl;
  CScriptLock m_threadMessagesLock;
  std::vector<CThreadMessage> m_threadMessages KORVA_GUARDED_BY(m_threadMessagesLock);
  std::size_t m_droppedThreadMessages KORVA_GUARDED_BY(m_threadMessagesLock) = 0;
  // Set from a post of a delivery until a delivery took the queue.
  bool m_deliveryPosted KORVA_GUARDED_BY(m_threadMessagesLock) = false;
  // Read by script threads, set on the owner's thread.
  std::atomic<System::IThreadInvoker*> m_messagesInvoker{nullptr};
  // What posted deliveries run against: this engine, null once it went.
  // The pointer is read and cleared on the owner's thread only.
  std::shared_ptr<CASEngine*> m_deliveryTarget;
  // The functions called by CallFunction that the time limit stopped in a
  // row, with their counts. Owner's thread.
  std::unordered_map<const AngelScript::asIScriptFunction*, unsigned> m_functionStops;
  // What ReportAfterRun keeps until the outermost run ends. Owner's thread.
  std::vector<CThreadMessage> m_afterRuns;
  // Shared with the compiled scripts, which may outlive the engine.
  std::shared_ptr<CScriptRegistry> m_scripts;
};

// A compiled free code text of a CASEngine. It runs in the engine's context
// (nested when that context is already running a script), or on a script
// thread nested in that thread's own context. Once its engine detached it
// (DiscardModule, Reset, the engine's end) it fails to run, and so it does
// once the time limit (or the call depth bound) stopped kMaxStopsInARow of
// its runs on the owner's side in a row, nested ones included.
class CASEngine::CASScript : public IASScript
{
public:
  explicit CASScript(std::shared_ptr<CScriptRegistry> registry) : m_registry(std::move(registry)) {}
  ~CASScript() override;
  CASScript(const CASScript&) = delete;
  CASScript& operator=(const CASScript&) = delete;

  bool Execute(Core::IMessageLog* log) override;
  bool Execute(void* result, int returnTypeId, Core::IMessageLog* log) override;

  // The stops by the time limit in a row after which the script no longer
  // runs.
  static constexpr unsigned kMaxStopsInARow = 3;

private:
  bool Run(void* result, int returnTypeId, bool checkReturnType, Core::IMessageLog* log);
  // After a run on the owner's side: counts a stop, or clears the count;
  // reports the script disabled at the last stop allowed.
  void CountStop(bool stopped, CASEngine& owner, AngelScript::asIScriptFunction& function, Core::IMessageLog* log);

  // The registry keeps the script's function and its engine.
  std::shared_ptr<CScriptRegistry> m_registry;
  // Written on the owner's side only, read by runs on any thread.
  std::atomic<unsigned> m_stopsInARow{0};
};

} // namespace Korva::AngelScriptEngine
