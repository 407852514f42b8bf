#include "KorvaExt/VST3Plugin/CVST3PlugEditor.h"

#include "Korva/Audio/Plugin/ICustomPluginGUI.h"
#include "Korva/Core/IEventProvider.h"

#include <cstring>

namespace KorvaExt::VST3Plugin {
using namespace Steinberg;

CVST3PlugEditor::CVST3PlugEditor(Korva::Audio::Plugin::ICustomPluginGUI& editor, FUnknown* owner)
    : m_editor(editor), m_owner(owner)
{
  m_editor.GetSizeChangedEvent().AddListener(&m_sizeChanged);
  if (m_owner != nullptr)
    m_owner->addRef();
}

CVST3PlugEditor::~CVST3PlugEditor()
{
  m_editor.GetSizeChangedEvent().RemoveListener(&m_sizeChanged);
  if (m_attached)
    m_editor.Close();
  if (m_owner != nullptr)
    m_owner->release();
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
  if (m_attached)
    m_editor.Close();
  m_attached = m_editor.Open(parent);
  if (!m_attached)
    return kResultFalse;
  m_editor.Show(true);
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::removed()
{
  if (m_attached)
    m_editor.Close();
  m_attached = false;
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::getSize(ViewRect* size)
{
  if (size == nullptr)
    return kResultFalse;
  const Korva::Core::C2DSize editorSize = m_editor.GetSize();
  *size = ViewRect(0, 0, static_cast<int32>(editorSize.width), static_cast<int32>(editorSize.height));
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::setFrame(IPlugFrame* frame)
{
  m_frame = frame;
  return kResultOk;
}

void CVST3PlugEditor::OnSizeChanged()
{
  if (m_frame == nullptr)
    return;
  const Korva::Core::C2DSize editorSize = m_editor.GetSize();
  ViewRect rect(0, 0, static_cast<int32>(editorSize.width), static_cast<int32>(editorSize.height));
  m_frame->resizeView(this, &rect);
}
} // namespace KorvaExt::VST3Plugin
