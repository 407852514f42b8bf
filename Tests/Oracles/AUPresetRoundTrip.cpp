// The C++ side of check_aupreset.py: reads every "<name>.in" in the folder
// given as ".aupreset" bytes and writes beside it "<name>.out", the XML our
// writer makes of what was read, or "<name>.err", the reason it was refused.
// Exits non-zero when a written list does not read back as the same
// dictionary, or the folder cannot be used.
#include "Korva/Audio/AUHost/CAUPresetFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using Korva::Audio::AUHost::CAUPresetFile;

namespace {
bool WriteFile(const std::filesystem::path& path, const std::string& text)
{
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  return static_cast<bool>(file);
}

// 0 when the case was handled, 1 when our own round trip broke.
int RunCase(const std::filesystem::path& input)
{
  std::ifstream file(input, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  AU::CAUDictionary dictionary;
  const auto read = CAUPresetFile::FromPropertyList(bytes.data(), bytes.size(), dictionary);
  std::filesystem::path output = input;
  if (!read)
    return WriteFile(output.replace_extension(".err"), read.problem + "\n") ? 0 : 1;
  const std::string written = CAUPresetFile::ToPropertyList(dictionary);
  AU::CAUDictionary again;
  if (!CAUPresetFile::FromPropertyList(written.data(), written.size(), again) || !(again == dictionary))
  {
    std::fprintf(stderr, "%s: what we wrote does not read back the same\n", input.c_str());
    return 1;
  }
  return WriteFile(output.replace_extension(".out"), written) ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 2 || !std::filesystem::is_directory(argv[1]))
  {
    std::fprintf(stderr, "usage: AUPresetRoundTrip FOLDER\n");
    return 2;
  }
  int broken = 0;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.path().extension() == ".in")
      broken += RunCase(entry.path());
  return broken == 0 ? 0 : 1;
}
