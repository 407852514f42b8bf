#pragma once

#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/VST3Host/Editor/CVST3RunLoop.h"
#include "Korva/Audio/VST3Host/Module/IVTAExtensionInterface.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Events/CEventProvider.h"

namespace Korva::Audio::VST3Host {
// The editor view of a hosted VST3 plug-in as the framework's editor, and
// the frame the view asks for a new size through. The view is embedded as
// an X11 window ("X11EmbedWindowID"): Open takes the toolkit's view
// (Platform::NativeGUI::INativeView) and gives the view its X window id.
// The frame also answers the Linux run loop (Linux::IRunLoop) that the
// view's descriptors and timers are served by, the GUI thread's loop.
//
// Once closed the view is not resized on its own request, and once detached
// (the plug-in adapter's teardown) the view is released and never called
// again: the frame is taken back from it first, so a late request finds
// nothing. Main (GUI) thread only; no lock.
class CVST3EditorAdapter final : public TVST3Object<Steinberg::IPlugFrame>, public Plugin::IPluginEditor
{
public:
  static constexpr const char* kPlatformType = "X11EmbedWindowID"; // the SDK's kPlatformTypeX11EmbedWindowID

  CVST3EditorAdapter(Steinberg::IPlugView* view, IVTAExtensionInterface* extension);

  // IPluginEditor
  Core::C2DSize GetSize() const override { return m_size; }
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
  bool Open(void* parentView) override;
  void Close() override;
  bool SetScaleFactor(double factor) override;
  void Idle() override {}

  // IPlugFrame
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  // FUnknown: also the run loop.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
  CVST3RunLoop& GetRunLoop() { return m_runLoop; }

  // Closes and lets go of the view and the extension.
  void Detach();
  bool IsOpen() const { return m_parent != nullptr; }

private:
  ~CVST3EditorAdapter() override;
  void UpdateSize(Core::C2DSize size);

  TVST3Ptr<Steinberg::IPlugView> m_view;
  Core::CEventProvider m_sizeChanged;
  Core::C2DSize m_size;
  void* m_parent = nullptr; // the native parent while attached
  TVST3Ptr<IVTAExtensionInterface> m_extension;
  CVST3RunLoop m_runLoop;
};
} // namespace Korva::Audio::VST3Host
