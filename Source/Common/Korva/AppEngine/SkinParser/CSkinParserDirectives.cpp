// The pre-processor directives of the skin parser and the numeric readers
// they share with the element handlers.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"

#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/Text/CCharStringTokenizer.h"
#include "Korva/Core/Text/DoubleToText.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Text/IntToString.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/Math/Formula/CConstantFormulaBuilder.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Korva::AppEngine {
namespace {
using CDirectiveStart = Core::TArgReturnCommand<CSkinParser, bool, const Containers::IConstNamedAttributes&>;
using CDirectiveEnd = Core::TReturnCommand<CSkinParser, bool>;

// Whether value truncated toward zero is an int (NaN and infinities are
// not), checked before any conversion.
bool IsInIntRange(double value)
{
  // The finiteness test comes first because converting NaN or an out-of-int value to int is
  // undefined. Truncating before comparing lets 2147483647.9 pass, since it converts to
  // 2147483647, while 2147483648.0 fails.
  return std::isfinite(value) && std::trunc(value) >= static_cast<double>(INT_MIN) &&
         std::trunc(value) <= static_cast<double>(INT_MAX);
}

// The whole text as a decimal integer of any size: false when something is
// left over or nothing was read.
bool ParseWholeInteger(const char* text, long long& value)
{
  char* end = nullptr;
  // strtoll sets errno only on failure and never clears it, so a stale ERANGE from an earlier call
  // would be taken for an overflow of this text.
  errno = 0;
  value = std::strtoll(text, &end, 10);
  // No digits leaves end at text, and "12+3" leaves end at '+'. Both return false, which lets
  // ReadIntOrFormula go on to try the text as a formula.
  if (end == text || *end != '\0')
    return false;
  // An overflowing number still counts as a whole integer. It is pinned to a long long limit, so
  // the caller's int range check rejects it instead of passing the digits to the formula parser.
  if (errno == ERANGE)
    value = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
  return true;
}

// An expression, or a script text with its own return statement, as the
// body of a function returning a string; the engine's tokenizer tells which.
std::string ScriptExpressionBody(AngelScriptEngine::CASEngine& engine, const char* script)
{
  std::string text(script);
  if (AngelScriptEngine::CASEngine::HoldsReturn(engine.GetEngine(), text))
    return text;
  // Trailing terminators go before one is added back, so "a + b; " becomes "return a + b;" and not
  // a return followed by stray semicolons.
  while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '\n'))
    text.pop_back();
  return "return " + text + ";";
}
} // namespace

void CSkinParser::RegisterDirectives()
{
  const auto start = [this](const char* name, bool (CSkinParser::*member)(const Containers::IConstNamedAttributes&)) {
    AddStartElementHandler(name, new CDirectiveStart(this, member));
  };
  const auto end = [this](const char* name, bool (CSkinParser::*member)()) {
    AddEndElementHandler(name, new CDirectiveEnd(this, member));
  };
  start("INCLUDE", &CSkinParser::OnInclude);
  // Directives that do all their work in the start handler still get an end handler, one that
  // merely reports success.
  end("INCLUDE", &CSkinParser::ReturnTrue);
  start("INCLUDE_ONCE", &CSkinParser::OnIncludeOnce);
  end("INCLUDE_ONCE", &CSkinParser::ReturnTrue);
  start("DEFINE", &CSkinParser::OnDefineStart);
  end("DEFINE", &CSkinParser::OnDefineEnd);
  start("UNDEFINE", &CSkinParser::OnUndefineStart);
  end("UNDEFINE", &CSkinParser::OnUndefineEnd);
  start("TEMPLATE", &CSkinParser::OnTemplateStart);
  end("TEMPLATE", &CSkinParser::OnTemplateEnd);
  start("TEMPLATE_UNLOAD", &CSkinParser::OnTemplateUnload);
  start("VARIABLE", &CSkinParser::OnVariable);
  end("VARIABLE", &CSkinParser::ReturnTrue);
  start("LOCAL_VARIABLE", &CSkinParser::OnLocalVariable);
  end("LOCAL_VARIABLE", &CSkinParser::ReturnTrue);
  start("REPEAT", &CSkinParser::OnRepeatStart);
  end("REPEAT", &CSkinParser::OnRepeatEnd);
}

bool CSkinParser::ReturnTrue()
{
  return true;
}

// Files ------------------------------------------------------------------

bool CSkinParser::ResolveDocumentPath(const Containers::IConstNamedAttributes& attributes, const char* name,
                                      std::string& path)
{
  // The resolved path is a heap array that this function must release, hence the unique_ptr. A
  // null result turns into an empty path, and AcceptNamedFile alone decides whether that is
  // acceptable.
  const std::unique_ptr<char[]> resolved(GetPathAttribute(attributes, name, m_scope.baseFolder.GetString()));
  path = resolved != nullptr ? resolved.get() : "";
  return AcceptNamedFile(path.c_str());
}

bool CSkinParser::OnInclude(const Containers::IConstNamedAttributes& attributes)
{
  // Inline content wins over "file": when the attribute is present, even if empty, no path is
  // resolved and "ignore_missing" has no effect.
  if (const char* content = attributes.GetValue("content"))
    return ParseBufferContent(content);
  std::string path;
  if (!ResolveDocumentPath(attributes, "file", path))
    return false;
  // Only a file that does not exist is forgiven here. One that exists but fails to parse still
  // returns the failure of ParseFileContent.
  if (Containers::AttributeEquals(attributes, "ignore_missing", "true") && !IsExistingFile(path.c_str()))
    return true;
  return ParseFileContent(path.c_str());
}

bool CSkinParser::OnIncludeOnce(const Containers::IConstNamedAttributes& attributes)
{
  std::string path;
  if (!ResolveDocumentPath(attributes, "file", path))
    return false;
  // The path is recorded before the file is checked or parsed, so a file that reaches itself again
  // through INCLUDE_ONCE is skipped instead of recursing. A missing file is remembered as well.
  // Plain INCLUDE neither consults nor fills this set.
  if (!m_includedOnce.insert(path).second)
    return true;
  if (Containers::AttributeEquals(attributes, "ignore_missing", "true") && !IsExistingFile(path.c_str()))
    return true;
  return ParseFileContent(path.c_str());
}

// Build-time scripts -----------------------------------------------------

bool CSkinParser::EnsureBuildTimeScriptEngine()
{
  // The engine is set up on first need and then shared by script includes and VARIABLE scripts.
  // After a failed setup the flag stays false, so the next call resets the engine and tries again.
  if (!m_buildTimeEngineReady)
  {
    m_buildTimeEngine.Reset();
    m_buildTimeEngineReady = m_buildTimeEngine.Setup(m_log, true, true);
  }
  return m_buildTimeEngineReady;
}

void CSkinParser::RunBuildTimeScriptInclude(const Containers::IConstNamedAttributes& attributes)
{
  std::string path;
  if (!ResolveDocumentPath(attributes, "build_time_script_include", path))
  {
    // There is no return value to carry the failure, so a rejected path is recorded in m_success.
    m_success = false;
    return;
  }
  if (path.empty() || !EnsureBuildTimeScriptEngine())
    return;
  // The engine reports its own problems; they do not fail the element.
  if (m_buildTimeEngine.AddScriptFile(path.c_str(), m_log))
    (void)m_buildTimeEngine.Build(m_log);
}

// Definitions and templates ----------------------------------------------

bool CSkinParser::OnDefineStart(const Containers::IConstNamedAttributes&)
{
  m_inDefine = true;
  return true;
}

bool CSkinParser::OnDefineEnd()
{
  m_inDefine = false;
  return true;
}

bool CSkinParser::OnUndefineStart(const Containers::IConstNamedAttributes&)
{
  m_inUndefine = true;
  return true;
}

bool CSkinParser::OnUndefineEnd()
{
  m_inUndefine = false;
  return true;
}

bool CSkinParser::OnTemplateStart(const Containers::IConstNamedAttributes& attributes)
{
  // The flag is raised before StartTemplate and stays up even if that call fails; OnTemplateEnd is
  // what lowers it.
  m_inTemplate = true;
  return m_scope.templates.StartTemplate(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
  (void)m_scope.templates.EndTemplate();
  m_inTemplate = false;
  return true;
}

// Removes a template by id. A missing id or an unknown template counts as success, so unloading
// twice is harmless.
bool CSkinParser::OnTemplateUnload(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("template_id");
  if (CoreUtilities::IsNullOrEmpty(id))
    return true;
  IParsedTemplate* found = m_scope.templates.GetTemplates().Find(id);
  if (found == nullptr)
    return true;
  // An instance on m_parameterScopes is still playing and refers to its template, so deleting that
  // template now would leave the instance with a dangling reference. The match is by address, and
  // the stack may hold null entries.
  for (const IParsedTemplateInstance* instance : m_parameterScopes)
    if (instance != nullptr && &instance->GetTemplate() == found)
    {
      Report(Core::IMessageLog::kWarning,
             LinePrefix() + id +
                 ": TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself.");
      return true;
    }
  // Detach takes the template out of the collection and hands over ownership, so it has to be
  // deleted here.
  delete m_scope.templates.GetTemplates().Detach(id);
  return true;
}

// Variables --------------------------------------------------------------

bool CSkinParser::OnVariable(const Containers::IConstNamedAttributes& attributes)
{
  return SetVariableFromAttributes(attributes);
}

bool CSkinParser::OnLocalVariable(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("id");
  // This must be read before the variable is set, because afterwards the id would normally be
  // found and every local would look as if it had existed.
  const bool existed = id != nullptr && m_scope.variables.GetValue(id) != nullptr;
  const bool result = SetVariableFromAttributes(attributes);
  // Only an id that was new gets an entry, so a local that overwrites an outer variable is not
  // registered for removal and the outer one keeps the new value. The entry is added even when
  // setting the value failed, so an id listed here need not exist in m_scope.variables.
  if (!CoreUtilities::IsNullOrEmpty(id) && !existed)
    m_localVariables.push_back({m_depth - 1, id});
  return result;
}

// The value comes from the first attribute present, in the order script, formula, value. A script
// or formula that fails returns false without trying the next one and leaves any earlier value of
// the variable in place.
bool CSkinParser::SetVariableFromAttributes(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("id");
  if (CoreUtilities::IsNullOrEmpty(id))
  {
    Report(Core::IMessageLog::kError, "mandatory id for VARIABLE attribute empty or missing");
    return false;
  }
  // Without override="true" the redefinition is reported but still goes ahead; the attribute only
  // silences the warning.
  if (m_scope.variables.GetValue(id) != nullptr && !Containers::IsAttributeTrue(attributes, "override"))
    Report(Core::IMessageLog::kWarning,
           std::string(id) + " variable already in use. New definition will overwrite previous one.");
  if (const char* script = attributes.GetValue("script"))
  {
    if (!EnsureBuildTimeScriptEngine())
      return false;
    char* result = nullptr;
    // Its messages and a stop by the time limit name the skin file and the
    // element's line, as the parser's own do.
    const bool evaluated = m_buildTimeEngine.EvaluateString(ScriptExpressionBody(m_buildTimeEngine, script).c_str(),
                                                            &result, m_log, GetCurrentFilePath(), GetCurrentLine());
    // Ownership is taken before the outcome is looked at, so the buffer is freed on failure too.
    const std::unique_ptr<char[]> owned(result);
    if (evaluated)
      m_scope.variables.SetValue(id, result != nullptr ? result : "");
    return evaluated;
  }
  if (const char* formula = attributes.GetValue("formula"))
  {
    // The constant belongs to m_formulaCache and must not be deleted here.
    const Math::IConstant* constant = GetCachedConstant(formula);
    if (constant == nullptr)
    {
      Report(Core::IMessageLog::kError, std::string(id) + ":'" + formula + "' is an invalid formula.");
      return false;
    }
    const double value = constant->GetValue();
    if (!std::isfinite(value))
    {
      Report(Core::IMessageLog::kError, std::string(id) + ":'" + formula + "' does not give a finite number.");
      return false;
    }
    Core::CCharString text;
    // Whole results in int range are written as integers, so 3.0 is stored through IntToString,
    // while 2.5 and 3000000000 go through DoubleToText. The range test must come first, since it
    // guards the cast.
    if (IsInIntRange(value) && value == std::trunc(value))
      Core::IntToString(static_cast<int>(value), text);
    else
      Core::DoubleToText(value, text);
    m_scope.variables.SetValue(id, text.GetString());
    return true;
  }
  const char* value = attributes.GetValue("value");
  // A missing value attribute still defines the variable, as an empty string.
  m_scope.variables.SetValue(id, value != nullptr ? value : "");
  return true;
}

// REPEAT -----------------------------------------------------------------

bool CSkinParser::OnRepeatStart(const Containers::IConstNamedAttributes& attributes)
{
  // Errors in the attributes are only noted in result. Recording starts regardless, so that the
  // body is captured and OnRepeatEnd finds a template to close.
  bool result = true;
  int count = 0;
  if (!ReadIntOrFormula(attributes, "count", count))
  {
    count = 0;
    result = false;
  }
  // The cap covers count only; the number of entries in an index_list is not limited here.
  if (count > kMaxRepeatCount)
  {
    Report(Core::IMessageLog::kError, LinePrefix() + std::to_string(count) + "': REPEAT count above the limit of " +
                                          std::to_string(kMaxRepeatCount) + ", repeated " +
                                          std::to_string(kMaxRepeatCount) + " times");
    count = kMaxRepeatCount;
    result = false;
  }
  int start = 0;
  if (!ReadIntOrFormula(attributes, "start", start))
  {
    start = 0;
    result = false;
  }
  const char* indexList = attributes.GetValue("index_list");
  if (indexList != nullptr && attributes.GetValue("count") != nullptr)
    Report(Core::IMessageLog::kWarning, "REPEAT: index_list attribute overrides count attribute");
  // The settings are parked in m_repeat because the body is not known yet; OnRepeatEnd picks them
  // up once it has been recorded.
  m_repeat.count = count;
  m_repeat.start = start;
  m_repeat.indexList = indexList != nullptr ? indexList : "";
  m_repeat.recording = true;
  Containers::CNamedAttributes id;
  // OnRepeatEnd detaches the body under this same id, so the two strings must stay equal.
  id.SetValue("id", "RepeatTemplate");
  (void)m_repeatRecorder.StartTemplate(id);
  const char* indexName = attributes.GetValue("index_name");
  m_repeat.indexName = indexName != nullptr ? indexName : "index";
  return result;
}

bool CSkinParser::OnRepeatEnd()
{
  (void)m_repeatRecorder.EndTemplate();
  m_repeat.recording = false;
  // The body is detached before the recorder is cleared, so it outlives Clear() and is owned here
  // while it plays.
  const std::unique_ptr<IParsedTemplate> body(m_repeatRecorder.GetTemplates().Detach("RepeatTemplate"));
  // Cleared before playing, so that REPEATs inside the body work.
  const CRepeatState state = m_repeat;
  // Playing the body may reach another REPEAT, which uses the same recorder and m_repeat. Both are
  // therefore emptied first, and the outer loop runs from its own copy in state.
  m_repeatRecorder.Clear();
  m_repeat = CRepeatState();
  if (body != nullptr)
    PlayRepeat(*body, state);
  return true;
}

// Works out all index values first, then plays the body once for each. With count 3, start 5 and
// the name "index", the passes see index 5, 6, 7 and index_seq_number 0, 1, 2. A zero or negative
// count without a list plays nothing.
bool CSkinParser::PlayRepeat(IParsedTemplate& body, const CRepeatState& state)
{
  const std::string sequenceName = state.indexName + "_seq_number";
  std::vector<std::string> indices;
  if (!state.indexList.empty())
  {
    // List entries are used as text and need not be numbers: "a;c" gives the index values a and c,
    // with sequence numbers 0 and 1.
    const Core::CCharString list(state.indexList.c_str());
    Core::CCharStringTokenizer fields(list, ';');
    for (fields.First(); !fields.IsDone(); fields.Next())
      indices.emplace_back(fields.GetCurrent().GetString());
  }
  else
    for (long long index = 0; index < state.count; ++index)
      indices.push_back(std::to_string(static_cast<long long>(state.start) + index));
  // m_aborted is tested before each pass, so an abort raised while the body plays stops the
  // remaining ones.
  for (std::size_t iteration = 0; iteration < indices.size() && !m_aborted; ++iteration)
  {
    // Each pass gets a depth level of its own. PopLocalVariables runs after the level is dropped,
    // so locals are cleaned up between passes and not just once after the loop.
    ++m_depth;
    Containers::CNamedAttributes parameters;
    parameters.SetValue(state.indexName.c_str(), indices[iteration].c_str());
    parameters.SetValue(sequenceName.c_str(), std::to_string(iteration).c_str());
    {
      const std::unique_ptr<IParsedTemplateInstance> instance(body.Instantiate(parameters, this));
      // The stack holds a plain pointer while the unique_ptr owns the instance, so the pop must
      // come before the block ends and destroys it. While it is listed, OnTemplateUnload can also
      // see that its template is in use.
      m_parameterScopes.push_back(instance.get());
      (void)instance->Play();
      m_parameterScopes.pop_back();
    }
    --m_depth;
    PopLocalVariables();
  }
  return true;
}

// Numbers ----------------------------------------------------------------

const Math::IConstant* CSkinParser::GetCachedConstant(const char* text)
{
  // A text that gives no constant keeps its null entry, so a bad formula is parsed once and later
  // lookups return null at once. The returned pointer stays owned by the cache.
  const auto [entry, added] = m_formulaCache.try_emplace(text);
  if (added)
    entry->second.reset(CreateConstantFromFormula(text));
  return entry->second.get();
}

// A missing or empty attribute reads as 0 and succeeds. On failure out is left untouched, which is
// why OnRepeatStart assigns its own fallback.
bool CSkinParser::ReadIntOrFormula(const Containers::IConstNamedAttributes& attributes, const char* name, int& out)
{
  const char* value = attributes.GetValue(name);
  const char* text = value != nullptr ? value : "";
  long long whole = 0;
  if (text[0] == '\0')
  {
    out = 0;
    return true;
  }
  if (ParseWholeInteger(text, whole))
  {
    if (whole >= INT_MIN && whole <= INT_MAX)
    {
      out = static_cast<int>(whole);
      return true;
    }
    Report(Core::IMessageLog::kError, LinePrefix() + text + "' is outside the integer range.");
    return false;
  }
  if (const Math::IConstant* constant = GetCachedConstant(text))
  {
    const double result = constant->GetValue();
    if (IsInIntRange(result))
    {
      // The cast drops the fraction toward zero, so a formula result of 3.5 gives 3 and -3.5 gives
      // -3.
      out = static_cast<int>(result);
      return true;
    }
    Report(Core::IMessageLog::kError, LinePrefix() + text + "' does not give a finite number in the integer range.");
    return false;
  }
  Report(Core::IMessageLog::kError, LinePrefix() + text + "' is an invalid formula.");
  return false;
}

bool CSkinParser::ReadDoubleOrFormula(const Containers::IConstNamedAttributes& attributes, const char* name,
                                      double& value)
{
  const char* text = attributes.GetValue(name);
  // Unlike ReadIntOrFormula, a missing or empty attribute leaves value as it was, so the caller
  // can preset a default.
  if (CoreUtilities::IsNullOrEmpty(text))
    return true;
  double parsed = 0;
  // The number counts only if it covers the whole text; "1.5*2" merely starts with one and goes on
  // to the formula parser.
  if (CoreUtilities::ParseDouble(text, parsed) == static_cast<int>(std::strlen(text)))
  {
    value = parsed;
    return true;
  }
  if (const Math::IConstant* constant = GetCachedConstant(text))
  {
    value = constant->GetValue();
    return true;
  }
  Report(Core::IMessageLog::kError, LinePrefix() + text + "' is an invalid formula.");
  return false;
}
} // namespace Korva::AppEngine
