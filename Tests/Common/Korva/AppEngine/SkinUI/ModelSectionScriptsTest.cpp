// The scripts of a skin's MODEL section, loaded through the skin widget with
// its model's timers and thread invoker served by the test, as the GUI
// thread's loop serves them: an action's script, a trigger on a timer and a
// value-changed script change the model exactly as the same elements
// directly under SKIN do, and the skin's own scripts see the section's
// objects.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Korva/AppEngine/SkinUI/CSkinWidget.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {

class CServedSkin
{
public:
  CServedSkin()
      : host(new Graphics::C2DEmptyGraphics(true, false), true), parser(&log),
        widget(&host, nullptr, &timers, &invoker, &log),
        loader(std::make_unique<CSkinUIFactory>(&log, &parser, &widget, nullptr, nullptr))
  {
    host.SetSize(Core::C2DSize(400, 300));
  }

  bool Load(const std::string& text) { return loader->LoadString(text.c_str(), nullptr); }
  // One pass of the loop: what was posted to the model's thread, then the
  // timers.
  void Serve(int ticks)
  {
    for (int tick = 0; tick < ticks; ++tick)
    {
      invoker.RunQueued();
      timers.Tick();
    }
    invoker.RunQueued();
  }
  template <class I>
  I* Object(const char* id)
  {
    Runtime::IDynamicObject* object = widget.GetSkin().GetModel().GetObjects().GetObject(id);
    return object != nullptr ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
                             : nullptr;
  }
  double Value(const char* id)
  {
    auto* param = Object<DataModel::ICaptureParam>(id);
    EXPECT_NE(param, nullptr) << id;
    return param != nullptr ? param->GetValue() : -1.0;
  }
  void Run(const char* id)
  {
    auto* action = Object<DataModel::Objects::IConstAction>(id);
    ASSERT_NE(action, nullptr) << id;
    action->Execute();
  }
  std::string Messages() const
  {
    std::string all;
    for (int index = 0; index < log.GetMessageCount(); ++index)
      all += std::to_string(log.GetMessageType(index)) + ":" + log.GetMessageText(index) + "\n";
    return all;
  }

  Testing::CManualTimerProvider timers;
  Testing::CManualInvoker invoker;
  CoreUtilities::CMemMessageLog log;
  GUI::LightWidgets::CGraphicsLightWidget host;
  CSkinParser parser;
  CSkinWidget widget;
  std::unique_ptr<CSkinUIFactory> loader;
};

TEST(ModelSectionScripts, ScriptsInTheModelSectionChangeTheModelAsUnderTheSkin)
{
  const std::string elements = "<PARAM id='n' max='100' exposed='true'/><PARAM id='ticks' max='100' exposed='true'/>"
                               "<PARAM id='echo' max='100' exposed='true'/>"
                               "<PARAM id='source' max='100' exposed='true' on_value_changed_script='echo = source * 2;'/>"
                               "<ACTION id='set' type='Script' script='n = 5;'/>"
                               "<TIMER id='t' refresh_time_ms='10'/>"
                               "<ACTION_TRIGGER event_id='t.elapsed' script='ticks += 1;'/>";
  for (const bool inModel : {false, true})
  {
    SCOPED_TRACE(inModel ? "in MODEL" : "under SKIN");
    CServedSkin skin;
    const std::string body = inModel ? "<MODEL>" + elements + "</MODEL>" : elements;
    ASSERT_TRUE(skin.Load("<SKIN>" + body + "<ACTION id='skin_set' type='Script' script='n += 10;'/>"
                          "<EXPOSED_OBJECTS object_ids='set;skin_set'/></SKIN>"))
        << skin.Messages();
    skin.Run("set");
    EXPECT_EQ(skin.Value("n"), 5) << skin.Messages();
    skin.Run("skin_set");
    EXPECT_EQ(skin.Value("n"), 15) << skin.Messages();
    skin.Serve(14);
    EXPECT_EQ(skin.Value("ticks"), 14) << skin.Messages();
    ASSERT_NE(skin.Object<DataModel::ICaptureParam>("source"), nullptr);
    skin.Object<DataModel::ICaptureParam>("source")->SetValue(21);
    skin.Serve(1);
    EXPECT_EQ(skin.Value("echo"), 42) << skin.Messages();
  }
}


// One SCRIPT that does not build reports its own error and fails the load
// (the module it belongs to does not build); the commands after it (actions,
// triggers) still compile on their own and run.
TEST(ModelSectionScripts, ABrokenScriptLeavesTheOthersWorking)
{
  for (const char* where : {"<MODEL>%</MODEL>", "%"})
  {
    SCOPED_TRACE(where);
    std::string body = where;
    body.replace(body.find('%'), 1,
                 "<PARAM id='n' max='100' exposed='true'/><SCRIPT script='void Broken( {'/>"
                 "<ACTION id='set' type='Script' script='n = 3;'/>");
    CServedSkin skin;
    EXPECT_FALSE(skin.Load("<SKIN>" + body + "<ACTION id='skin_set' type='Script' script='n += 10;'/>"
                           "<EXPOSED_OBJECTS object_ids='set;skin_set'/></SKIN>"));
    const std::string messages = skin.Messages();
    EXPECT_NE(messages.find("#1("), std::string::npos) << "the broken script's own error, with its place\n"
                                                       << messages;
    EXPECT_EQ(messages.find("Invalid configuration"), std::string::npos) << messages;
    skin.Run("set");
    EXPECT_EQ(skin.Value("n"), 3) << messages;
    skin.Run("skin_set");
    EXPECT_EQ(skin.Value("n"), 13) << messages;
  }
}
} // namespace
} // namespace Korva::AppEngine
