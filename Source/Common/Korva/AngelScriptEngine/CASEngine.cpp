#include "Korva/AngelScriptEngine/CASEngine.h"

#include "Korva/AngelScriptEngine/AddOns/CursorWrapper.h"
#include "Korva/AngelScriptEngine/AddOns/Graphics/GraphicsScriptAPI.h"
#include "Korva/AngelScriptEngine/AddOns/MutexWrapper.h"
#include "Korva/AngelScriptEngine/AddOns/OpenGL/OpenGLScriptAPI.h"
#include "Korva/AngelScriptEngine/AddOns/ScriptXmlNode.h"
#include "Korva/AngelScriptEngine/AddOns/StopWatchWrapper.h"
#include "Korva/AngelScriptEngine/AddOns/ThreadWrapper.h"
#include "Korva/AngelScriptEngine/AddOns/Utf8Iterator.h"
#include "Korva/AngelScriptEngine/ScriptTextCheck.h"
#include "Korva/Core/Events/TTokenCommand.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Processes/DesktopFunctions.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Korva/System/Files/WholeFiles.h"

#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

// Debian's scriptfilesystem.h includes its neighbours by source-tree paths
// ("../scriptarray/scriptarray.h") that the installed headers do not have,
// so the add-on's one registration function is declared here.
namespace AngelScript {
void RegisterScriptFileSystem(asIScriptEngine* engine);
} // namespace AngelScript

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {

constexpr const char* kLocalScriptName = "_LocalScript_";
constexpr const char* kNoCompilingOnScriptThreads = "Script code cannot be compiled in a script thread";

// The library's threads support, prepared by the first engine and released
// when the static objects of the program or of the plug-in module go (at
// the module's unload inside a host). The library counts its preparations,
// and each of its engines holds one of its own as well.
class CScriptThreadsSupport
{
public:
  CScriptThreadsSupport() { asPrepareMultithread(); }
  ~CScriptThreadsSupport() { asUnprepareMultithread(); }
  CScriptThreadsSupport(const CScriptThreadsSupport&) = delete;
  CScriptThreadsSupport& operator=(const CScriptThreadsSupport&) = delete;
};

// Thread-safe once: the first engine prepares, the others wait for it.
void PrepareMultithreadOnce()
{
  static const CScriptThreadsSupport support;
}

// The shell is a program of its own, which a plug-in inside a host never
// starts: there the script stops with an error instead.
bool RefuseShellInAHost()
{
  if (System::OwnsTheProcess())
    return false;
  if (asIScriptContext* context = asGetActiveContext())
    context->SetException((std::string("system: ") + System::kNoProgramsInAHost).c_str());
  return true;
}

// The longest text of a script (an exception's, a "print"'s) that a log
// takes: a script can throw or print a string of a gigabyte, which would
// then sit in the log window and be written to the session log file.
constexpr std::size_t kMaxScriptTextBytes = 16u << 10;

// The text cut to kMaxScriptTextBytes at the start of a UTF-8 character,
// with the number of bytes left out.
std::string BoundedScriptText(const std::string& text)
{
  if (text.size() <= kMaxScriptTextBytes)
    return text;
  std::size_t end = kMaxScriptTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end) + "... (" + std::to_string(text.size() - end) + " more bytes)";
}

bool IsPowerOfTen(std::size_t count)
{
  while (count >= 10 && count % 10 == 0)
    count /= 10;
  return count == 1;
}

std::string Located(std::string text, const char* section, int row, int column)
{
  if (section != nullptr && section[0] != '\0')
  {
    text += " in ";
    text += section;
    text += "(" + std::to_string(row) + ":" + std::to_string(column) + ")";
  }
  return text;
}

// A C++ exception out of a native function a script called (above all a
// string or a container refused the memory the script asked for) is caught
// by the library, which says no more than that it caught one: the script's
// author is told what failed. Runs inside the library's catch block.
void TranslateAppException(asIScriptContext* context, void* /*unused*/)
{
  try
  {
    throw;
  }
  catch (const std::bad_alloc&)
  {
    context->SetException("Out of memory");
  }
  catch (const std::length_error&)
  {
    context->SetException("Out of memory: a size larger than a string or container can hold");
  }
  catch (const std::exception& exception)
  {
    context->SetException(exception.what());
  }
  catch (...)
  {
  }
}

// Copies the return value of the context's finished run to result: a handle
// with a reference for the receiver, an object by assignment, a primitive
// by its bytes. False when the context gives no value to copy.
bool CopyReturnValue(asIScriptEngine* engine, asIScriptContext* context, void* result, int typeId)
{
  if ((typeId & asTYPEID_OBJHANDLE) != 0)
  {
    void* object = context->GetReturnObject();
    *static_cast<void**>(result) = object;
    if (object != nullptr)
      engine->AddRefScriptObject(object, engine->GetTypeInfoById(typeId));
    return true;
  }
  if ((typeId & asTYPEID_MASK_OBJECT) != 0)
  {
    void* object = context->GetReturnObject();
    return object != nullptr && engine->AssignScriptObject(result, object, engine->GetTypeInfoById(typeId)) >= 0;
  }
  const void* value = context->GetAddressOfReturnValue();
  if (value == nullptr)
    return false;
  std::memcpy(result, value, static_cast<std::size_t>(engine->GetSizeOfPrimitiveType(typeId)));
  return true;
}

// Whether the text holds the keyword "return" (outside strings, comments
// and longer names), by the library's own tokenizer.
bool HoldsReturnStatement(asIScriptEngine* engine, const std::string& text)
{
  const char* position = text.c_str();
  std::size_t remaining = text.size();
  while (remaining > 0)
  {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(position, remaining, &length);
    if (length == 0)
      return false;
    if (kind == asTC_KEYWORD && length == 6 && std::strncmp(position, "return", 6) == 0)
      return true;
    position += length;
    remaining -= length;
  }
  return false;
}

} // namespace

// The compiled scripts of an engine and their functions. The engine's own
// thread compiles, runs and detaches them; a "bytecode" handle may be
// released, and run, on a script thread, so the registry has a lock.
struct CASEngine::CScriptRegistry
{
  CScriptLock lock;
  // Null once the engine is gone.
  CASEngine* owner KORVA_GUARDED_BY(lock) = nullptr;
  std::unordered_map<const CASScript*, asIScriptFunction*> functions KORVA_GUARDED_BY(lock);

  // The script's engine and function (with a reference for the caller);
  // false once the script was detached.
  bool Take(const CASScript* script, CASEngine*& engine, asIScriptFunction*& function) KORVA_EXCLUDES(lock)
  {
    Core::CScopedLock held(lock);
    const auto found = functions.find(script);
    if (owner == nullptr || found == functions.end())
      return false;
    engine = owner;
    function = found->second;
    function->AddRef();
    return true;
  }
};

// Installs a log for the duration of one operation; a null log keeps the
// engine's own.
class CASEngine::CLogOverride
{
public:
  CLogOverride(CASEngine& engine, Core::IMessageLog* log) : m_engine(engine), m_previous(engine.m_log), m_active(log)
  {
    if (m_active)
      m_engine.m_log = log;
  }
  ~CLogOverride()
  {
    if (m_active)
      m_engine.m_log = m_previous;
  }
  CLogOverride(const CLogOverride&) = delete;
  CLogOverride& operator=(const CLogOverride&) = delete;

private:
  CASEngine& m_engine;
  Core::IMessageLog* m_previous;
  bool m_active;
};

// One run on the owner's side: the time limit applies, what script threads
// reported is delivered first, and a run stopped by the limit is reported
// when the outermost run ends. On a script thread it does nothing.
class CASEngine::COwnerRun
{
public:
  explicit COwnerRun(CASEngine& engine)
      : m_engine(engine), m_scope(engine.IsScriptThread() ? nullptr : &engine.m_runControl)
  {
    if (!engine.IsScriptThread())
      engine.DeliverThreadMessages();
  }
  bool IsOutermost() const { return m_scope.IsOutermost(); }

  ~COwnerRun()
  {
    if (!m_scope.IsOutermost())
      return;
    // A run that was stopped or raised leaves its frames in the context,
    // and they name functions of the module: a later build would replace
    // those under them, so the context lets go of them now.
    if (asIScriptContext* context = m_engine.m_context)
      if (const asEContextState state = context->GetState();
          state == asEXECUTION_ABORTED || state == asEXECUTION_EXCEPTION)
        context->Unprepare();
    const CScriptRunControl::EStop stop = m_engine.m_runControl.TakeStop();
    if (stop != CScriptRunControl::EStop::kNone)
    {
      char text[160];
      if (stop == CScriptRunControl::EStop::kTimeLimit)
        std::snprintf(text, sizeof text, "Error: Script stopped: it ran longer than its time limit of %g ms",
                      m_engine.m_runControl.GetTimeLimit());
      else
        std::snprintf(text, sizeof text, "Error: Script stopped: its calls nest deeper than %u",
                      CScriptRunControl::kMaxCallDepth);
      std::string message = text;
      if (const std::string& where = m_engine.m_runControl.GetStopLocation(); !where.empty())
        message += " in " + where;
      m_engine.Report(Core::IMessageLog::kError, message, false);
    }
    m_engine.ReportAfterRuns();
  }
  COwnerRun(const COwnerRun&) = delete;
  COwnerRun& operator=(const COwnerRun&) = delete;

private:
  CASEngine& m_engine;
  CScriptRunControl::CRunScope m_scope;
};

// Engine -----------------------------------------------------------------

CASEngine::CASEngine()
    : m_callForm(GetLibraryCallForm()), m_deliveryTarget(std::make_shared<CASEngine*>(this)),
      m_scripts(std::make_shared<CScriptRegistry>())
{
  Core::SeedRandomGenerator(m_random);
  Core::CScopedLock held(m_scripts->lock);
  m_scripts->owner = this;
}

CASEngine::~CASEngine()
{
  // The owner's log may be gone before its engine: the destruction writes
  // to no log (what script threads printed goes where a "print" without a
  // log goes).
  m_log = nullptr;
  m_errorLog = nullptr;
  Reset();
  *m_deliveryTarget = nullptr;
  Core::CScopedLock held(m_scripts->lock);
  m_scripts->owner = nullptr;
}

void CASEngine::GarbageCollectStep()
{
  if (m_engine == nullptr)
    return;
  COwnerRun run(*this);
  m_engine->GarbageCollect(asGC_ONE_STEP, 1);
}

void CASEngine::GarbageCollectFull()
{
  if (m_engine == nullptr)
    return;
  COwnerRun run(*this);
  m_engine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

void CASEngine::Reset()
{
  if (m_engine != nullptr)
  {
    m_runControl.StopScriptThreads();
    DetachScripts();
    // Releasing the engine runs the destructors of the script objects left.
    COwnerRun run(*this);
    if (m_context != nullptr)
      m_context->Release();
    m_context = nullptr;
    m_engine->ShutDownAndRelease();
    m_engine = nullptr;
  }
  else if (m_context != nullptr)
  {
    m_context->Release();
    m_context = nullptr;
  }
  m_builder.reset();
  m_functionStops.clear();
  m_guiRegistered = false;
  m_graphicsRegistered = false;
  m_openGLRegistered = false;
  m_module = nullptr;
  asThreadCleanup();
  DeliverThreadMessages();
}

bool CASEngine::Setup(Core::IMessageLog* log, bool autoGarbageCollect, bool /*useJIT*/)
{
  const CLogOverride logScope(*this, log);
  Reset();
  PrepareMultithreadOnce();
  m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  if (m_engine == nullptr)
    return false;
  SetEngineCallForm(m_engine, m_callForm);
  m_runControl.Attach(m_engine);
  if (m_engine->SetMessageCallback(asFUNCTION(&CASEngine::MessageCallback), this, asCALL_CDECL_OBJLAST) < 0)
    return false;
  if (m_engine->SetTranslateAppExceptionCallback(asFUNCTION(&TranslateAppException), nullptr, asCALL_CDECL) < 0)
    return false;
  m_engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, autoGarbageCollect ? 1 : 0);
  m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
  m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
  m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
  m_engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
  const int accessorMode = m_engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
  // No JIT compiler is set: the library has the interface for one (asIJITCompiler) but Debian ships none.
  if (accessorMode < 0)
    return false;

  RegisterAddOns();
  m_anyTypeId = m_engine->GetTypeIdByDecl("any@");
  m_stringTypeId = m_engine->GetTypeIdByDecl("string");
  if (RegisterGlobalFunctions() < 0)
    return false;

  m_context = m_engine->CreateContext();
  if (m_context == nullptr)
    return false;
  m_context->SetExceptionCallback(asFUNCTION(&CASEngine::ExceptionCallback), this, asCALL_CDECL_OBJLAST);
  if (m_runControl.GetTimeLimit() > 0.0)
    m_runControl.Watch(m_context);
  m_builder = std::make_unique<CScriptBuilder>();
  m_builder->SetIncludeCallback(&CASEngine::IncludeCallback, this);
  return true;
}

// The builder's own handling of "#include" (a relative path is taken from
// the including file's folder), with the included text checked first.
int CASEngine::IncludeCallback(const char* include, const char* from, CScriptBuilder* builder, void* engine)
{
  std::string path = include != nullptr ? include : "";
  if (!path.empty() && path.find(':') == std::string::npos && path[0] != '/' && path[0] != '\\')
  {
    std::string folder = from != nullptr ? from : "";
    const std::size_t slash = folder.find_last_of("/\\");
    folder = slash != std::string::npos ? folder.substr(0, slash + 1) : std::string();
    path = folder + path;
  }
  auto* self = static_cast<CASEngine*>(engine);
  // A refused include is left out and the section reads on, as the rest of
  // a shared document does without a file it may not read.
  if (!self->IsIncludeAllowed(path, from))
    return 0;
  if (!self->IsScriptFileAccepted(path.c_str()))
    return -1;
  return builder->AddSectionFromFile(path.c_str());
}

void CASEngine::ConfineIncludes(const System::CFolderConfinement& folders)
{
  m_includesConfined = true;
  m_includeFolders = folders;
}

// The builder's message for a refused include names only the including
// section; ours names the file that stays unread.
bool CASEngine::IsIncludeAllowed(const std::string& path, const char* from) const
{
  if (!m_includesConfined || m_includeFolders.Contains(path.c_str()))
    return true;
  const std::string message = "'" + path + "': not included, the file lies outside the folders scripts may read";
  m_engine->WriteMessage(from != nullptr ? from : "", 0, 0, asMSGTYPE_ERROR, message.c_str());
  return false;
}

// A file that cannot be read is left to the builder, which reports it.
bool CASEngine::IsScriptFileAccepted(const char* path) const
{
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error)
    return true;
  if (size > kMaxScriptFileSize)
  {
    const std::string message = "Script file larger than " + std::to_string(kMaxScriptFileSize) + " bytes";
    m_engine->WriteMessage(path, 0, 0, asMSGTYPE_ERROR, message.c_str());
    return false;
  }
  std::vector<unsigned char> bytes;
  if (!System::ReadWholeFile(path, bytes, kMaxScriptFileSize))
    return true;
  return IsScriptTextAccepted(m_engine, reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, 1);
}

void CASEngine::RegisterAddOns()
{
  RegisterStdString(m_engine);
  RegisterScriptArray(m_engine, true);
  RegisterStdStringUtils(m_engine);
  RegisterScriptMath(m_engine);
  RegisterScriptDateTime(m_engine);
  if (m_permissions.files)
  {
    RegisterScriptFile(m_engine);
    RegisterScriptFileSystem(m_engine);
  }
  RegisterScriptHandle(m_engine);
  RegisterScriptAny(m_engine);
  RegisterScriptDictionary(m_engine);
  RegisterExceptionRoutines(m_engine);
  RegisterXmlNode(m_engine, m_permissions);
  RegisterUtf8(m_engine);
  RegisterStopWatch(m_engine);
  RegisterThread(m_engine);
  RegisterMutex(m_engine);
}

// Only the last registration's result counts, as the set-up's answer.
int CASEngine::RegisterGlobalFunctions()
{
  const CScriptRegistrar script(m_engine);
  const EScriptCallForm form = script.GetForm();
  script.Global("void print(const string &in)", GlobalMethodCall<&CASEngine::Print>(form), this);
  script.Global("double rand(double min=0,double max=1)", GlobalMethodCall<&CASEngine::Rand>(form), this);
  if (m_permissions.shellCommands)
  {
    script.Global("int system(const string &in)", GlobalMethodCall<&CASEngine::RunShellCommand>(form), this);
    script.Global("int system(const string &in,string& out)", GlobalMethodCall<&CASEngine::RunShellCommandWithOutput>(form),
                  this);
  }
  m_engine->RegisterObjectType("bytecode", 0, asOBJ_REF);
  script.Behaviour("bytecode", asBEHAVE_ADDREF, "void f()", MethodCall<&CBytecode::AddRef>(form));
  script.Behaviour("bytecode", asBEHAVE_RELEASE, "void f()", MethodCall<&CBytecode::Release>(form));
  script.Global("bool exec(const string &in)", GlobalMethodCall<&CASEngine::ExecString>(form), this);
  script.Global("bool exec(const bytecode &in)", GlobalMethodCall<&CASEngine::ExecBytecode>(form), this);
  script.Global("bytecode@ compile(const string &in)", GlobalMethodCall<&CASEngine::Compile>(form), this);
  script.Global("any@ eval(const string &in)", GlobalMethodCall<&CASEngine::EvalString>(form), this);
  script.Global("any@ eval(const bytecode &in)", GlobalMethodCall<&CASEngine::EvalBytecode>(form), this);
  return script.Global("bytecode@ compileEval(const string &in)", GlobalMethodCall<&CASEngine::CompileEval>(form),
                       this);
}

bool CASEngine::EnsureModule()
{
  if (m_module != nullptr)
    return true;
  if (m_builder == nullptr || m_engine == nullptr)
    return false;
  if (m_builder->StartNewModule(m_engine, nullptr) < 0)
    return false;
  m_module = m_builder->GetModule();
  return m_module != nullptr;
}

bool CASEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
  const CLogOverride logScope(*this, log);
  DeliverThreadMessages();
  if (path == nullptr || !EnsureModule() || !IsScriptFileAccepted(path))
    return false;
  return m_builder->AddSectionFromFile(path) >= 0;
}

bool CASEngine::AddScriptCode(const char* sectionName, const char* code, Core::IMessageLog* log, int lineOffset)
{
  const CLogOverride logScope(*this, log);
  DeliverThreadMessages();
  if (code == nullptr || !EnsureModule())
    return false;
  const std::size_t length = std::strlen(code);
  if (!IsScriptTextAccepted(m_engine, code, length, sectionName, lineOffset + 1))
    return false;
  return m_builder->AddSectionFromMemory(sectionName, code, static_cast<unsigned>(length), lineOffset) >= 0;
}

bool CASEngine::Build(Core::IMessageLog* log)
{
  const CLogOverride logScope(*this, log);
  if (!EnsureModule())
    return false;
  // Global variables are initialised by the build, in a context the
  // library requests: a watched one, under the time limit.
  const COwnerRun run(*this);
  return m_builder->BuildModule() >= 0;
}

IASScript* CASEngine::CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName, int line)
{
  const CLogOverride logScope(*this, log);
  DeliverThreadMessages();
  if (m_engine == nullptr || m_context == nullptr || code == nullptr || !EnsureModule())
    return nullptr;
  return NewScript(CompileLocalFunction(m_engine, code, 0, m_module, sectionName, line));
}

IASScript* CASEngine::CompileExpression(const char* code, int returnTypeId, Core::IMessageLog* log)
{
  const CLogOverride logScope(*this, log);
  DeliverThreadMessages();
  if (m_engine == nullptr || m_context == nullptr || code == nullptr || !EnsureModule())
    return nullptr;
  return NewScript(CompileLocalFunction(m_engine, code, returnTypeId, m_module, nullptr, 0));
}

bool CASEngine::EvaluateString(const char* code, char** result, Core::IMessageLog* log, const char* sectionName,
                               int line)
{
  if (result != nullptr)
    *result = nullptr;
  const CLogOverride logScope(*this, log);
  if (code == nullptr || m_engine == nullptr || !EnsureModule())
    return false;
  const COwnerRun run(*this);
  std::string value;
  // The code's first line follows the function's header line.
  if (ExecuteString(m_engine, code, &value, m_stringTypeId, m_module, m_context, sectionName, line - 1) != 0)
    return false;
  if (result != nullptr)
  {
    *result = new char[value.size() + 1];
    std::memcpy(*result, value.c_str(), value.size() + 1);
  }
  return true;
}

bool CASEngine::CallFunction(asIScriptFunction& function)
{
  if (m_engine == nullptr || m_context == nullptr || IsScriptThread() || function.GetEngine() != m_engine)
    return false;
  // A callback of every tick that the time limit stops every time would
  // hold the owner's thread as a compiled script would (CountStop).
  const auto stops = m_functionStops.find(&function);
  if (stops != m_functionStops.end() && stops->second >= CASScript::kMaxStopsInARow)
    return false;
  bool finished = false;
  bool aborted = false;
  {
    const COwnerRun run(*this);
    const bool nested = asGetActiveContext() == m_context;
    if (nested && m_context->PushState() < 0)
      return false;
    finished = m_context->Prepare(&function) >= 0 && m_context->Execute() == asEXECUTION_FINISHED;
    aborted = m_context->GetState() == asEXECUTION_ABORTED;
    if (nested)
      m_context->PopState();
  }
  // Nested runs count too: a value-change callback that loops, run by the
  // script that changed the value, would otherwise cost the whole limit at
  // every change while its caller ends normally.
  CountFunctionStop(aborted, function);
  return finished;
}

void CASEngine::CountFunctionStop(bool stopped, asIScriptFunction& function)
{
  if (!stopped)
  {
    m_functionStops.erase(&function);
    return;
  }
  if (++m_functionStops[&function] < CASScript::kMaxStopsInARow)
    return;
  const char* declaration = function.GetDeclaration(true, true);
  ReportAfterRun(Core::IMessageLog::kError,
                 std::string("Error: Script disabled: the time limit stopped the callback '") +
                     (declaration != nullptr ? declaration : "") + "' " + std::to_string(CASScript::kMaxStopsInARow) +
                     " times in a row");
}

void CASEngine::ReportAfterRun(int type, const std::string& text)
{
  if (m_runControl.IsRunning())
    m_afterRuns.push_back({type, text, false});
  else
    Report(type, text, false);
}

void CASEngine::ReportAfterRuns()
{
  std::vector<CThreadMessage> messages;
  messages.swap(m_afterRuns);
  for (const CThreadMessage& message : messages)
    Report(message.type, message.text, message.printed);
}

void CASEngine::DiscardModule()
{
  if (m_engine == nullptr || m_module == nullptr)
    return;
  m_runControl.StopScriptThreads();
  m_runControl.ResumeScriptThreads();
  DetachScripts();
  // The context keeps the function it ran last until it is prepared again.
  if (m_context != nullptr && m_context->GetState() != asEXECUTION_ACTIVE)
    m_context->Unprepare();
  m_engine->DiscardModule(m_module->GetName());
  m_module = nullptr;
  m_functionStops.clear();
}

void CASEngine::DetachScripts()
{
  std::unordered_map<const CASScript*, asIScriptFunction*> detached;
  {
    Core::CScopedLock held(m_scripts->lock);
    detached.swap(m_scripts->functions);
  }
  for (const auto& [script, function] : detached)
    function->Release();
}

IASScript* CASEngine::NewScript(asIScriptFunction* function)
{
  if (function == nullptr)
    return nullptr;
  auto* script = new CASScript(m_scripts);
  Core::CScopedLock held(m_scripts->lock);
  m_scripts->functions.emplace(script, function);
  return script;
}

bool CASEngine::RequireAddOn(const char* name)
{
  if (name == nullptr || m_engine == nullptr)
    return false;
  // Each flag is set first: an API is registered once per set-up, whatever
  // its registration reports.
  const auto once = [](bool& registered, auto registration) {
    if (!registered)
    {
      registered = true;
      registration();
    }
    return true;
  };
  if (std::strcmp(name, "Kv::GUI") == 0)
    return once(m_guiRegistered, [this] { RegisterInputScriptAPI(m_engine); });
  if (std::strcmp(name, "Kv::Graphics") == 0)
    return once(m_graphicsRegistered, [this] { RegisterGraphicsScriptAPI(m_engine, m_permissions); });
  if (std::strcmp(name, "OpenGL") == 0)
    return once(m_openGLRegistered, [this] { RegisterOpenGLAPI(m_engine); });
  return false;
}

void CASEngine::SetTimeLimit(double milliseconds)
{
  m_runControl.SetTimeLimit(milliseconds);
  if (m_context == nullptr)
    return;
  if (m_runControl.GetTimeLimit() > 0.0)
    m_runControl.Watch(m_context);
  else
    m_context->ClearLineCallback();
}

// Messages ---------------------------------------------------------------

void CASEngine::MessageCallback(const asSMessageInfo* message, CASEngine* engine)
{
  if (message == nullptr)
  {
    engine->Report(Core::IMessageLog::kInfo, "Unknown Error", false);
    return;
  }
  int type = Core::IMessageLog::kInfo;
  std::string text;
  switch (message->type)
  {
  case asMSGTYPE_ERROR:
    type = Core::IMessageLog::kError;
    text = "Error: ";
    break;
  case asMSGTYPE_WARNING:
    type = Core::IMessageLog::kWarning;
    text = "Warning: ";
    break;
  default:
    break;
  }
  text += message->message != nullptr ? message->message : "";
  engine->Report(type, Located(text, message->section, message->row, message->col), false);
}

void CASEngine::ExceptionCallback(asIScriptContext* context, CASEngine* engine)
{
  // A script that catches the exception handles it: an error in the log for
  // it, at every frame of a canvas that tries something, would say that the
  // skin is broken when it is not.
  if (context->WillExceptionBeCaught())
    return;
  const char* section = nullptr;
  int column = 0;
  const int line = context->GetExceptionLineNumber(&column, &section);
  const char* exception = context->GetExceptionString();
  // Cut before the location is added, which must stay readable.
  const std::string text = "Exception: " + BoundedScriptText(exception != nullptr ? exception : "");
  engine->Report(Core::IMessageLog::kError, Located(text, section, line, column), false);
}

void CASEngine::Report(int type, const std::string& text, bool printed)
{
  if (IsScriptThread())
  {
    System::IThreadInvoker* invoker = m_messagesInvoker.load();
    bool post = false;
    {
      Core::CScopedLock held(m_threadMessagesLock);
      if (m_threadMessages.size() < kMaxThreadMessages)
        m_threadMessages.push_back({type, text, printed});
      else
        ++m_droppedThreadMessages;
      post = invoker != nullptr && !m_deliveryPosted;
      m_deliveryPosted = m_deliveryPosted || post;
    }
    const auto deliver = &CASEngine::DeliverThreadMessages;
    if (post && !invoker->InvokeAsync(new Core::TTokenCommand<CASEngine>(m_deliveryTarget, deliver), true))
    {
      Core::CScopedLock held(m_threadMessagesLock);
      m_deliveryPosted = false;
    }
    return;
  }
  DeliverThreadMessages();
  Deliver(type, text, printed);
}

void CASEngine::Deliver(int type, const std::string& text, bool printed)
{
  if (m_log != nullptr)
    m_log->AddMessage(type, text.c_str(), 0);
  else if (printed)
    System::WriteToStandardOutput(text.data(), text.size());
  else if (m_errorLog != nullptr)
    LogOnce(*m_errorLog, type, text);
}

// A canvas whose script fails at every frame, or a timer's callback that
// fails at every tick, would add the same errors to the error log many times
// a second, for as long as the skin is open, and the session log file would
// grow without end. An error the same as one of the last kRecentErrors
// different ones is counted instead, and said again with its count at every
// power of ten. (A message log of an operation or of the owner gets every
// message: its runs are the owner's to bound.)
void CASEngine::LogOnce(Core::IMessageLog& log, int type, const std::string& text)
{
  if (type != Core::IMessageLog::kError)
  {
    log.AddMessage(type, text.c_str(), 0);
    return;
  }
  ++m_errorSerial;
  const auto found = std::find_if(m_recentErrors.begin(), m_recentErrors.end(),
                                  [&text](const CRecentError& error) { return error.text == text; });
  if (found != m_recentErrors.end())
  {
    found->lastSeen = m_errorSerial;
    if (++found->repeats >= 10 && IsPowerOfTen(found->repeats))
      log.AddMessage(type, (text + " (repeated " + std::to_string(found->repeats) + " times)").c_str(), 0);
    return;
  }
  if (m_recentErrors.size() >= kRecentErrors)
    m_recentErrors.erase(std::min_element(
        m_recentErrors.begin(), m_recentErrors.end(),
        [](const CRecentError& a, const CRecentError& b) { return a.lastSeen < b.lastSeen; }));
  m_recentErrors.push_back({text, 0, m_errorSerial});
  log.AddMessage(type, text.c_str(), 0);
}

void CASEngine::DeliverThreadMessages()
{
  if (IsScriptThread())
    return;
  std::vector<CThreadMessage> messages;
  std::size_t dropped = 0;
  {
    Core::CScopedLock held(m_threadMessagesLock);
    messages.swap(m_threadMessages);
    std::swap(dropped, m_droppedThreadMessages);
    m_deliveryPosted = false;
  }
  for (const CThreadMessage& message : messages)
    Deliver(message.type, message.text, message.printed);
  if (dropped > 0)
    Deliver(Core::IMessageLog::kWarning,
            "Warning: " + std::to_string(dropped) + " messages of script threads were dropped", false);
}

bool CASEngine::RefuseOnScriptThread() const
{
  if (!IsScriptThread())
    return false;
  if (asIScriptContext* context = asGetActiveContext())
    context->SetException(kNoCompilingOnScriptThreads);
  return true;
}

// Local functions --------------------------------------------------------

asIScriptFunction* CASEngine::CompileLocalFunction(asIScriptEngine* engine, const char* code, int returnTypeId,
                                                   asIScriptModule* module, const char* sectionName, int line)
{
  if (engine == nullptr || code == nullptr)
    return nullptr;
  const char* section = sectionName != nullptr && sectionName[0] != '\0' ? sectionName : kLocalScriptName;
  // The code's first line follows the header's line.
  if (!IsScriptTextAccepted(engine, code, std::strlen(code), section, line + 1))
    return nullptr;
  std::string text = returnTypeId != 0 ? engine->GetTypeDeclaration(returnTypeId, true) : "void";
  text += " _LocalScript_() {\n";
  text += code;
  text += "\n;}";

  asITypeInfo* returnType = nullptr;
  if ((returnTypeId & asTYPEID_MASK_OBJECT) != 0)
  {
    returnType = engine->GetTypeInfoById(returnTypeId);
    if (returnType != nullptr)
      returnType->AddRef();
  }
  if (module == nullptr)
    module = engine->GetModule(kLocalScriptName, asGM_ALWAYS_CREATE);
  asIScriptFunction* function = nullptr;
  const int result = module != nullptr ? module->CompileFunction(section, text.c_str(), line - 1, 0, &function) : -1;
  if (returnType != nullptr)
    returnType->Release();
  if (result < 0)
  {
    if (function != nullptr)
      function->Release();
    return nullptr;
  }
  return function;
}

int CASEngine::ExecuteString(asIScriptEngine* engine, const char* code, void* result, int resultTypeId,
                             asIScriptModule* module, asIScriptContext* context, const char* sectionName, int line)
{
  asIScriptFunction* function = CompileLocalFunction(engine, code, resultTypeId, module, sectionName, line);
  if (function == nullptr)
    return -1;
  asIScriptContext* active = asGetActiveContext();
  asIScriptContext* run = context != nullptr ? context : engine->RequestContext();
  if (run == nullptr)
  {
    function->Release();
    return -1;
  }
  const bool pushed = run == active;
  if (pushed && run->PushState() < 0)
  {
    function->Release();
    return -1;
  }
  int outcome = run->Prepare(function);
  if (outcome >= 0)
  {
    outcome = run->Execute();
    if (outcome == asEXECUTION_FINISHED && result != nullptr && resultTypeId != 0 &&
        !CopyReturnValue(engine, run, result, resultTypeId))
      outcome = -1;
  }
  if (pushed)
    run->PopState();
  function->Release();
  if (context == nullptr)
    engine->ReturnContext(run);
  return outcome;
}

bool CASEngine::HoldsReturn(asIScriptEngine* engine, const std::string& text)
{
  return engine != nullptr && HoldsReturnStatement(engine, text);
}

std::string CASEngine::ExpressionText(asIScriptEngine* engine, const std::string& text)
{
  if (engine != nullptr && HoldsReturnStatement(engine, text))
    return text;
  std::string wrapped = "return any(" + text;
  if (wrapped.back() == ';')
    wrapped.pop_back();
  wrapped += ");";
  return wrapped;
}

// Script functions -------------------------------------------------------

void CASEngine::Print(const std::string& text)
{
  Report(Core::IMessageLog::kInfo, BoundedScriptText(text), true);
}

double CASEngine::Rand(double min, double max)
{
  // The engine's generator belongs to the owner's thread.
  Core::RandomGenerator& generator = IsScriptThread() ? Core::GetThreadRandomGenerator() : m_random;
  return min + (max - min) * Core::NextRandom(generator) / 4294967295.0;
}

int CASEngine::RunShellCommand(const std::string& command)
{
  if (RefuseShellInAHost())
    return -1;
  return System::RunCommand(command.empty() ? nullptr : command.c_str());
}

int CASEngine::RunShellCommandWithOutput(const std::string& command, std::string& output)
{
  if (RefuseShellInAHost())
    return -1;
  return System::RunCommand(command.empty() ? nullptr : command.c_str(), output);
}

bool CASEngine::ExecString(const std::string& code)
{
  if (RefuseOnScriptThread())
    return false;
  const COwnerRun run(*this);
  if (!EnsureModule())
    return false;
  return ExecuteString(m_engine, code.c_str(), nullptr, 0, m_module, m_context) == 0;
}

bool CASEngine::ExecBytecode(const CBytecode& bytecode)
{
  return bytecode.Get().Execute(nullptr);
}

CASEngine::CBytecode* CASEngine::Compile(const std::string& code)
{
  if (RefuseOnScriptThread())
    return nullptr;
  IASScript* script = CompileScript(code.c_str(), nullptr, nullptr, 0);
  return script != nullptr ? new CBytecode(script) : nullptr;
}

CScriptAny* CASEngine::EvalString(const std::string& code)
{
  if (RefuseOnScriptThread())
    return nullptr;
  const COwnerRun run(*this);
  if (!EnsureModule())
    return nullptr;
  CScriptAny* result = nullptr;
  if (ExecuteString(m_engine, ExpressionText(m_engine, code).c_str(), &result, m_anyTypeId, m_module, m_context) != 0)
    return nullptr;
  return result;
}

CScriptAny* CASEngine::EvalBytecode(const CBytecode& bytecode)
{
  CScriptAny* result = nullptr;
  if (!bytecode.Get().Execute(&result, m_anyTypeId, nullptr))
    return nullptr;
  return result;
}

CASEngine::CBytecode* CASEngine::CompileEval(const std::string& code)
{
  if (RefuseOnScriptThread())
    return nullptr;
  IASScript* script = CompileExpression(ExpressionText(m_engine, code).c_str(), m_anyTypeId, nullptr);
  return script != nullptr ? new CBytecode(script) : nullptr;
}

// Compiled scripts -------------------------------------------------------

CASEngine::CASScript::~CASScript()
{
  asIScriptFunction* function = nullptr;
  {
    Core::CScopedLock held(m_registry->lock);
    const auto found = m_registry->functions.find(this);
    if (found != m_registry->functions.end())
    {
      function = found->second;
      m_registry->functions.erase(found);
    }
  }
  if (function != nullptr)
    function->Release();
}

bool CASEngine::CASScript::Execute(Core::IMessageLog* log)
{
  return Run(nullptr, 0, false, log);
}

bool CASEngine::CASScript::Execute(void* result, int returnTypeId, Core::IMessageLog* log)
{
  return Run(result, returnTypeId, true, log);
}

bool CASEngine::CASScript::Run(void* result, int returnTypeId, bool checkReturnType, Core::IMessageLog* log)
{
  if (m_stopsInARow.load(std::memory_order_relaxed) >= kMaxStopsInARow)
    return false;
  CASEngine* owner = nullptr;
  asIScriptFunction* function = nullptr;
  if (!m_registry->Take(this, owner, function))
    return false;
  bool finished = false;
  bool aborted = false;
  const bool ownerSide = !owner->IsScriptThread();
  {
    const CLogOverride logScope(*owner, log);
    const COwnerRun run(*owner);
    asIScriptContext* active = asGetActiveContext();
    // A script thread runs the script nested in its own context: the
    // engine's context belongs to the owner's thread.
    asIScriptContext* context = owner->IsScriptThread() ? active : owner->m_context;
    const bool pushed = context != nullptr && context == active;
    if (context != nullptr && (!pushed || context->PushState() >= 0))
    {
      finished = context->Prepare(function) >= 0 && context->Execute() == asEXECUTION_FINISHED;
      aborted = context->GetState() == asEXECUTION_ABORTED;
      if (finished && checkReturnType)
      {
        finished = function->GetReturnTypeId() == returnTypeId;
        if (finished && result != nullptr && returnTypeId != 0 && owner->m_engine != nullptr)
          finished = CopyReturnValue(owner->m_engine, context, result, returnTypeId);
      }
      if (pushed)
        context->PopState();
    }
  }
  // Nested runs count as outermost ones do (CallFunction); script threads
  // are not bound by the limit.
  if (ownerSide)
    CountStop(aborted, *owner, *function, log);
  function->Release();
  return finished;
}

// A script of a timer or a canvas that runs into the time limit at every
// tick would hold the skin's thread for the whole limit each time, and the
// program (or the host) would no longer answer a click or its close box.
// After kMaxStopsInARow stops in a row the script no longer runs, and the
// log says so once; a run that ends clears the count.
void CASEngine::CASScript::CountStop(bool stopped, CASEngine& owner, asIScriptFunction& function,
                                     Core::IMessageLog* log)
{
  if (!stopped)
  {
    m_stopsInARow.store(0, std::memory_order_relaxed);
    return;
  }
  if (m_stopsInARow.fetch_add(1, std::memory_order_relaxed) + 1 < kMaxStopsInARow)
    return;
  // The stop's own message says where it ran; this one names the section.
  std::string text = "Error: Script disabled: the time limit stopped it " + std::to_string(kMaxStopsInARow) +
                     " times in a row";
  if (const char* section = function.GetScriptSectionName(); section != nullptr && section[0] != '\0')
    text += std::string(" in ") + section;
  const CLogOverride logScope(owner, log);
  owner.ReportAfterRun(Core::IMessageLog::kError, text);
}

} // namespace Korva::AngelScriptEngine
