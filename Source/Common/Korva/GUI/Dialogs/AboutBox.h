#pragma once

#include <string>

namespace Korva::Platform::NativeGUI {
class INativeWindow;
}

namespace Korva::GUI::Dialogs {

// What the application's about box says; empty fields are left out.
struct SAboutInfo
{
  std::string name;
  std::string version;
  std::string maker;
  std::string copyright;
};

// "About <name>": the box's headline.
std::string AboutTitle(const SAboutInfo& info);
// The name, "Version <version>", "By <maker>" and the copyright, a line each.
std::string AboutText(const SAboutInfo& info);
// A modal box of the toolkit with the text and a Close button, over the
// parent when there is one. GUI thread only.
void ShowAboutBox(const SAboutInfo& info, Platform::NativeGUI::INativeWindow* parent);

} // namespace Korva::GUI::Dialogs
