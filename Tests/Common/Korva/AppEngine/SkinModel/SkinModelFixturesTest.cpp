// Each fixture under Fixtures/ is a model document of one element family,
// with good and broken elements, read in its two passes as a model load
// does; the errors and warnings it logs must be exactly those of its golden
// log (one "E: " or "W: " line per message, in order). With
// KORVA_UPDATE_GOLDEN set in the environment the logs are written instead,
// for a person to review. The fixtures' folder reads "<fixtures>" in them, so
// that they hold wherever the tree is checked out.
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/COpenUrlFunctionWrapperCommand.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace Korva::AppEngine {
namespace {
std::string ReadFile(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string WithoutFixturesFolder(std::string text)
{
  const std::string folder = KORVA_SKIN_MODEL_FIXTURES;
  for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
    text.replace(at, folder.size(), "<fixtures>");
  return text;
}

std::string ErrorsAndWarnings(const CoreUtilities::CMemMessageLog& log)
{
  std::string lines;
  for (int i = 0; i < log.GetMessageCount(); ++i)
  {
    const int type = log.GetMessageType(i);
    if (type == Core::IMessageLog::kError || type == Core::IMessageLog::kWarning)
      lines += std::string(type == Core::IMessageLog::kError ? "E: " : "W: ") +
               WithoutFixturesFolder(log.GetMessageText(i)) + "\n";
  }
  return lines;
}

class SkinModelFixtures : public ::testing::TestWithParam<const char*>
{};

TEST_P(SkinModelFixtures, LogExactlyTheirGoldenMessages)
{
  const std::string base = std::string(KORVA_SKIN_MODEL_FIXTURES) + "/" + GetParam();
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser(&log);
  Testing::CManualTimerProvider timers;
  Testing::CManualInvoker invoker;
  CSkinModel model(&timers, &invoker, nullptr, &log);
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ParseModel((base + ".xml").c_str(), true);
  }
  const std::string logged = ErrorsAndWarnings(log);
  if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
  {
    std::ofstream(base + ".log") << logged;
    GTEST_SKIP() << "golden log written";
  }
  EXPECT_EQ(logged, ReadFile(base + ".log"));
}

INSTANTIATE_TEST_SUITE_P(Families, SkinModelFixtures,
                         ::testing::Values("values", "actions", "selectors", "groups", "collections",
                                           "collection-items", "links", "links-ends"));
} // namespace
} // namespace Korva::AppEngine
