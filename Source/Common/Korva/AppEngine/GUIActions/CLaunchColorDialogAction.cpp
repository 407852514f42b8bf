/*
 * Edits a colour held in three model parameters through a modal colour dialog. Execute turns the
 * parameters into bytes for the dialog, and the callback writes each colour the dialog reports
 * back as fractions. All of this happens inside captures that Execute opens before the dialog and
 * closes after it.
 */
#include "Korva/AppEngine/GUIActions/CLaunchColorDialogAction.h"

#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"
#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <algorithm>
#include <string>

namespace Korva::AppEngine::GUIActions {
unsigned char CLaunchColorDialogAction::ToByte(double value)
{
  // Clamping keeps the cast within a byte, and the added half rounds: 0.5 gives 127.5 and becomes
  // 128, while 1.2 is held at 255.
  const double scaled = std::clamp(value * 255.0, 0.0, 255.0);
  return static_cast<unsigned char>(scaled + 0.5);
}

void CLaunchColorDialogAction::CColorCallback::OnColorChanged(const Core::CColor& color)
{
  // Dividing by 255 is undone by ToByte: byte 128 is stored as about 0.502 and reads back as 128.
  const unsigned char bytes[3] = {color.GetRed(), color.GetGreen(), color.GetBlue()};
  for (int i = 0; i < 3; ++i)
    if (components[i] != nullptr)
      components[i]->SetValue(bytes[i] / 255.0);
}

bool CLaunchColorDialogAction::Connect(IAppModelConnect& model)
{
  // The capture hooks of the skin GUI, when the model has them; not reported.
  (void)m_capture.Bind(model);
  if (m_colorId.IsEmpty())
    return false;
  bool ok = true;
  const char* suffixes[3] = {".r", ".g", ".b"};
  for (int i = 0; i < 3; ++i)
  {
    const Core::CCharString id((std::string(m_colorId.GetString()) + suffixes[i]).c_str());
    m_callback.components[i] =
        LookUpIfNamed<DataModel::ICaptureParam>(model, id, GetMessageLog(), ObjectKinds::kWritableParam, ok);
  }
  return ok;
}

void CLaunchColorDialogAction::Disconnect()
{
  for (auto*& component : m_callback.components)
    component = nullptr;
  m_capture.Clear();
  m_running = false;
}

void CLaunchColorDialogAction::Execute()
{
  DataModel::ICaptureParam** components = m_callback.components;
  if (m_running || components[0] == nullptr || components[1] == nullptr || components[2] == nullptr)
    return;
  m_running = true;
  const Core::CColor initial(ToByte(components[0]->GetValue()), ToByte(components[1]->GetValue()),
                             ToByte(components[2]->GetValue()));
  // The model's own capture encloses those of the three components, hence the reverse order at the
  // end.
  m_capture.BeginCapture();
  for (int i = 0; i < 3; ++i)
    components[i]->BeginCapture();
  IDialogFactory& dialogs = m_dialogs != nullptr ? *m_dialogs : GetToolkitDialogs();
  // When the dialog answers false, the opening colour is written over whatever the live updates
  // left, still within the captures.
  if (!dialogs.ShowColorDialog(initial, m_callback))
    m_callback.OnColorChanged(initial);
  for (int i = 0; i < 3; ++i)
    components[i]->EndCapture();
  m_capture.EndCapture();
  m_running = false;
}

ICustomAction* CLaunchColorDialogActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  return new CLaunchColorDialogAction(attributes.GetValue("color_id"));
}
} // namespace Korva::AppEngine::GUIActions
