#pragma once

#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Platform/VST2/VST2Interface.h"

namespace Korva::Audio::VSTHost {

// The editor of a hosted VST2 plug-in: opened into a native parent view (the
// toolkit's Platform::NativeGUI::INativeView, whose X window id the plug-in
// gets), sized from effEditGetRect until the plug-in
// shows that it reports its size itself (audioMasterCanDo "sizeWindow" or
// audioMasterSizeWindow), then from its own requests.
//
// Threads: the user-interface thread only, where the plug-in's editor also
// makes its size requests; no lock.
class CVSTEditorAdapter : public Plugin::IPluginEditor
{
public:
  CVSTEditorAdapter(VST2::AEffect* effect, int extensionLevel);
  CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
  CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;
  ~CVSTEditorAdapter() override;

  Core::C2DSize GetSize() const override { return m_size; }
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
  // parentView: the toolkit's view. False for a null parent (or one without
  // a window id), and when the plug-in refuses to open its editor (nothing
  // is left open then).
  bool Open(void* parentView) override;
  void Close() override;
  // Only our own plug-ins scale, through the extension; false otherwise.
  bool SetScaleFactor(double factor) override;
  void Idle() override;

  // Entry points of the host callback.
  void StopPollingSize() { m_pollSize = false; }
  void SetSizeFromPlugin(int width, int height);
  bool IsPollingSize() const { return m_pollSize; }
  bool IsOpen() const { return m_parent != nullptr; }

private:
  void TakeSize(const Core::C2DSize& size);
  void AskRect();

  bool m_pollSize = true;
  VST2::AEffect* m_effect;
  Core::CEventProvider m_sizeChanged;
  Core::C2DSize m_size;
  void* m_parent = nullptr;
  int m_extensionLevel;
};

} // namespace Korva::Audio::VSTHost
