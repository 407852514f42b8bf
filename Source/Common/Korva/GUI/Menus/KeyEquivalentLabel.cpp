/*
 * Turns a one-character key equivalent into its shortcut text, the case deciding whether Shift is
 * named.
 */
#include "Korva/GUI/Menus/KeyEquivalentLabel.h"

#include <cctype>

namespace Korva::GUI {

std::string KeyEquivalentLabel(const std::string& equivalent)
{
  if (equivalent.size() != 1)
    return "";
  const auto key = static_cast<unsigned char>(equivalent[0]);
  // A space or control character has no visible form, so it gives no label.
  if (std::isgraph(key) == 0)
    return "";
  if (std::isupper(key) != 0)
    return std::string("Ctrl+Shift+") + static_cast<char>(key);
  return std::string("Ctrl+") + static_cast<char>(std::toupper(key));
}

} // namespace Korva::GUI
