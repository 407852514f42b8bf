/*
 * Walks a module by opening its bundle, calling its entry point and asking the resulting effect
 * what it holds. A plain module is answered in full by Start, which closes the effect again; a
 * shell keeps its effect open so that Next can ask for one sub-plug-in after another. Whether an
 * item is current is told by m_uniqueID alone, with -1 for none.
 */
#include "Korva/Audio/VSTHost/Scanning/CVSTShellIterator.h"

#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/Audio/VSTHost/VSTText.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Platform/VST2/VST2Interface.h"

#include <memory>
#include <string>

namespace Korva::Audio::VSTHost {

namespace {
constexpr size_t kTextRoom = 256;
constexpr size_t kShellNameRoom = 128;
} // namespace

CVSTShellIterator::CVSTShellIterator(const char* path) : m_path(path) {}

CVSTShellIterator::~CVSTShellIterator()
{
  Close();
}

void CVSTShellIterator::ForgetEffect()
{
  if (m_effect != nullptr)
    CloseVSTEffect(m_effect);
  m_effect = nullptr;
}

void CVSTShellIterator::Start()
{
  ForgetEffect();
  m_uniqueID = -1;
  m_loadProblem.clear();
  // A repeated Start reuses a bundle that is still open; only Close gives it up.
  if (m_bundle == nullptr)
    m_bundle = PluginHost::OpenPluginBundle(m_path.GetString(), nullptr, &m_loadProblem);
  if (m_bundle == nullptr)
    return;
  const VSTEntryPoint entry = FindVSTEntryPoint(m_bundle);
  m_effect = CallVSTEntryPoint(entry, 0);
  if (m_effect == nullptr)
  {
    // A missing entry point also arrives here as a null effect, so entry tells the two failures
    // apart.
    m_loadProblem = entry == nullptr ? kNoVSTEntryPoint : kNoVSTEffect;
    return;
  }
  m_effect->resvd1 = 0;
  m_effect->resvd2 = 0;
  m_isShell = m_effect->dispatcher(m_effect, VST2::effGetPlugCategory, 0, 0, nullptr, 0.0f) == VST2::kPlugCategShell;
  m_vendor = AskPluginText(m_effect, VST2::effGetVendorString, 0, kTextRoom).c_str();
  if (m_isShell)
  {
    // The first sub-plug-in is fetched at once, so a shell that names none is already done after
    // Start.
    Next();
    return;
  }
  m_effect->dispatcher(m_effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
  std::string name = AskPluginText(m_effect, VST2::effGetEffectName, 0, kTextRoom);
  if (name.empty())
  {
    std::unique_ptr<char[]> fileName(System::GetFileNameWithoutExtension(m_path));
    name = fileName != nullptr ? fileName.get() : "";
  }
  m_name = name.c_str();
  // Id 0 marks the single item; the following Next sets -1.
  m_uniqueID = 0;
  ForgetEffect();
}

void CVSTShellIterator::Next()
{
  if (!m_isShell || m_effect == nullptr)
  {
    m_uniqueID = -1;
    return;
  }
  char buffer[kShellNameRoom + 64] = {};
  const intptr_t id = m_effect->dispatcher(m_effect, VST2::effShellGetNextPlugin, 0, 0, buffer, 0.0f);
  // An id of -1 would read as "done"; the published end is 0.
  if (id == 0 || id == -1)
  {
    m_uniqueID = -1;
    ForgetEffect();
    return;
  }
  m_uniqueID = static_cast<int32_t>(id);
  m_name = ValidUTF8FromBuffer(buffer, kShellNameRoom).c_str();
}

void CVSTShellIterator::Close()
{
  // The effect goes first, since its code lives in the bundle released next.
  ForgetEffect();
  if (m_bundle != nullptr)
    PluginHost::ReleasePluginBundle(m_bundle);
  m_bundle = nullptr;
  m_uniqueID = -1;
}

} // namespace Korva::Audio::VSTHost
