#include "KorvaExt/VST3Plugin/CVST3PlugEditor.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/GUI/Application/PluginHostGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/Lifetime/ClosedAtUnload.h"

#include <string>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace KorvaExt::VST3Plugin {
using namespace Steinberg;
namespace {
// Once a process: the host is the same for every view.
void ReportMissingRunLoop()
{
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true))
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kWarning, "VST3 plug-in: the host's frame offers no run loop (Linux::IRunLoop): the editor is "
                                            "served only when the host calls its view, and its timers wait for those calls");
}
} // namespace

// What the host's run loop calls: any of our descriptors ready, or the
// timer, turns our run loop once. The view holds one reference from
// registration to unregistration.
class CVST3PlugEditor::CRunLoopHandler final
    : public Korva::Audio::VST3Host::TVST3Object<Linux::IEventHandler, Linux::ITimerHandler>
{
public:
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { Korva::GUI::DispatchPluginHostGUI(); }
  void PLUGIN_API onTimer() override { Korva::GUI::DispatchPluginHostGUI(); }
};

CVST3PlugEditor::CVST3PlugEditor(Korva::Audio::Plugin::ICustomPluginGUI& editor, FUnknown* owner)
    : m_editor(editor), m_owner(owner)
{
  m_editor.GetSizeChangedEvent().AddListener(&m_sizeChanged);
  if (m_owner != nullptr)
    m_owner->addRef();
  Korva::Platform::RegisterOpenObject(this, &CloseLeftOpen);
}

CVST3PlugEditor::~CVST3PlugEditor()
{
  Korva::Platform::UnregisterOpenObject(this);
  m_editor.GetSizeChangedEvent().RemoveListener(&m_sizeChanged);
  Detach();
  (void)setFrame(nullptr);
  if (m_owner != nullptr)
    m_owner->release();
}

void CVST3PlugEditor::CloseLeftOpen(void* view)
{
  auto* editor = static_cast<CVST3PlugEditor*>(view);
  while (editor->release() > 0)
  {
  }
}

tresult PLUGIN_API CVST3PlugEditor::queryInterface(const TUID iid, void** object)
{
  if (object == nullptr)
    return kInvalidArgument;
  *object = nullptr;
  if (!FUnknownPrivate::iidEqual(iid, FUnknown::iid) && !FUnknownPrivate::iidEqual(iid, IPlugView::iid))
    return kNoInterface;
  addRef();
  *object = static_cast<IPlugView*>(this);
  return kResultOk;
}

uint32 PLUGIN_API CVST3PlugEditor::release()
{
  const uint32 left = --m_references;
  if (left == 0)
    delete this;
  return left;
}

tresult PLUGIN_API CVST3PlugEditor::isPlatformTypeSupported(FIDString type)
{
  return type != nullptr && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API CVST3PlugEditor::attached(void* parent, FIDString type)
{
  if (isPlatformTypeSupported(type) != kResultTrue || parent == nullptr)
    return kInvalidArgument;
  // An editor opened for an early getSize stays open: Open moves it.
  if (m_attached)
    Detach();
  m_attached = m_parentView.Adopt(reinterpret_cast<uintptr_t>(parent)) && m_editor.Open(m_parentView.GetView());
  if (!m_attached)
  {
    Detach();
    return kResultFalse;
  }
  m_inPlaceholder = false;
  m_editor.Show(true);
  // A host that sized its window without getSize, or before the editor
  // could know its size, gets the size it has now.
  if (m_editor.GetSize() != m_reportedSize)
    OnSizeChanged();
  JoinHostRunLoop();
  if (!IsOnHostRunLoop())
  {
    ReportMissingRunLoop();
    // The mapping's exposures come back once the server has handled it; the
    // skin's start posts work that draws.
    Korva::GUI::FlushPluginHostGUI();
    ServeOnce();
    ServeOnce();
  }
  return kResultOk;
}

// The flush last: what the pass invalidated is drawn and on the server
// before the host's call returns.
void CVST3PlugEditor::ServeOnce()
{
  Korva::GUI::DispatchPluginHostGUI();
  Korva::GUI::FlushPluginHostGUI();
}

tresult CVST3PlugEditor::ServedWithoutHostRunLoop()
{
  if (m_attached && !IsOnHostRunLoop() && !m_callingFrame)
    ServeOnce();
  return kNotImplemented;
}

tresult PLUGIN_API CVST3PlugEditor::removed()
{
  Detach();
  return kResultOk;
}

void CVST3PlugEditor::Detach()
{
  LeaveHostRunLoop();
  if (m_attached || m_inPlaceholder)
    m_editor.Close();
  m_attached = false;
  m_inPlaceholder = false;
  m_parentView.Release();
  Korva::GUI::FlushPluginHostGUI();
}

void CVST3PlugEditor::JoinHostRunLoop()
{
  if (m_frame == nullptr || m_runLoop != nullptr)
    return;
  void* runLoop = nullptr;
  if (m_frame->queryInterface(Linux::IRunLoop::iid, &runLoop) != kResultOk || runLoop == nullptr)
    return;
  m_runLoop = static_cast<Linux::IRunLoop*>(runLoop);
  m_handler = new CRunLoopHandler();
  for (const int fd : Korva::GUI::GetPluginHostGUIFileDescriptors())
    if (fd >= 0)
      (void)m_runLoop->registerEventHandler(m_handler, fd);
  (void)m_runLoop->registerTimer(m_handler, kTimerIntervalMs);
}

void CVST3PlugEditor::LeaveHostRunLoop()
{
  if (m_runLoop == nullptr)
    return;
  (void)m_runLoop->unregisterTimer(m_handler);
  (void)m_runLoop->unregisterEventHandler(m_handler);
  m_handler->release();
  m_handler = nullptr;
  m_runLoop->release();
  m_runLoop = nullptr;
}

tresult PLUGIN_API CVST3PlugEditor::getSize(ViewRect* size)
{
  if (size == nullptr)
    return kResultFalse;
  // Before the host's window the editor opens where it can learn its size.
  if (!m_attached && !m_inPlaceholder)
  {
    Korva::Platform::NativeGUI::INativeView* view = m_placeholder.GetView();
    m_inPlaceholder = view != nullptr && m_editor.Open(view);
    // Opened nowhere (no display to be had), the editor has no size to tell.
    if (!m_inPlaceholder)
      return kResultFalse;
  }
  const Korva::Core::C2DSize editorSize = m_editor.GetSize();
  m_reportedSize = editorSize;
  *size = ViewRect(0, 0, static_cast<int32>(editorSize.width), static_cast<int32>(editorSize.height));
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::setFrame(IPlugFrame* frame)
{
  // A new frame brings its own run loop (hosts set the frame before
  // attaching, and may set it again).
  LeaveHostRunLoop();
  m_frame = frame;
  if (m_attached)
    JoinHostRunLoop();
  return kResultOk;
}

void CVST3PlugEditor::OnSizeChanged()
{
  if (m_frame == nullptr)
    return;
  const Korva::Core::C2DSize editorSize = m_editor.GetSize();
  m_reportedSize = editorSize;
  ViewRect rect(0, 0, static_cast<int32>(editorSize.width), static_cast<int32>(editorSize.height));
  m_callingFrame = true;
  m_frame->resizeView(this, &rect);
  m_callingFrame = false;
}
} // namespace KorvaExt::VST3Plugin
