/*
 * Embeds a plug-in's view in a native window and reports its size to the framework. Open attaches
 * the view, Close removes it, and Detach also takes back the frame and drops the references.
 * m_parent marks the attached state that Close and resizeView test. m_size is stored before
 * listeners are notified, so they read the new size.
 */
#include "Korva/Audio/VST3Host/Editor/CVST3EditorAdapter.h"

#include "Platform/NativeGUI/INativeView.h"

namespace Korva::Audio::VST3Host {
namespace {
// A rect from (10, 10) to (810, 610) gives 800 by 600.
Core::C2DSize SizeOf(const Steinberg::ViewRect& rect)
{
  return Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top);
}

// The X window id of the toolkit's view, null without one.
void* PlatformHandleOf(void* parentView)
{
  if (parentView == nullptr)
    return nullptr;
  return reinterpret_cast<void*>(static_cast<Platform::NativeGUI::INativeView*>(parentView)->GetNativeHandle());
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
  void* window = PlatformHandleOf(parentView);
  // Refused before Close, so an editor that is already open stays attached.
  if (!m_view || window == nullptr || m_view->isPlatformTypeSupported(kPlatformType) != Steinberg::kResultOk)
    return false;
  // Ends an earlier attachment first, so that attached() is not called twice without removed() in
  // between.
  Close();
  // Set before attached(), because the view may ask for a size from inside that call and
  // resizeView turns it down without a parent.
  m_parent = window;
  Steinberg::ViewRect rect{};
  if (m_view->getSize(&rect) == Steinberg::kResultOk)
    UpdateSize(SizeOf(rect));
  // A failed attach keeps the parent, so that Close still calls removed().
  const bool attached = m_view->attached(window, kPlatformType) == Steinberg::kResultOk;
  // Attaching can change the size, so it is read again. m_view is tested anew because the
  // plug-in's code has run in between and Detach resets it.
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
  // What the view left registered goes with it.
  m_runLoop.Clear();
}

Steinberg::tresult PLUGIN_API CVST3EditorAdapter::queryInterface(const Steinberg::TUID iid, void** object)
{
  // The run loop is a member, so the pointer handed out is good only as long as this adapter
  // lives.
  if (object != nullptr && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
  {
    *object = static_cast<Steinberg::Linux::IRunLoop*>(&m_runLoop);
    return Steinberg::kResultOk;
  }
  return TVST3Object<Steinberg::IPlugFrame>::queryInterface(iid, object);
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
    // Stored before onSize, so a view that asks for the same size again from inside onSize finds
    // it equal and the calls do not recurse.
    m_size = size;
    m_view->onSize(newSize);
    m_sizeChanged.Notify();
  }
  return Steinberg::kResultOk;
}
} // namespace Korva::Audio::VST3Host
