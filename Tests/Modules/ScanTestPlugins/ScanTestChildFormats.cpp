// Linked into the test scanner child (RunLib's main with the test format):
// the test format stands in for the VST and VST3 hosts, its VST3 folders
// taken from KORVA_SCAN_TEST_VST3_FOLDERS.
#include "ScanTestFormat.h"

#include <cstdlib>

namespace {
using namespace Korva::Audio::PluginHost;

const Testing::CScanTestFormat& GetChildFormat()
{
  static const Testing::CScanTestFormat format(std::getenv("KORVA_SCAN_TEST_VST3_FOLDERS") != nullptr
                                                   ? std::getenv("KORVA_SCAN_TEST_VST3_FOLDERS")
                                                   : "");
  return format;
}

const bool g_registered = RegisterScanPluginFormat(EScanFormat::kVST, &GetChildFormat()) &&
                          RegisterScanPluginFormat(EScanFormat::kVST3, &GetChildFormat()) &&
                          Testing::RegisterScanTestValueClass();
} // namespace
