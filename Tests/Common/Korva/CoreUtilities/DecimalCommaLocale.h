#pragma once

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <memory>
#include <string>

namespace Korva::Testing {

// Digit grouping and a decimal comma for the C++ streams, as a German user
// locale has them.
class CCommaNumPunct : public std::numpunct<char>
{
protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Runs a test with the process locale set to German (decimal comma, '.' as
// digit grouping), generated with localedef into a temporary folder so the
// machine needs no installed locales, and with a global C++ locale that
// groups digits and uses a decimal comma. Tests skip when the locale cannot
// be made.
class CDecimalCommaLocaleTest : public ::testing::Test
{
protected:
  static constexpr const char* LocaleName = "de_DE.UTF-8";

  void SetUp() override
  {
    m_folder = std::make_unique<CTestFolder>();
    const std::string command = "localedef -i de_DE -f UTF-8 '" + m_folder->Join(LocaleName) + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
      GTEST_SKIP() << "localedef could not generate " << LocaleName << " (is the 'locales' package installed?)";
    setenv("LOCPATH", m_folder->GetPath().c_str(), 1);
    if (std::setlocale(LC_ALL, LocaleName) == nullptr)
      GTEST_SKIP() << "the generated locale " << LocaleName << " could not be selected";
    // Built from a facet rather than by name: std::locale(name) leaks inside
    // glibc when LOCPATH is set, which the leak checker of sanitizer builds
    // would report.
    m_previousGlobal = std::locale::global(std::locale(std::locale::classic(), new CCommaNumPunct));
    m_active = true;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }

  void TearDown() override
  {
    if (m_active)
      std::locale::global(m_previousGlobal);
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    m_folder.reset();
  }

private:
  std::unique_ptr<CTestFolder> m_folder;
  std::locale m_previousGlobal;
  bool m_active = false;
};

} // namespace Korva::Testing
