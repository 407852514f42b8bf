// XML texts a script parses with XmlParse: a text that gives a tree is
// either refused by XmlWrite (a tree the writer cannot make XML of, such as
// a comment holding "--"), or written to a document that parses again into
// a tree written to the very same text; a text that gives no tree makes the
// script see a null handle, never a failure of the script.

#include "FuzzCheck.h"
#include "ScriptFuzzEngine.h"

#include <angelscript/scriptarray.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using Korva::Fuzzing::CScriptFuzzEngine;

constexpr const char* kRoundTrip = R"as(
  string input;
  string RoundTrip() {
    XmlNode@ tree = XmlParse(input);
    if (tree is null) return "null";
    string first;
    if (!XmlWrite(tree, first, true)) return "unwritable";
    XmlNode@ again = XmlParse(first);
    if (again is null) return "unreadable";
    string second;
    if (!XmlWrite(again, second, true)) return "rewrite failed";
    return first == second ? "same" : "differs";
  })as";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CScriptFuzzEngine& fuzz = CScriptFuzzEngine::Get();
  fuzz.StartInput();
  KORVA_FUZZ_CHECK(fuzz.engine.AddScriptCode("xml", kRoundTrip, nullptr, 0) && fuzz.engine.Build(nullptr));
  AngelScript::asIScriptModule* module = fuzz.engine.GetModule();
  auto* input = static_cast<std::string*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("input")));
  const char* text = reinterpret_cast<const char*>(data);
  input->assign(text, strnlen(text, size));
  const std::string verdict = fuzz.Evaluate("return RoundTrip();");
  KORVA_FUZZ_CHECK(verdict == "null" || verdict == "unwritable" || verdict == "same");
  return 0;
}
