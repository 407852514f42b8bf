#include "Korva/AppEngine/SkinUI/Connections/CObjectFileDataReceiver.h"

#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Korva/System/Files/PathUtilities.h"

#include <memory>

namespace Korva::AppEngine {
namespace {
// The dropped file's path, normalised; empty without one.
std::string DroppedPath(System::IClipboard& clipboard)
{
  char* path = nullptr;
  if (!System::GetClipboardFileURL(clipboard, path) || path == nullptr)
    return {};
  const std::unique_ptr<char[]> owned(path);
  Core::CCharString normalised(owned.get());
  System::NormalizePath(normalised);
  return normalised.GetString();
}
} // namespace

void CObjectFileDataReceiver::SetRootPaths(const char* paths)
{
  m_roots = System::CPathList();
  if (paths != nullptr)
    m_roots.AddPaths(paths, ';');
}

GUI::CFormatsIterator* CObjectFileDataReceiver::CreateFormatsIterator()
{
  return ObjectClipboard::CreateFormatIterator(System::GetFileURLClipboardFormat());
}

bool CObjectFileDataReceiver::AcceptsFile(const std::string& path) const
{
  if (m_fileTypes.empty() || m_fileTypes == "*.*")
    return true;
  const std::unique_ptr<char[]> extension(System::GetExtension(Core::CCharString(path.c_str())));
  const std::string wanted = std::string("*") + extension.get();
  std::size_t start = 0;
  while (start <= m_fileTypes.size())
  {
    const std::size_t end = std::min(m_fileTypes.find(',', start), m_fileTypes.size());
    if (m_fileTypes.compare(start, end - start, wanted) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

bool CObjectFileDataReceiver::CanReceive(System::IClipboard& clipboard)
{
  const std::string path = DroppedPath(clipboard);
  return !path.empty() && AcceptsFile(path);
}

int CObjectFileDataReceiver::FindRoot(std::string& path) const
{
  Core::CCharString candidate(path.c_str());
  System::NormalizePath(candidate);
  const int index = m_roots.MakeRelative(candidate);
  path = candidate.GetString();
  return index;
}

bool CObjectFileDataReceiver::Receive(System::IClipboard& clipboard)
{
  const std::string full = DroppedPath(clipboard);
  if (full.empty() || !AcceptsFile(full))
    return false;
  if (!m_loader.LoadFromFile(full.c_str()))
    return false;
  if (m_pathString != nullptr || m_rootIndex != nullptr)
  {
    std::string path = full;
    const int root = FindRoot(path);
    if (m_rootIndex != nullptr)
    {
      m_rootIndex->BeginCapture();
      m_rootIndex->SetValue(root);
      m_rootIndex->EndCapture();
    }
    if (m_pathString != nullptr)
      m_pathString->SetValue(path.c_str());
  }
  if (m_nameString != nullptr)
  {
    const std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(full.c_str())));
    m_nameString->SetValue(name.get());
  }
  return true;
}
} // namespace Korva::AppEngine
