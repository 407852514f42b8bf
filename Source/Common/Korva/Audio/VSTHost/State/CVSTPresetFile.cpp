/*
 * Moves a VST2 plug-in's settings between the live effect and preset files. Saving captures the
 * state into a preset struct, which the format code turns into bytes. Loading parses the bytes,
 * checks the result against the effect and only then changes anything. A plug-in that declares
 * program chunks is captured as one opaque block, others as a name and parameter values per
 * program. Capturing or applying a plain bank switches the effect's programs on the way, then goes
 * back to the one selected before.
 */
#include "Korva/Audio/VSTHost/State/CVSTPresetFile.h"

#include "Korva/Audio/PluginHost/Loaders/PluginPresetFolder.h"
#include "Korva/Audio/VSTHost/VSTChunk.h"
#include "Korva/Audio/VSTHost/VSTParameterValue.h"
#include "Korva/Audio/VSTHost/VSTText.h"
#include "Korva/System/Files/WholeFiles.h"

#include <cstring>
#include <vector>

namespace Korva::Audio::VSTHost {

namespace {

constexpr size_t kProgramNameRoom = 96;

bool EndsWith(const char* text, const char* suffix)
{
  const size_t length = std::strlen(text);
  const size_t suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

} // namespace

CVSTPresetFile::CVSTPresetFile(VST2::AEffect* effect)
    : m_effect(effect), m_defaultFolder(PluginHost::DefaultPluginPresetFolder())
{}

CVSTPresetFile::~CVSTPresetFile() = default;

SVSTPresetProgram CVSTPresetFile::CaptureCurrentProgram()
{
  SVSTPresetProgram program;
  program.name = AskPluginText(m_effect, VST2::effGetProgramName, 0, kProgramNameRoom);
  // A negative count is taken as zero, since the cast to size_t would turn it into a huge vector
  // size.
  const int count = m_effect->numParams > 0 ? m_effect->numParams : 0;
  program.values.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    program.values[static_cast<size_t>(i)] = m_effect->getParameter(m_effect, i);
  return program;
}

void CVSTPresetFile::ApplyProgram(const SVSTPresetProgram& program)
{
  // The dispatcher takes a writable pointer, so the name goes into a buffer. Names read from a
  // file have at most 28 bytes, so padding to 96 leaves them terminated.
  std::vector<char> name(program.name.begin(), program.name.end());
  name.resize(kProgramNameRoom, '\0');
  m_effect->dispatcher(m_effect, VST2::effSetProgramName, 0, 0, name.data(), 0.0f);
  // A value for which VSTParameterValue gives nothing is skipped, and that parameter keeps its
  // present setting.
  for (size_t i = 0; i < program.values.size(); ++i)
    if (const std::optional<float> sent = VSTParameterValue(program.values[i]))
      m_effect->setParameter(m_effect, static_cast<int32_t>(i), *sent);
}

SVSTPreset CVSTPresetFile::Capture(bool bank)
{
  SVSTPreset preset;
  preset.uniqueID = m_effect->uniqueID;
  preset.pluginVersion = m_effect->version;
  const int programs = m_effect->numPrograms > 0 ? m_effect->numPrograms : 0;
  if ((m_effect->flags & VST2::effFlagsProgramChunks) != 0)
  {
    void* data = nullptr;
    // Index 1 asks for the current program and 0 for the whole bank. The plug-in points data at
    // its own memory, so the bytes are copied into the preset at once.
    const intptr_t size = m_effect->dispatcher(m_effect, VST2::effGetChunk, bank ? 0 : 1, 0, &data, 0.0f);
    if (data != nullptr && size > 0)
      preset.chunk.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    preset.kind = bank ? EVSTPresetKind::kChunkBank : EVSTPresetKind::kChunkProgram;
    preset.count = bank ? programs : std::max(m_effect->numParams, 0);
    if (!bank)
      preset.chunkName = AskPluginText(m_effect, VST2::effGetProgramName, 0, kProgramNameRoom);
    return preset;
  }
  // Must be read before the loop switches programs. With three programs and index 1 selected, the
  // loop visits 0 and 2 and takes slot 1 from this copy.
  const SVSTPresetProgram current = CaptureCurrentProgram();
  if (!bank)
  {
    preset.kind = EVSTPresetKind::kProgram;
    preset.programs.push_back(current);
    return preset;
  }
  preset.kind = EVSTPresetKind::kBank;
  const auto currentIndex = static_cast<int>(m_effect->dispatcher(m_effect, VST2::effGetProgram, 0, 0, nullptr, 0.0f));
  for (int i = 0; i < programs; ++i)
  {
    if (i == currentIndex)
    {
      preset.programs.push_back(current);
      continue;
    }
    m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, i, nullptr, 0.0f);
    preset.programs.push_back(CaptureCurrentProgram());
  }
  if (currentIndex >= 0)
  {
    m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, currentIndex, nullptr, 0.0f);
    // Unsaved changes of the current program survive the tour.
    ApplyProgram(current);
  }
  return preset;
}

bool CVSTPresetFile::SaveFile(const char* path)
{
  if (path == nullptr || path[0] == '\0')
    return false;
  // Only ".fxb", letter case included, makes a bank.
  const SVSTPreset preset = Capture(EndsWith(path, ".fxb"));
  return System::WriteFileReplacing(path, WriteVSTPreset(preset));
}

bool CVSTPresetFile::Fits(const SVSTPreset& preset) const
{
  if (preset.uniqueID != m_effect->uniqueID)
    return false;
  // A file with fewer values than the plug-in has parameters still fits, and only the leading
  // parameters are then set. One with more is refused, as its last indices would lie past the
  // plug-in's range.
  const size_t params = m_effect->numParams > 0 ? static_cast<size_t>(m_effect->numParams) : 0;
  for (const SVSTPresetProgram& program : preset.programs)
    if (program.values.size() > params)
      return false;
  if (preset.kind == EVSTPresetKind::kBank)
    return preset.programs.size() <= static_cast<size_t>(m_effect->numPrograms > 0 ? m_effect->numPrograms : 0);
  return true;
}

bool CVSTPresetFile::Apply(const SVSTPreset& preset)
{
  if (!Fits(preset))
    return false;
  switch (preset.kind)
  {
  // Relies on a program preset holding an entry, as both Capture and ReadVSTPreset make it.
  case EVSTPresetKind::kProgram: ApplyProgram(preset.programs[0]); return true;
  case EVSTPresetKind::kChunkProgram:
  {
    (void)HandChunkToPlugin(m_effect, /*program=*/true, preset.chunk.data(), preset.chunk.size());
    // The name is sent after the chunk, so the file's name is the last one the plug-in receives.
    std::vector<char> name(preset.chunkName.begin(), preset.chunkName.end());
    name.resize(kProgramNameRoom, '\0');
    m_effect->dispatcher(m_effect, VST2::effSetProgramName, 0, 0, name.data(), 0.0f);
    return true;
  }
  case EVSTPresetKind::kChunkBank:
  {
    (void)HandChunkToPlugin(m_effect, /*program=*/false, preset.chunk.data(), preset.chunk.size());
    return true;
  }
  case EVSTPresetKind::kBank: break;
  }
  // The selected program is left for last, so the plug-in ends on it with the file's values. With
  // three programs and 1 selected, the order is 0, 2, then 1.
  const int count = static_cast<int>(preset.programs.size());
  const auto current = static_cast<int>(m_effect->dispatcher(m_effect, VST2::effGetProgram, 0, 0, nullptr, 0.0f));
  for (int i = 0; i < count; ++i)
  {
    if (i == current)
      continue;
    m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, i, nullptr, 0.0f);
    ApplyProgram(preset.programs[static_cast<size_t>(i)]);
  }
  if (count > 0 && current >= 0)
    m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, current, nullptr, 0.0f);
  // A shorter bank may not reach the selected program: with two programs in the file and 5
  // selected, 0 and 1 are changed and 5 is selected again without new values.
  if (current >= 0 && current < count)
    ApplyProgram(preset.programs[static_cast<size_t>(current)]);
  return true;
}

bool CVSTPresetFile::LoadFile(const char* path)
{
  std::vector<unsigned char> bytes;
  if (!System::ReadWholeFile(path, bytes, PluginHost::kMaxPluginPresetFileSize))
    return false;
  SVSTPreset preset;
  if (ReadVSTPreset(bytes.data(), bytes.size(), preset) != EVSTPresetError::kNone)
    return false;
  return Apply(preset);
}

} // namespace Korva::Audio::VSTHost
