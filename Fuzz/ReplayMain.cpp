// Replays files through a fuzz target in the ordinary build, so every corpus
// input and every reproducer found runs as a CTest test on each change.
// Arguments are files or folders (read recursively, in name order).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> CollectInputs(int argc, char** argv)
{
  std::vector<std::filesystem::path> inputs;
  for (int index = 1; index < argc; ++index)
  {
    const std::filesystem::path argument(argv[index]);
    if (std::filesystem::is_directory(argument))
    {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argument))
        if (entry.is_regular_file())
          inputs.push_back(entry.path());
    }
    else
    {
      inputs.push_back(argument);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes)
{
  std::ifstream stream(path, std::ios::binary);
  if (!stream)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  const auto inputs = CollectInputs(argc, argv);
  int failed = 0;
  std::vector<std::uint8_t> bytes;
  for (const auto& path : inputs)
  {
    if (!ReadWholeFile(path, bytes))
    {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      ++failed;
      continue;
    }
    // A copy of exactly the file's size, so reads past the end are caught
    // by the sanitizers as they would be under libFuzzer.
    // An empty file is passed as libFuzzer passes one: a valid pointer and
    // size 0.
    std::vector<std::uint8_t> exact(bytes.empty() ? std::vector<std::uint8_t>{0} : bytes);
    LLVMFuzzerTestOneInput(exact.data(), bytes.size());
  }
  // An empty input must be handled too.
  const std::uint8_t none = 0;
  LLVMFuzzerTestOneInput(&none, 0);
  std::printf("%d passed, %d failed\n", static_cast<int>(inputs.size()) - failed, failed);
  return failed == 0 ? 0 : 1;
}
