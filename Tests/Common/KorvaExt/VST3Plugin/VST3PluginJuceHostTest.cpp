// The built bundles in a host no one here wrote: a console host built with
// Debian's JUCE (Tests/Modules/JuceVST3Host) scans each bundle, processes a
// sine through it, saves its state with a moved parameter and restores it
// into a second instance. The host reports "key: value" lines; the table
// says what each deliverable must show.
#include "Support/CXvfb.h"
#include "Support/SanitizerBuild.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The host's report; display, when given, is the X display it runs on.
std::map<std::string, std::string> RunJuceHost(const std::string& bundle, bool passes, int& status,
                                               const std::string& options = "", const std::string& display = "")
{
  const std::string environment = display.empty() ? "" : "DISPLAY='" + display + "' ";
  const std::string command = environment + "'" + KORVA_JUCE_VST3_HOST + "' '" + bundle + "'" +
                              (passes ? " --passes" : "") + options + " 2>/dev/null";
  std::map<std::string, std::string> report;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
  {
    status = -1;
    return report;
  }
  char line[512];
  while (std::fgets(line, sizeof(line), pipe) != nullptr)
  {
    std::string text(line);
    const size_t colon = text.find(": ");
    if (colon == std::string::npos)
      continue;
    std::string value = text.substr(colon + 2);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
      value.pop_back();
    report[text.substr(0, colon)] = value;
  }
  status = pclose(pipe);
  return report;
}

TEST(VST3PluginJuceHost, LoadsProcessesAndRestoresBothBundles)
{
  if (KORVA_SANITIZER_BUILD)
    GTEST_SKIP() << "the JUCE host cannot load modules built with a sanitizer";
  const struct
  {
    const char* bundle;
    bool passes; // the default state passes the input unchanged
    const char* category;
    const char* instrument;
    const char* inputs;
    const char* outputs;
  } cases[] = {
      {KORVA_VST3_EFFECT_BUNDLE, true, "Fx", "0", "9", "8"},
      {KORVA_VST3_INSTRUMENT_BUNDLE, false, "Instrument", "1", "8", "16"},
  };
  for (const auto& item : cases)
  {
    SCOPED_TRACE(item.bundle);
    int status = 0;
    std::map<std::string, std::string> report = RunJuceHost(item.bundle, item.passes, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report["classes"], "1");
    EXPECT_EQ(report["maker"], "Vantrel Audio");
    EXPECT_EQ(report["category"], item.category);
    EXPECT_EQ(report["instrument"], item.instrument);
    EXPECT_EQ(report["inputs"], item.inputs);
    EXPECT_EQ(report["outputs"], item.outputs);
    EXPECT_EQ(report["restored_parameters_differing"], "0");
    EXPECT_EQ(report["restored_output_difference"], "0");
    EXPECT_EQ(report["result"], "ok");
    if (item.passes)
    {
      EXPECT_EQ(report["input_to_output_difference"], "0");
    }
  }
}

// JUCE sizes the editor's window from getSize before it attaches the view:
// the answer is the editor's real size.
TEST(VST3PluginJuceHost, SizesTheEditorFromGetSizeBeforeAttaching)
{
  if (KORVA_SANITIZER_BUILD)
    GTEST_SKIP() << "the JUCE host cannot load modules built with a sanitizer";
  Korva::Testing::CXvfb server("1600x900x24");
  ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
  int status = 0;
  std::map<std::string, std::string> report =
      RunJuceHost(KORVA_VST3_EFFECT_BUNDLE, false, status, " --editor", server.GetDisplay());
  EXPECT_EQ(status, 0);
  int width = 0;
  int height = 0;
  ASSERT_EQ(std::sscanf(report["editor_size"].c_str(), "%dx%d", &width, &height), 2) << report["editor_size"];
  EXPECT_GT(width, 800) << "the default skin's size, not 0 x 0";
  EXPECT_GT(height, 400);
}

} // namespace
