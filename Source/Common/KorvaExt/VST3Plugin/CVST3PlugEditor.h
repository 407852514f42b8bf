#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/Core/TCommand.h"

#include <atomic>

namespace Korva::Audio::Plugin {
class ICustomPluginGUI;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::VST3Plugin {
// The plug-in's view: the skin editor opened into the X11 window a host
// gives to attached ("X11EmbedWindowID"), its size answered to getSize, and
// its own size changes passed on to the frame's resizeView. Host-driven
// resizing is refused. Main thread. The editor is not owned (the plug-in
// internals own it); the view keeps a reference on owner (the component)
// so the editor outlives it.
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
  Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect*) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override
  {
    return Steinberg::kNotImplemented;
  }

  bool IsAttached() const { return m_attached; }

private:
  ~CVST3PlugEditor();
  void OnSizeChanged();

  std::atomic<Steinberg::uint32> m_references{1};
  Korva::Audio::Plugin::ICustomPluginGUI& m_editor;
  Steinberg::FUnknown* m_owner;
  Steinberg::IPlugFrame* m_frame = nullptr;
  bool m_attached = false;
  Korva::Core::TCommand<CVST3PlugEditor> m_sizeChanged{this, &CVST3PlugEditor::OnSizeChanged};
};
} // namespace KorvaExt::VST3Plugin
