#pragma once

#include <string>
#include <vector>

namespace Korva::CoreUtilities {
class CMemMessageLog;
} // namespace Korva::CoreUtilities

namespace Korva::Platform::NativeGUI {
class INativeWindow;
} // namespace Korva::Platform::NativeGUI

namespace Korva::AppEngine {
// The summary of a skin load's messages for the user. skinPath names the
// skin in the headers (its last element; "the skin" or "the TESSL file" for
// none). A load without errors (and without warnings, when they are shown)
// adds the info "Skin loading successful" to the log. The log is not
// cleared.

// One modal alert listing at most 100 messages: "TESSL Loading Error" when
// there are errors, "TESSL Warning" for shown warnings, "TESSL Info" when
// infos are shown. The owner window is not used.
void ShowSkinLoadReport(CoreUtilities::CMemMessageLog& log, Platform::NativeGUI::INativeWindow* owner,
                        bool showWarnings, bool showInfo, const char* skinPath);

// The same messages, all of them, one line each, into the file at
// reportPath. A successful load that writes nothing removes the report an
// earlier failed load left, so the file never tells of a failure that is
// gone. The file may lie only inside the skin's folder or one of
// allowedFolders (a skin names its own report file): elsewhere nothing is
// written, the log gets an error, and the result is false.
bool WriteSkinLoadReport(CoreUtilities::CMemMessageLog& log, const char* reportPath, bool showWarnings, bool showInfo,
                         const char* skinPath, const std::vector<std::string>& allowedFolders = {});
} // namespace Korva::AppEngine
