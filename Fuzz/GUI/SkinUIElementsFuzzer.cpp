// A skin text loaded through the GUI element handlers into a light host.
// Whatever the text: the load ends; a failed load says so in the log; after
// a load that read its SKIN element to the end every level the elements
// opened is closed again; every inline drawing's document is one
// well-formed XML document, whatever its content or attributes held; and a
// second load of the same text into a fresh host builds the same tree (the
// same widgets at the same places and sizes, the same result and messages):
// nothing depends on memory left over from before. A skin given as text has
// no folder, so it may read no file: nothing of a file outside it (the first
// line of /etc/passwd stands for them) reaches the log.

#include "FuzzCheck.h"

#include <Korva/AppEngine/SkinParser/CSkinParser.h>
#include <Korva/AppEngine/SkinUI/CSkinUIFactory.h>
#include <Korva/AppEngine/SkinUI/CSkinWidget.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/GUI/LightWidgets/CGraphicsLightWidget.h>
#include <Korva/Graphics/Drawing/C2DEmptyGraphics.h>
#include <Korva/Graphics/SVG/CSVGSourceGraphics.h>

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;

// Keeps each input quick under the sanitizers.
constexpr int kElementBudget = 20000;

bool Logged(const CoreUtilities::CMemMessageLog& log, const char* text)
{
  for (int index = 0; index < log.GetMessageCount(); ++index)
    if (std::strcmp(log.GetMessageText(index), text) == 0)
      return true;
  return false;
}

// The tree's shape, places and sizes as text.
void Describe(GUI::ILightWidget& widget, int depth, std::string& out)
{
  if (depth > 200)
    return;
  const Core::C2DPoint at = widget.GetPosition();
  const Core::C2DSize size = widget.GetSize();
  out += "(" + std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(size.width) + "x" +
         std::to_string(size.height);
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(widget.GetChildren());
  for (children->Start(); !children->IsDone(); children->Next())
    Describe(*children->GetCurrent(), depth + 1, out);
  out += ")";
}

struct SLoad
{
  bool loaded;
  std::string tree;
  int messages;
};

SLoad LoadInto(const std::string& text, bool check);

// What the log would show of a file every system has, read: its first line,
// or a compiler message placed in it ("/etc/passwd(2:5)").
const std::vector<std::string>& OutsideMarks()
{
  static const std::vector<std::string> marks = [] {
    std::ifstream file("/etc/passwd");
    std::string first;
    std::getline(file, first);
    std::vector<std::string> found{"/etc/passwd("};
    if (first.size() >= 8)
      found.push_back(first);
    return found;
  }();
  return marks;
}

void CheckNothingReadFromOutside(const CoreUtilities::CMemMessageLog& log, const std::string& text)
{
  for (const std::string& mark : OutsideMarks())
    if (text.find(mark) == std::string::npos)
      for (int index = 0; index < log.GetMessageCount(); ++index)
        KORVA_FUZZ_CHECK(std::strstr(log.GetMessageText(index), mark.c_str()) == nullptr);
}

void CheckDrawings(GUI::ILightWidget& widget, int depth)
{
  if (depth > 200)
    return;
  if (auto* drawing = dynamic_cast<Graphics::CSVGSourceGraphics*>(widget.GetGraphics()))
  {
    const std::string document = drawing->BuildDocumentText(true);
    tinyxml2::XMLDocument reread;
    KORVA_FUZZ_CHECK(reread.Parse(document.c_str(), document.size()) == tinyxml2::XML_SUCCESS);
    KORVA_FUZZ_CHECK(reread.RootElement() != nullptr && std::strcmp(reread.RootElement()->Name(), "svg") == 0);
  }
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(widget.GetChildren());
  for (children->Start(); !children->IsDone(); children->Next())
    CheckDrawings(*children->GetCurrent(), depth + 1);
}

SLoad LoadInto(const std::string& text, bool check)
{
  CoreUtilities::CMemMessageLog log;
  GUI::LightWidgets::CGraphicsLightWidget host(new Graphics::C2DEmptyGraphics(true, false), true);
  host.SetSize(Core::C2DSize(200, 100));
  AppEngine::CSkinParser parser(&log);
  parser.SetMaxExpandedElements(kElementBudget);
  AppEngine::CSkinWidget widget(&host, nullptr, nullptr, nullptr, &log);
  AppEngine::CSkinUIFactory loader(&log, &parser, &widget, nullptr, nullptr);
  const bool loaded = loader.LoadString(text.c_str(), nullptr);
  if (check)
  {
    if (!loaded)
      KORVA_FUZZ_CHECK(Logged(log, AppEngine::CSkinUIFactory::kFatalError));
    else
    {
      const AppEngine::CSkinUIElementsHandler& handler = loader.GetHandler();
      KORVA_FUZZ_CHECK(handler.GetLayoutDepth() == 0 && handler.GetFontDepth() == 0 && handler.GetParentsDepth() == 0 &&
                       handler.Get3DDepth() == 0);
    }
    CheckDrawings(host, 0);
    CheckNothingReadFromOutside(log, text);
  }
  SLoad result{loaded, std::string(), log.GetMessageCount()};
  Describe(host, 0, result.tree);
  return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos)
    return 0;
  const SLoad first = LoadInto(text, true);
  const SLoad second = LoadInto(text, false);
  KORVA_FUZZ_CHECK(first.loaded == second.loaded);
  KORVA_FUZZ_CHECK(first.messages == second.messages);
  KORVA_FUZZ_CHECK(first.tree == second.tree);
  return 0;
}

// The texts of a skin reach fontconfig, whose configuration and cairo's
// default font face are made once per process where the leak checker cannot
// see them; not ours to free. Their stacks need the slow unwinder to show
// these names.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n";
}

extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}
