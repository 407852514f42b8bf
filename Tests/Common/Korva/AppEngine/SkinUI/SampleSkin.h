/*
 * Builds the text of a large skin from string pieces and writes it to disk as two files.
 * WriteSampleSkin is the way in: it writes the panel, then the main skin from SampleSkinText,
 * which calls SampleChannelStrip once for each strip. The main skin names the panel by its bare
 * file name, so both belong in one folder. The text depends only on that folder's path.
 */
#pragma once

// A skin of a product's size, written into a folder: a header with a
// scripted canvas, sixteen channel strips (texts, boxes, drawings, a
// sub-skin panel each second strip), a collection of sixteen items, a
// pop-up menu with a sub-menu and a file menu, two windows (one shown) and
// a sub-skin window. Over three hundred elements in all; the load, show and
// screenshot test and the load cycle benchmark use it.

#include <fstream>
#include <string>

namespace Korva::AppEngine::Testing {

// The strips vary with the index, which must not be negative because it picks from the colour
// table: strip 5 takes entry 5 % 4 = 1.
inline std::string SampleChannelStrip(int index)
{
  const std::string n = std::to_string(index);
  const char* colours[] = {"#3a6ea5", "#a53a6e", "#6ea53a", "#a5833a"};
  const std::string colour = colours[index % 4];
  std::string strip = "<WIDGET id='strip" + n + "' width='50' height='150' background_color='#262a30'>"
                      "<COLUMN margin='4' spacing='4'>"
                      "<TEXT value='Ch " + n + "' font_size='11' text_color='#e0e0e0'/>"
                      "<svg width='44' height='44' viewBox='0 0 44 44'><circle cx='22' cy='22' r='20' fill='" +
                      colour + "'/><rect x='21' y='4' width='2' height='16' fill='#ffffff'/></svg>"
                      "<ROW spacing='2'>";
  // Each step raises a bar by 8 units: strip 2, bar 1 starts at y = 40 - 8 * 3 = 16 and shows 24.
  // Strip 0, bar 0 starts at 40 and shows nothing, and a sum above 5 begins over the top edge,
  // where the view box ends.
  for (int bar = 0; bar < 4; ++bar)
    strip += "<svg width='9' height='40' viewBox='0 0 9 40'><rect y='" + std::to_string(40 - 8 * (bar + index % 4)) +
             "' width='9' height='40' fill='#50c878'/></svg>";
  strip += "</ROW>";
  if (index % 2 == 0)
    strip += "<TESSL_WIDGET id='panel" + n + "' src='panel.skin' width='44' height='24'/>";
  else
    strip += "<IMAGE_GROUP_BOX width='44' height='24'/>";
  // The label runs from 0 to -24 in steps of 6: strip 7 reads "-12 dB".
  strip += "<TEXT value='" + std::to_string(-6 * (index % 5)) + " dB' font_size='10' text_color='#a0a0a0'/>"
           "</COLUMN></WIDGET>";
  return strip;
}

// The folder goes into a quoted attribute as it is, so its path must not contain a single quote.
inline std::string SampleSkinText(const std::string& folder)
{
  // The canvas script sits in an attribute, hence &lt; for the loop's comparison. Its line zigzags
  // around y = 16: i = 1 gives 18, i = 2 gives 12, and i = 20 ends at the right edge, x = 200.
  std::string skin =
      "<SKIN name='sample' width='900' height='420' background_color='#1b1e23' text_color='#f0f0f0'>"
      "<PARAM id='bypass' max='1'/><STRING id='preset'/>"
      "<POPUP_MENU id='menu' name='Menu'><MENU_ITEM name='Init'/><MENU_ITEM name='Bypass' "
      "checked_param_id='bypass'/><MENU_SEPARATOR/><MENU_ITEM name='More'><MENU_ITEM name='About'/></MENU_ITEM>"
      "<FILE_SELECT_MENU name='Presets' directories='" + folder + "' file_types='*.skin' "
      "file_path_string_id='preset'/></POPUP_MENU>"
      "<COLUMN margin='10' spacing='8'>"
      "<ROW spacing='12'><TEXT value='Sample skin' font_size='20'/>"
      "<svg width='32' height='32' viewBox='0 0 32 32'><rect width='32' height='32' rx='6' fill='#f0c020'/></svg>"
      "<CANVAS id='scope' width='200' height='32' render_script='"
      "Kv::Graphics::Context@ c = Kv::Graphics::GetCurrentContext(); c.source.SetRGB(0.2, 0.8, 0.9);"
      "c.settings.lineWidth = 2; c.path.MoveTo(0, 16); for (int i = 1; i &lt;= 20; i++) "
      "c.path.LineTo(i * 10, 16 + ((i % 2) * 2 - 1) * (i % 7) * 2); c.StrokePath();'/>"
      "</ROW><ROW spacing='4'>";
  for (int index = 0; index < 16; ++index)
    skin += SampleChannelStrip(index);
  // Closes the row that the strips were added to, so the loop has to come before it.
  skin += "</ROW><ROW spacing='3'><COLLECTION id='slots' count='16'>"
          "<WIDGET id='$item_id$.w' width='49' height='36' background_color='#303640'>"
          "<COLUMN margin='3'><TEXT value='Slot $item_index$' font_size='10'/>"
          "<svg width='40' height='6' viewBox='0 0 40 6'><rect width='40' height='6' fill='#7080ff'/></svg>"
          "</COLUMN></WIDGET></COLLECTION></ROW></COLUMN>"
          "<WINDOW id='tools' title='Tools' width='160' height='90' visible='true' h_position='40' v_position='480' "
          "background_color='#40304a'><COLUMN margin='8' text_color='#e8e8f0'><TEXT value='Tools window'/></COLUMN></WINDOW>"
          "<WINDOW id='hidden' title='Hidden' width='100' height='60'/>"
          "<TESSL_WINDOW id='editor' title='Editor' src='panel.skin' width='44' height='24'/>"
          "<EXPOSED_OBJECTS object_ids='menu.Popup;tools.visible;scope.Invalidate'/></SKIN>";
  return skin;
}

// Writes main.skin and panel.skin into folder; answers main.skin's path.
inline std::string WriteSampleSkin(const std::string& folder)
{
  // The folder must exist already, as ofstream creates none. The temporary stream closes at the
  // end of the statement, so the file is complete before the next one is written.
  std::ofstream(folder + "/panel.skin")
      << "<SKIN><PARAM id='level' max='1' persistent='true'/>"
         "<WIDGET width='44' height='24' background_color='#4a5060'><COLUMN margin='2'>"
         "<svg width='40' height='8' viewBox='0 0 40 8'><rect width='28' height='8' fill='#e06040'/></svg>"
         "</COLUMN></WIDGET></SKIN>";
  const std::string main = folder + "/main.skin";
  std::ofstream(main) << SampleSkinText(folder);
  return main;
}
} // namespace Korva::AppEngine::Testing
