/*
 * Supplies the variables that skin documents can use without defining them. One group describes
 * the machine and is a shared table filled on first use; the other holds numeric limits and a
 * version, and is written into whatever table the caller passes.
 */
#include "Korva/AppEngine/SkinParser/SkinSystemVariables.h"

#include "Korva/CoreUtilities/ThreadCLocale.h"
#include "Korva/System/Files/StandardFolders.h"

#include <cfloat>
#include <cstdio>
#include <memory>

namespace Korva::AppEngine {
namespace {
// get hands over a new[] text through its reference parameter; owned frees it once the value is
// set. A folder that cannot be found gives an empty value, so the name is still defined.
void SetFolder(Containers::CNamedAttributes& variables, const char* name, void (*get)(char*&))
{
  char* path = nullptr;
  get(path);
  const std::unique_ptr<char[]> owned(path);
  variables.SetValue(name, path != nullptr ? path : "");
}
} // namespace

const Containers::CNamedAttributes& GetSkinSystemVariables()
{
  static const Containers::CNamedAttributes variables = [] {
    Containers::CNamedAttributes table;
    // Skins choose fonts and sizes by this word; they were written for it.
    table.SetValue("_SYSTEM_TYPE_", "Mac");
    SetFolder(table, "_PROGRAM_FILES_PATH_", System::GetProgramFilesFolder);
    SetFolder(table, "_PROGRAM_FILES_PATH_X86_", System::GetProgramFilesX86Folder);
    SetFolder(table, "_PROGRAM_FILES_PATH_X64_", System::GetProgramFilesX64Folder);
    SetFolder(table, "_USER_DOCUMENTS_PATH_", System::GetUserDocumentsFolder);
    table.SetValue("_PROCESSOR_ARCHITECTURE_", "x64");
    table.SetValue("_CPU_ARCH_", "x64");
    return table;
  }();
  return variables;
}

void SetPredefinedSkinVariables(Containers::INamedAttributes& variables)
{
  // 309 integer digits, the point and six zeros, whatever the user's
  // decimal separator.
  const CoreUtilities::CScopedCLocale cLocale;
  // DBL_MAX_10_EXP is 308, which makes 324 bytes; the text needs 309 + 1 + 6 = 316 and its
  // terminator.
  char largest[DBL_MAX_10_EXP + 16];
  std::snprintf(largest, sizeof largest, "%f", DBL_MAX);
  variables.SetValue("_PARAM_MAX_", largest);
  char largestInteger[32];
  // Writes 9007199254740992; above it a double can no longer tell every integer from its
  // neighbour.
  std::snprintf(largestInteger, sizeof largestInteger, "%llu", 1ULL << 53);
  variables.SetValue("_PARAM_MAX_INT_", largestInteger);
  variables.SetValue("_TESSL_VERSION_", "2.7.4");
}
} // namespace Korva::AppEngine
