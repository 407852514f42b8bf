// Every test of the product core runs with a home folder of its own: the
// standalone variant creates the product's documents folder when it is
// built, and tests leave the user's folders alone.
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CTestHomeEnvironment : public testing::Environment
{
public:
  void SetUp() override
  {
    m_folder = std::make_unique<Korva::Testing::CTestFolder>();
    m_home = std::make_unique<Korva::Testing::CScopedVariable>("HOME", m_folder->GetPath());
    m_config = std::make_unique<Korva::Testing::CScopedVariable>("XDG_CONFIG_HOME", nullptr);
  }
  void TearDown() override
  {
    m_config.reset();
    m_home.reset();
    m_folder.reset();
  }

private:
  std::unique_ptr<Korva::Testing::CTestFolder> m_folder;
  std::unique_ptr<Korva::Testing::CScopedVariable> m_home;
  std::unique_ptr<Korva::Testing::CScopedVariable> m_config;
};

testing::Environment* const g_testHome = testing::AddGlobalTestEnvironment(new CTestHomeEnvironment);

} // namespace
