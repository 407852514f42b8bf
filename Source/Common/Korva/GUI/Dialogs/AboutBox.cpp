/*
 * Builds the box's title and text from whichever fields are filled and shows them in a modal
 * message box.
 */
#include "Korva/GUI/Dialogs/AboutBox.h"

#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::GUI::Dialogs {
namespace {
void AddLine(std::string& text, const std::string& prefix, const std::string& value)
{
  // The prefix goes too, so an empty version leaves no bare "Version " behind.
  if (value.empty())
    return;
  if (!text.empty())
    text += '\n';
  text += prefix + value;
}
} // namespace

std::string AboutTitle(const SAboutInfo& info)
{
  return info.name.empty() ? std::string("About") : "About " + info.name;
}

std::string AboutText(const SAboutInfo& info)
{
  std::string text;
  // Name "Demo" and version "1.2" with the rest empty give two lines, "Demo" and "Version 1.2".
  AddLine(text, "", info.name);
  AddLine(text, "Version ", info.version);
  AddLine(text, "By ", info.maker);
  AddLine(text, "", info.copyright);
  return text;
}

void ShowAboutBox(const SAboutInfo& info, Platform::NativeGUI::INativeWindow* parent)
{
  // The box only points into these strings, so both must live until ShowMessageBox returns.
  const std::string title = AboutTitle(info);
  const std::string text = AboutText(info);
  SMessageBoxParameters box;
  box.parent = parent;
  box.title = title.c_str();
  box.message = text.c_str();
  box.buttons[0] = "Close";
  box.buttonCount = 1;
  (void)ShowMessageBox(box);
}

} // namespace Korva::GUI::Dialogs
