// The built effects, VST2 and VST3, in a real Linux host no one here wrote:
// Debian's Ardour 7 indexes each with its scanner and, headless (ardour7-lua
// with the "None (Dummy)" backend, ardour_render.lua), renders its own 1 kHz
// sine through it. The product's default state (the empty grid) passes its
// input, so the rendered channels 0 and 1 must be the sine Ardour renders
// on a track without the plug-in (each bounce starts at its own phase of
// the 48-sample period: the best of the 48 alignments is compared) and
// the other outputs silent. Ardour's caches and settings go to a folder of
// the test's own.
#include "Support/SanitizerBuild.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

const char* const kArdourLibraries = "/usr/lib/ardour7";
const char* const kArdourLua = "/usr/bin/ardour7-lua";
const char* const kArdourScanner = "/usr/lib/ardour7/ardour-vst-scanner";
const char* const kArdourVST3Scanner = "/usr/lib/ardour7/ardour-vst3-scanner";

// text as one word of the shell, its own quotes kept.
std::string Quote(const std::string& text)
{
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command's standard output (its errors are dropped); status its exit
// status.
std::string RunCommand(const std::string& command, int& status)
{
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr)
  {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    output.append(buffer, read);
  status = pclose(pipe);
  return output;
}

// The samples of a mono sound file, read back through sox.
std::vector<double> ReadSamples(const std::string& path)
{
  int status = 0;
  const std::string text = RunCommand("sox " + Quote(path) + " -t dat -", status);
  std::vector<double> samples;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == ';')
      continue;
    double time = 0.0;
    double value = 0.0;
    if (std::sscanf(line.c_str(), "%lf %lf", &time, &value) == 2)
      samples.push_back(value);
  }
  return samples;
}

// The smallest, over the 48 alignments of the sine's period, largest
// difference between the second halves of a and b.
double AlignedDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  double best = 1e9;
  const size_t from = a.size() / 2;
  for (size_t shift = 0; shift < 48; ++shift)
  {
    double largest = 0.0;
    for (size_t k = from; k + shift < b.size() && k < a.size() - 48; ++k)
      largest = std::max(largest, std::fabs(a[k] - b[k + shift]));
    best = std::min(best, largest);
  }
  return best;
}

double Peak(const std::vector<double>& samples)
{
  double peak = 0.0;
  for (double value : samples)
    peak = std::max(peak, std::fabs(value));
  return peak;
}

struct SArdourCase
{
  const char* format;      // Ardour's plug-in type
  std::string plugin;      // the module or bundle
  const char* pathVariable; // where Ardour looks for the format
  const char* scanner;
  const char* scannerOption;
  const char* found;       // what the scanner prints
  const char* name;        // what Ardour calls the plug-in
};

void RenderThroughArdour(const SArdourCase& item)
{
  char pattern[] = "/tmp/korva-ardour-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const fs::path plugin = item.plugin;
  const std::string environment = "env XDG_CACHE_HOME=" + Quote((folder / "cache").string()) +
                                  " XDG_CONFIG_HOME=" + Quote((folder / "config").string()) +
                                  " LD_LIBRARY_PATH=" + kArdourLibraries + " " + item.pathVariable + "=" +
                                  Quote(plugin.parent_path().string()) + " ";

  int status = 0;
  const std::string scan =
      RunCommand(environment + item.scanner + " " + item.scannerOption + " " + Quote(plugin.string()), status);
  EXPECT_EQ(status, 0) << scan;
  EXPECT_NE(scan.find(item.found), std::string::npos) << scan;

  const std::string render =
      RunCommand(environment + "timeout 120 " + kArdourLua + " " + Quote(KORVA_ARDOUR_RENDER_SCRIPT) + " " +
                     Quote((folder / "session").string()) + " " + Quote(item.name) + " " + item.format,
                 status);
  ASSERT_EQ(status, 0) << render;
  EXPECT_NE(render.find(std::string("loaded: ") + item.name), std::string::npos) << render;
  EXPECT_NE(render.find("streams: 2 8"), std::string::npos) << render;
  std::map<std::string, std::string> files;
  size_t at = 0;
  while ((at = render.find("bounced ", at)) != std::string::npos)
  {
    const size_t colon = render.find(": ", at);
    const size_t end = render.find('\n', colon);
    files[render.substr(at + 8, colon - at - 8)] = render.substr(colon + 2, end - colon - 2);
    at = end;
  }
  ASSERT_EQ(files.size(), 10u) << render; // 8 outputs with the plug-in, 2 without

  for (int channel = 0; channel < 2; ++channel)
  {
    SCOPED_TRACE(channel);
    const std::vector<double> through = ReadSamples(files["with " + std::to_string(channel)]);
    const std::vector<double> direct = ReadSamples(files["without " + std::to_string(channel)]);
    ASSERT_EQ(through.size(), 48000u);
    ASSERT_EQ(direct.size(), 48000u);
    EXPECT_NEAR(Peak(direct), std::pow(10.0, -18.0 / 20.0), 1e-3) << "the generator's sine";
    EXPECT_LT(AlignedDifference(through, direct), 1e-6);
  }
  for (int channel = 2; channel < 8; ++channel)
    EXPECT_EQ(Peak(ReadSamples(files["with " + std::to_string(channel)])), 0.0) << channel;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

TEST(VSTPluginArdour, ArdourScansAndRendersBothEffectsAsTheGridComputes)
{
  if (KORVA_SANITIZER_BUILD)
    GTEST_SKIP() << "Ardour cannot load modules built with a sanitizer";
  if (!fs::exists(kArdourLua) || !fs::exists(kArdourScanner) || std::system("command -v sox >/dev/null") != 0)
    GTEST_SKIP() << "Ardour 7 or sox is not installed";
  const SArdourCase cases[] = {
      // The VST2 scanner prints the id's bytes in reverse ('1kh1').
      {"LXVST", KORVA_VST_EFFECT_MODULE, "LXVST_PATH", kArdourScanner, "-f", "Found Plugin: '1hk1' VT Trellion",
       "VT Trellion"},
      {"VST3", KORVA_VST3_EFFECT_BUNDLE, "VST3_PATH", kArdourVST3Scanner, "", "Found Plugin: Vantrel's Trellion",
       "Vantrel's Trellion"},
  };
  for (const SArdourCase& item : cases)
  {
    SCOPED_TRACE(item.format);
    RenderThroughArdour(item);
  }
}

} // namespace
