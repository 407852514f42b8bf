/*
 * Creates a uniquely named folder with mkdtemp, which replaces the X's of the pattern in place,
 * and deletes it on destruction.
 */
#include "Support/TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Korva::Testing {

CTestFolder::CTestFolder()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "korva-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot create a temporary test folder");
  m_path = pattern;
}

CTestFolder::~CTestFolder()
{
  std::error_code ignored;
  // With an error_code a failed removal is not thrown out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

std::string CTestFolder::Join(const std::string& name) const
{
  return m_path + "/" + name;
}

} // namespace Korva::Testing
