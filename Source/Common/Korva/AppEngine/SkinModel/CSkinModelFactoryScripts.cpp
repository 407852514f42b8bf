// SCRIPT and SCRIPT_OBJECT_CLASS: script code for the model's engine, from a
// file, a preprocessed file or the element itself, and the script classes of
// model objects.
#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Files/PathUtilities.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using CStart = Core::TArgReturnCommand<CSkinModelFactory, bool, const Attributes&>;

void LogError(Core::IMessageLog* log, const std::string& text)
{
  if (log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

struct CFileCloser
{
  void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

bool CSkinModelFactory::LoadFileText(const char* path, std::unique_ptr<char[]>& text, Core::IMessageLog* log)
{
  text.reset();
  const std::string name = path != nullptr ? path : "";
  const std::unique_ptr<std::FILE, CFileCloser> file(std::fopen(name.c_str(), "rb"));
  if (file == nullptr)
  {
    LogError(log, "Failed to open file '" + name + "'");
    return false;
  }
  // Only a regular file has a length to read: a folder opens on Linux and
  // answers a length that no buffer can hold.
  struct stat status = {};
  if (::fstat(::fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))
  {
    LogError(log, "Failed to load file '" + name + "'");
    return false;
  }
  const auto length = static_cast<size_t>(status.st_size);
  // An empty file is an empty text, never a missing one.
  text.reset(new (std::nothrow) char[length + 1]);
  if (text == nullptr)
  {
    LogError(log, "Failed to load file '" + name + "'");
    return false;
  }
  const size_t read = std::fread(text.get(), 1, length, file.get());
  text[read] = '\0';
  if (read != length)
  {
    // A short read would hand on a truncated script as if it were whole.
    text.reset();
    LogError(log, "Failed to load file '" + name + "'");
    return false;
  }
  return true;
}

std::string CSkinModelFactory::NextScriptSectionName(const std::string& path)
{
  return path + "#" + std::to_string(++m_scriptSections[path]);
}

bool CSkinModelFactory::ReadScriptElement(const Attributes& attributes)
{
  const char* source = attributes.GetValue("src");
  const char* script = attributes.GetValue("script");
  if (source == nullptr && script == nullptr)
  {
    Error("SCRIPT: missing mandatory src attribute.");
    return false;
  }
  IAppScriptEngine* engine = GetScriptEngine();
  if (engine == nullptr)
  {
    if (m_log != nullptr)
      m_log->AddMessage(Core::IMessageLog::kWarning, "SCRIPT: current engine does not supports scripts.", 0);
    return false;
  }
  if (m_target != nullptr)
  {
    Error("cannot use SCRIPT tag inside of a collection - tag is ignored.");
    return false;
  }
  if (!m_prePassDone)
    AddIdList(attributes.GetValue("requires"), GetExportList());
  // A script includes only files of the skin's folders, as the skin does.
  engine->ConfineIncludes(m_parser->GetConfinement());
  if (script != nullptr && *script != '\0')
  {
    const std::string name = NextScriptSectionName(m_parser->GetCurrentFilePath());
    return engine->AddScriptCode(name.c_str(), script, m_log, m_parser->GetCurrentLine() - 1);
  }
  if (source == nullptr || *source == '\0')
    return true;
  Core::CCharString path(source);
  System::MakeAbsolutePath(path, m_parser->GetBaseFolder());
  // Refused, the script is left out and the load goes on.
  if (!m_parser->AcceptNamedFile(path.GetString()))
    return true;
  if (!ReadBoolAttribute(attributes, "preprocess"))
    return engine->AddScriptFile(path.GetString(), m_log);
  std::unique_ptr<char[]> text;
  if (!LoadFileText(path.GetString(), text, m_log))
    return true;
  // The file's own "_FILE_" and "_DIR_" while its text is expanded.
  const std::string current = m_parser->GetCurrentFilePath();
  m_parser->SetFileVariables(path.GetString());
  const std::unique_ptr<char[]> expanded(m_parser->ExpandText(text.get()));
  m_parser->SetFileVariables(current.c_str());
  const std::string name = NextScriptSectionName(path.GetString());
  return engine->AddScriptCode(name.c_str(), expanded != nullptr ? expanded.get() : "", m_log, 0);
}

bool CSkinModelFactory::ReadScriptObjectClass(const Attributes& attributes)
{
  IAppScriptEngine* engine = GetScriptEngine();
  if (engine == nullptr)
  {
    Error("SCRIPT_OBJECT_CLASS: no script engine, the class of an object cannot be set.");
    return false;
  }
  return engine->SetObjectClass(attributes.GetValue("object_id"), attributes.GetValue("class_name"));
}

void CSkinModelFactory::RegisterScriptHandlers()
{
  m_parser->AddStartElementHandler("SCRIPT", new CStart(this, &CSkinModelFactory::ReadScriptElement));
  m_parser->AddStartElementHandler("SCRIPT_OBJECT_CLASS", new CStart(this, &CSkinModelFactory::ReadScriptObjectClass));
  RegisterWorkerModelHandlers();
}
} // namespace Korva::AppEngine
