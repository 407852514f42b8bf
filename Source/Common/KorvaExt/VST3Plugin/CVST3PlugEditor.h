#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Application/CEditorPlaceholder.h"
#include "Korva/GUI/Application/CHostParentView.h"

#include <atomic>

namespace Korva::Audio::Plugin {
class ICustomPluginGUI;
} // namespace Korva::Audio::Plugin

namespace Korva::Platform::NativeGUI {
class INativeView;
} // namespace Korva::Platform::NativeGUI

namespace KorvaExt::VST3Plugin {
// The plug-in's view: the skin editor opened into the X11 window a host
// gives to attached ("X11EmbedWindowID"; a foreign view of our toolkit over
// it, on the display our toolkit opens for the first editor), its size
// answered to getSize (a getSize before attached opens the editor in a
// hidden window of our own first, so that the answer is its real size;
// attached moves it into the host's window), and its own size changes
// passed on to the frame's resizeView. Host-driven resizing is refused. While attached, our run loop
// turns from the host's run loop (Linux::IRunLoop of the frame): a handler
// on each of our file descriptors (the X connection, the loop's wake) and a
// timer for our timers. A frame without that run loop (a host that breaks
// the Linux contract) leaves nothing to turn ours: attaching then waits for
// the first frame's events and serves them, and each later call the host
// makes on the view (size, focus, wheel, keys) turns our loop once, so the
// editor is drawn and follows the host's calls but runs no timer between
// them. A thread of ours cannot stand in for the host's loop: our toolkit,
// the skin and our X connection belong to the host's editor thread (the GUI
// thread), and no VST3 call lets another thread ask the host to run us on
// it. Main thread (the host's editor thread). The editor is not owned (the
// plug-in internals own it); the view keeps a reference on owner (the
// component) so the editor outlives it.
class CVST3PlugEditor final : public Steinberg::IPlugView
{
public:
  static constexpr const char* kPlatformType = "X11EmbedWindowID";

  CVST3PlugEditor(Korva::Audio::Plugin::ICustomPluginGUI& editor, Steinberg::FUnknown* owner);
  CVST3PlugEditor(const CVST3PlugEditor&) = delete;
  CVST3PlugEditor& operator=(const CVST3PlugEditor&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_references; }
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  // Keys and the wheel reach the editor through its X window; without the
  // host's run loop these calls serve our loop.
  Steinberg::tresult PLUGIN_API onWheel(float) override { return ServedWithoutHostRunLoop(); }
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
  {
    return ServedWithoutHostRunLoop();
  }
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
  {
    return ServedWithoutHostRunLoop();
  }
  // Not served: hosts ask the size from inside our own resize requests.
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect*) override { return ServedWithoutHostRunLoop(); }
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return ServedWithoutHostRunLoop(); }
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override
  {
    return Steinberg::kNotImplemented;
  }

  bool IsAttached() const { return m_attached; }
  // Whether the frame's run loop turns ours.
  bool IsOnHostRunLoop() const { return m_runLoop != nullptr; }

  // How often the host's run loop runs our due timers.
  static constexpr Steinberg::uint64 kTimerIntervalMs = 10;
  // At the module's unload, a view the host never let go: closed as by its
  // last release.
  static void CloseLeftOpen(void* view);

private:
  class CRunLoopHandler;

  ~CVST3PlugEditor();
  void OnSizeChanged();
  void Detach();
  void JoinHostRunLoop();
  void LeaveHostRunLoop();
  // Turns our run loop once when attached without the host's run loop and
  // not inside a call of ours to the frame; kNotImplemented, the answer of
  // the calls that serve it.
  Steinberg::tresult ServedWithoutHostRunLoop();
  // Serves what is due, then draws what that invalidated and sends it.
  static void ServeOnce();

  std::atomic<Steinberg::uint32> m_references{1};
  Korva::Audio::Plugin::ICustomPluginGUI& m_editor;
  Steinberg::FUnknown* m_owner;
  Steinberg::IPlugFrame* m_frame = nullptr;
  bool m_attached = false;
  // Opened in the placeholder for a getSize before attached.
  bool m_inPlaceholder = false;
  Korva::GUI::CEditorPlaceholder m_placeholder;
  // Our view over the host's window while attached (gone with the window
  // when the host destroys it first).
  Korva::GUI::CHostParentView m_parentView;
  // The frame's run loop (a reference held) and our handler registered in it.
  Steinberg::Linux::IRunLoop* m_runLoop = nullptr;
  CRunLoopHandler* m_handler = nullptr;
  // True while the view calls the frame, which may call the view back.
  bool m_callingFrame = false;
  // The size last given to the host (getSize or resizeView).
  Korva::Core::C2DSize m_reportedSize;
  Korva::Core::TCommand<CVST3PlugEditor> m_sizeChanged{this, &CVST3PlugEditor::OnSizeChanged};
};
} // namespace KorvaExt::VST3Plugin
