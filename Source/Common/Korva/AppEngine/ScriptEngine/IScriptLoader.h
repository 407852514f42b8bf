#pragma once

namespace Korva::Core {
class ICommand;
class IMessageLog;
} // namespace Korva::Core

namespace Korva::System {
class CFolderConfinement;
} // namespace Korva::System

namespace Korva::AppEngine {
// What a skin's element handlers hand their scripts to. Scripts added are
// compiled together by Build, which the model's build runs at its end.
class IScriptLoader
{
public:
  virtual bool AddScriptFile(const char* path, Core::IMessageLog* log) = 0;
  virtual bool AddScriptCode(const char* name, const char* code, Core::IMessageLog* log, int lineOffset) = 0;
  // A new command running text (owned by the caller), or null when it does
  // not compile; the compile errors go to the engine's log. An engine may
  // compile the text only at its next Build (the skin's scripts declare what
  // the text names): the command then runs nothing until then.
  virtual Core::ICommand* CompileCommand(const char* text, const char* commandName, const char* fileName, int line) = 0;
  virtual bool Build(Core::IMessageLog* log) = 0;
  // The folders the scripts' "#include" may read from (the skin's), set
  // before scripts are added. An engine without includes ignores it.
  virtual void ConfineIncludes(const System::CFolderConfinement& folders) { (void)folders; }
  virtual ~IScriptLoader() = default;
};
} // namespace Korva::AppEngine
