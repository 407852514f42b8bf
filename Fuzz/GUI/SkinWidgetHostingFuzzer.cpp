// A skin text hosted in a skin widget and, when short, in a sub-skin of a
// skin. Whatever the text: a load succeeds exactly when it logged no error;
// a failed load leaves nothing behind (no widget, no model object, not
// loaded); the log is empty after every load; unloading empties the skin;
// loading the same text again through the same widget gives the same result
// and the same messages (nothing is kept from one skin to the next); a
// sub-skin that did not load shows nothing.

#include "FuzzCheck.h"

#include <Korva/AppEngine/SkinUI/Hosting/CGUISkinData.h>
#include <Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h>
#include <Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h>
#include <Korva/Containers/IConstValueIterator.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {
using namespace Korva;

// Keeps each input quick under the sanitizers.
constexpr int kElementBudget = 20000;
constexpr std::size_t kSubSkinTextLimit = 4096;

int ObjectCount(AppEngine::CSkinModel& model)
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(model.GetObjects().CreateNamesIterator());
  int count = 0;
  for (names->Start(); !names->IsDone(); names->Next())
    ++count;
  return count;
}

bool HasChildren(GUI::ILightWidget& widget)
{
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(widget.GetChildren());
  children->Start();
  return !children->IsDone();
}

void CheckEmpty(AppEngine::CGUISkinWidget& widget)
{
  KORVA_FUZZ_CHECK(!widget.IsLoaded());
  KORVA_FUZZ_CHECK(widget.GetSkinData().GetLightWidgets().empty());
  KORVA_FUZZ_CHECK(!HasChildren(widget.GetRootWidget()));
  KORVA_FUZZ_CHECK(ObjectCount(widget.GetModel()) == 0);
}

bool LoadAndCheck(AppEngine::CGUISkinWidget& widget, const std::string& text)
{
  const bool loaded = widget.LoadSkinText(text.c_str(), nullptr, 1.0);
  KORVA_FUZZ_CHECK(widget.GetMessageLog().GetMessageCount() == 0);
  if (loaded)
  {
    KORVA_FUZZ_CHECK(widget.GetLastLoadErrorCount() == 0);
    KORVA_FUZZ_CHECK(widget.IsSkinLoaded(text.c_str(), 1.0));
  }
  else
  {
    KORVA_FUZZ_CHECK(widget.GetLastLoadErrorCount() > 0 || !widget.GetLastLoadMessages().empty());
    CheckEmpty(widget);
  }
  return loaded;
}

void HostInASubSkin(const std::string& text)
{
  AppEngine::CGUISkinData parent(nullptr, nullptr, nullptr);
  AppEngine::CGUISubSkinLightWidget sub(&parent, nullptr, AppEngine::CSkinUIElementsHandler::CHandlerState(),
                                        nullptr);
  sub.SetShowMessages(false);
  sub.SetTextSource(text.c_str());
  if (!sub.IsSubSkinLoaded())
  {
    KORVA_FUZZ_CHECK(!HasChildren(sub));
    KORVA_FUZZ_CHECK(sub.GetSkinData().GetLightWidgets().empty());
  }
  KORVA_FUZZ_CHECK(sub.GetMessageLog().GetMessageCount() == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos)
    return 0;
  AppEngine::CGUISkinWidget widget;
  widget.SetShowMessages(false);
  widget.GetParser().SetMaxExpandedElements(kElementBudget);
  const bool first = LoadAndCheck(widget, text);
  const std::size_t firstMessages = widget.GetLastLoadMessages().size();
  widget.UnloadSkin();
  CheckEmpty(widget);
  const bool second = LoadAndCheck(widget, text);
  KORVA_FUZZ_CHECK(first == second);
  KORVA_FUZZ_CHECK(widget.GetLastLoadMessages().size() == firstMessages);
  widget.UnloadSkin();
  if (text.size() <= kSubSkinTextLimit)
    HostInASubSkin(text);
  return 0;
}

// The texts of a skin reach fontconfig, whose configuration and cairo's
// default font face are made once per process where the leak checker cannot
// see them; not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\nleak:libfontconfig.so\n";
}

extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}
