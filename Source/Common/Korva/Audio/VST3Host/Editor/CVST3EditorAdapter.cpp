#include "Korva/Audio/VST3Host/Editor/CVST3EditorAdapter.h"

namespace Korva::Audio::VST3Host {
namespace {
Core::C2DSize SizeOf(const Steinberg::ViewRect& rect)
{
  return Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top);
}
} // namespace

CVST3EditorAdapter::CVST3EditorAdapter(Steinberg::IPlugView* view, IVTAExtensionInterface* extension)
    : m_view(TVST3Ptr<Steinberg::IPlugView>::Share(view)), m_extension(TVST3Ptr<IVTAExtensionInterface>::Share(extension))
{
  if (m_view)
    m_view->setFrame(this);
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
  Detach();
}

void CVST3EditorAdapter::UpdateSize(Core::C2DSize size)
{
  if (size == m_size)
    return;
  m_size = size;
  m_sizeChanged.Notify();
}

bool CVST3EditorAdapter::Open(void* parentView)
{
  if (!m_view || parentView == nullptr || m_view->isPlatformTypeSupported(kPlatformType) != Steinberg::kResultOk)
    return false;
  Close();
  m_parent = parentView;
  Steinberg::ViewRect rect{};
  if (m_view->getSize(&rect) == Steinberg::kResultOk)
    UpdateSize(SizeOf(rect));
  // A failed attach keeps the parent, so that Close still calls removed().
  const bool attached = m_view->attached(parentView, kPlatformType) == Steinberg::kResultOk;
  rect = Steinberg::ViewRect{};
  if (m_view && m_view->getSize(&rect) == Steinberg::kResultOk)
    UpdateSize(SizeOf(rect));
  return attached;
}

void CVST3EditorAdapter::Close()
{
  if (m_parent != nullptr && m_view)
    m_view->removed();
  m_parent = nullptr;
  UpdateSize(Core::C2DSize(0, 0));
}

void CVST3EditorAdapter::Detach()
{
  Close();
  if (m_view)
    m_view->setFrame(nullptr);
  m_view.Reset();
  m_extension.Reset();
}

bool CVST3EditorAdapter::SetScaleFactor(double factor)
{
  if (!m_extension)
    return false;
  Steinberg::int32 size = sizeof factor;
  return m_extension->Invoke(IVTAExtensionInterface::kSetEditorScale, &factor, &size) == Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3EditorAdapter::resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
  if (newSize == nullptr || view == nullptr || view != m_view.Get())
    return Steinberg::kInvalidArgument;
  // A closed editor has no window to resize.
  if (m_parent == nullptr)
    return Steinberg::kResultFalse;
  const Core::C2DSize size = SizeOf(*newSize);
  if (size != m_size)
  {
    m_size = size;
    m_view->onSize(newSize);
    m_sizeChanged.Notify();
  }
  return Steinberg::kResultOk;
}
} // namespace Korva::Audio::VST3Host
