#include "Korva/System/Processes/CModuleInfo.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <unistd.h>

namespace Korva::System {
namespace {
// An address inside the framework's own code.
void FrameworkAnchor() {}
} // namespace

CModuleInfo::CModuleInfo() : CModuleInfo(reinterpret_cast<const void*>(&FrameworkAnchor)) {}

CModuleInfo::CModuleInfo(const void* address)
{
  Dl_info info = {};
  link_map* module = nullptr;
  if (address && ::dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) != 0 && info.dli_fbase)
  {
    m_handle = info.dli_fbase;
    // The loader names the main program by what it was started as, which
    // may be relative: its own link has the real path.
    const bool mainProgram = module && (!module->l_name || module->l_name[0] == '\0');
    m_path = mainProgram || !info.dli_fname ? GetMainExecutablePath() : info.dli_fname;
    return;
  }
  m_path = GetMainExecutablePath();
}

const char* CModuleInfo::GetFileName() const
{
  const std::string::size_type slash = m_path.rfind('/');
  return m_path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

std::string CModuleInfo::GetMainExecutablePath()
{
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}
} // namespace Korva::System
