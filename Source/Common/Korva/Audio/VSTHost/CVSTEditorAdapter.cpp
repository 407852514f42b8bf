#include "Korva/Audio/VSTHost/CVSTEditorAdapter.h"

#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "Platform/NativeGUI/INativeView.h"

namespace Korva::Audio::VSTHost {

CVSTEditorAdapter::CVSTEditorAdapter(VST2::AEffect* effect, int extensionLevel)
    : m_effect(effect), m_size(0, 0), m_extensionLevel(extensionLevel)
{}

CVSTEditorAdapter::~CVSTEditorAdapter()
{
  Close();
}

void CVSTEditorAdapter::TakeSize(const Core::C2DSize& size)
{
  if (size == m_size)
    return;
  m_size = size;
  m_sizeChanged.Notify();
}

void CVSTEditorAdapter::AskRect()
{
  VST2::ERect* rect = nullptr;
  if (m_effect->dispatcher(m_effect, VST2::effEditGetRect, 0, 0, &rect, 0.0f) == 0 || rect == nullptr)
    return;
  TakeSize(Core::C2DSize(rect->right - rect->left, rect->bottom - rect->top));
}

bool CVSTEditorAdapter::Open(void* parentView)
{
  Close();
  if (parentView == nullptr)
    return false;
  // The plug-in opens into the X window of the toolkit's view.
  void* window =
      reinterpret_cast<void*>(static_cast<Platform::NativeGUI::INativeView*>(parentView)->GetNativeHandle());
  if (window == nullptr)
    return false;
  AskRect();
  m_parent = window;
  if (m_effect->dispatcher(m_effect, VST2::effEditOpen, 0, 0, window, 0.0f) == 0)
  {
    // Refused: nothing opened, so there is nothing to close either.
    m_parent = nullptr;
    TakeSize(Core::C2DSize(0, 0));
    return false;
  }
  // Some plug-ins know their size only once the editor is open.
  AskRect();
  return true;
}

void CVSTEditorAdapter::Close()
{
  if (m_parent != nullptr)
  {
    m_effect->dispatcher(m_effect, VST2::effEditClose, 0, 0, nullptr, 0.0f);
    m_parent = nullptr;
  }
  TakeSize(Core::C2DSize(0, 0));
}

bool CVSTEditorAdapter::SetScaleFactor(double factor)
{
  if (m_extensionLevel < 1)
    return false;
  return CallVSTExtension(m_effect, EVSTExtensionOperation::kSetEditorScale, &factor, sizeof(factor));
}

void CVSTEditorAdapter::Idle()
{
  m_effect->dispatcher(m_effect, VST2::effIdle, 0, 0, nullptr, 0.0f);
  m_effect->dispatcher(m_effect, VST2::effEditIdle, 0, 0, nullptr, 0.0f);
  if (m_pollSize)
    AskRect();
}

void CVSTEditorAdapter::SetSizeFromPlugin(int width, int height)
{
  m_pollSize = false;
  TakeSize(Core::C2DSize(width, height));
}

} // namespace Korva::Audio::VSTHost
