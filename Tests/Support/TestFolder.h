#pragma once

#include <string>

namespace Korva::Testing {

// A fresh temporary folder for one test, removed with everything in it when
// the object goes out of scope. Tests that touch the file system work only
// inside such a folder.
class CTestFolder
{
public:
  CTestFolder();
  ~CTestFolder();
  CTestFolder(const CTestFolder&) = delete;
  CTestFolder& operator=(const CTestFolder&) = delete;

  const std::string& GetPath() const { return m_path; }
  // The path of name inside the folder.
  std::string Join(const std::string& name) const;

private:
  std::string m_path;
};

} // namespace Korva::Testing
