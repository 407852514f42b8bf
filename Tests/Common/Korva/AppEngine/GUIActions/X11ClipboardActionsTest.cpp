// Copy and paste actions on a real X server of the test's own: xclip reads
// the text a copy action put on the clipboard, and a paste action takes the
// text xclip set.
#include "Korva/AppEngine/GUIActions/CClipboardActions.h"

#include "../ActionTestModel.h"
#include "Support/CX11ServerTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace Korva::AppEngine::GUIActions {
namespace {
using Testing::Attributes;
using Testing::CActionTestModel;

class X11ClipboardActions : public Korva::Testing::CX11ServerTest
{
protected:
  std::string Xclip(const std::string& arguments) const
  {
    return "DISPLAY=" + m_server->GetDisplay() + " timeout 10 xclip -quiet -selection clipboard " + arguments;
  }
  // xclip waits for our answer: the loop runs while it does.
  std::string ReadWithXclip()
  {
    FILE* reader = popen(Xclip("-o -t UTF8_STRING").c_str(), "r");
    if (reader == nullptr)
      return "<no xclip>";
    std::string read;
    pollfd descriptor{fileno(reader), POLLIN, 0};
    for (int i = 0; i < 300; ++i)
    {
      Pump();
      if (poll(&descriptor, 1, 10) > 0)
      {
        char buffer[256];
        const size_t got = fread(buffer, 1, sizeof(buffer), reader);
        read.append(buffer, got);
        if (got == 0 || feof(reader))
          break;
      }
    }
    pclose(reader);
    return read;
  }
};

TEST_F(X11ClipboardActions, XclipReadsACopiedStringAndAPasteTakesWhatXclipSet)
{
  CActionTestModel model;
  model.AddParam("alive", 1);
  model.AddString("source", "copied from a model");
  auto& target = model.AddString("target", "");
  std::unique_ptr<ICustomAction> copy(CCopyObjectActionFactory().CreateAction(
      Attributes({{"object_id", "source"}, {"applicative_type", "system::text"}})));
  std::unique_ptr<ICustomAction> paste(CPasteObjectActionFactory().CreateAction(
      Attributes({{"object_id", "target"}, {"applicative_type", "system::text"}})));
  ASSERT_TRUE(model.Connect(*copy));
  ASSERT_TRUE(model.Connect(*paste));

  copy->Execute();
  EXPECT_EQ(ReadWithXclip(), "copied from a model");

  const std::string file = ::testing::TempDir() + "X11ClipboardActions-input.txt";
  std::ofstream(file) << "set by xclip";
  ASSERT_EQ(std::system((Xclip("-i '" + file + "'") + " >/dev/null 2>&1 &").c_str()), 0);
  // Until xclip owns the selection our own copy is the latest, which pastes
  // without an alert.
  for (int i = 0; i < 300; ++i)
  {
    Pump(1);
    paste->Execute();
    if (std::string(target.GetValue()) == "set by xclip")
      break;
    usleep(10000);
  }
  EXPECT_STREQ(target.GetValue(), "set by xclip");
  copy->Disconnect();
  paste->Disconnect();
}
} // namespace
} // namespace Korva::AppEngine::GUIActions
