#pragma once

#include <string>

namespace Korva::GUI {

// How a menu item's key equivalent reads beside its title. Equivalents
// follow the Cocoa convention the menus are given ("z", "Z" for Shift, ","):
// on Linux the Control key stands for Command, so "z" reads "Ctrl+Z", "Z"
// "Ctrl+Shift+Z" and "," "Ctrl+,". An empty or longer equivalent reads
// as nothing.
std::string KeyEquivalentLabel(const std::string& equivalent);

} // namespace Korva::GUI
