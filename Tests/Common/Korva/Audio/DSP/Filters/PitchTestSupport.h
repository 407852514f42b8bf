/*
 * Writes each signal as a raw 32-bit float file into one temporary folder, passes all the paths to
 * a single Python process and reads one frequency per line back from its output. Results are
 * matched to signals by position alone, so a caller compares the counts before it indexes.
 */
#pragma once

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace Korva::Audio::DSP::Filters::Testing {

// The strongest frequency of each signal from sample from on, measured by
// numpy (peak_frequency.py); empty when the measurement failed.
inline std::vector<double> MeasurePeakFrequencies(const std::vector<std::vector<float>>& signals, double rate,
                                                  size_t from)
{
  Korva::Testing::CTestFolder folder;
  std::string command = "\"" KORVA_SYSTEM_PYTHON "\" \"" KORVA_TEST_SOURCE_DIR
                        "/Common/Korva/Audio/DSP/Filters/peak_frequency.py\" " +
                        std::to_string(rate);
  for (size_t index = 0; index < signals.size(); ++index)
  {
    const std::string path = folder.Join("signal" + std::to_string(index) + ".f32");
    // The stream closes at the end of each pass, so the samples are on disk before the script
    // starts.
    std::ofstream file(path, std::ios::binary);
    const std::vector<float>& signal = signals[index];
    // Clamped so that a signal shorter than the skipped part gives an empty file, not a wrapped
    // size.
    const size_t start = std::min(from, signal.size());
    file.write(reinterpret_cast<const char*>(signal.data() + start),
               static_cast<std::streamsize>((signal.size() - start) * sizeof(float)));
    command += " \"" + path + "\"";
  }
  std::vector<double> frequencies;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return frequencies;
  char line[64] = {};
  while (std::fgets(line, sizeof(line), pipe) != nullptr)
    frequencies.push_back(std::stod(line));
  if (pclose(pipe) != 0)
    frequencies.clear();
  return frequencies;
}

} // namespace Korva::Audio::DSP::Filters::Testing
