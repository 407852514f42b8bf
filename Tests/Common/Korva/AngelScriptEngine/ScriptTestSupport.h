#pragma once

#include "Korva/AngelScriptEngine/CASEngine.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// What the script engine's tests share: an engine set up with a message
// log, in either calling form, and running code in it.
namespace Korva::AngelScriptEngine::Testing {

// Both forms, for the tests that run the same scripts natively and through
// the generic wrappers.
inline const EScriptCallForm kBothCallForms[] = {EScriptCallForm::kNative, EScriptCallForm::kGeneric};

inline std::string CallFormName(const ::testing::TestParamInfo<EScriptCallForm>& info)
{
  return info.param == EScriptCallForm::kGeneric ? "Generic" : "Native";
}

// The text as the inside of a script string literal.
inline std::string EscapedForScript(const std::string& text)
{
  std::string escaped;
  for (const char c : text)
  {
    if (c == '"' || c == '\\')
      escaped += '\\';
    if (static_cast<unsigned char>(c) < 0x20)
    {
      const char* digits = "0123456789ABCDEF";
      escaped += "\\x";
      escaped += digits[(c >> 4) & 0xF];
      escaped += digits[c & 0xF];
      continue;
    }
    escaped += c;
  }
  return escaped;
}

class CScriptFixture
{
public:
  explicit CScriptFixture(EScriptCallForm form = EScriptCallForm::kNative, const CScriptPermissions& permissions = {})
  {
    engine.SetCallForm(form);
    engine.SetPermissions(permissions);
    engine.SetMessageLog(&log);
    EXPECT_TRUE(engine.Setup(nullptr, true, false)) << Messages();
  }

  // The string code returns (code holds its own return statement), or
  // "<failed>" with the log's messages.
  std::string Evaluate(const std::string& code)
  {
    char* result = nullptr;
    if (!engine.EvaluateString(code.c_str(), &result, nullptr))
      return "<failed> " + Messages();
    const std::unique_ptr<char[]> owner(result);
    return result;
  }

  // Compiles and runs code as the body of a function; true when it ran to
  // its end.
  bool Run(const std::string& code, const char* section = "test", int line = 0)
  {
    const std::unique_ptr<IASScript> script(engine.CompileScript(code.c_str(), nullptr, section, line));
    return script != nullptr && script->Execute(nullptr);
  }

  // Adds code as a section of the module and builds it.
  bool Declare(const std::string& code, const char* section = "declarations")
  {
    return engine.AddScriptCode(section, code.c_str(), nullptr, 0) && engine.Build(nullptr);
  }

  // The messages so far, one a line, each prefixed with its type.
  std::string Messages() const
  {
    std::string text;
    for (int index = 0; index < log.GetMessageCount(); ++index)
      text += std::to_string(log.GetMessageType(index)) + " " + log.GetMessageText(index) + "\n";
    return text;
  }

  CoreUtilities::CMemMessageLog log;
  CASEngine engine;
};

} // namespace Korva::AngelScriptEngine::Testing
