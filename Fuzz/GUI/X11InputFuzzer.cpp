// What the X server sends about input (keysyms, modifier states, buttons,
// positions, times) through the back end's translation: every key has a
// virtual key of the toolkit's list and a text that is valid UTF-8 without
// stray control characters; states give only the four modifier bits;
// positions in units keep their order and lie within one unit of
// pixels / scale; click series grow one press at a time; the desktop's
// scale settings give a scale within bounds whatever their text.

#include "FuzzCheck.h"

#include "Platform/CoreFoundation/UnicodeText.h"
#include "Platform/X11/X11Input.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {
namespace X = Korva::Platform::X11;

template <typename T>
T Take(const uint8_t*& data, size_t& size)
{
  T value{};
  const size_t count = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, count);
  data += count;
  size -= count;
  return value;
}

void CheckKey(unsigned long keysym)
{
  const int key = X::VirtualKeyOfKeysym(keysym);
  KORVA_FUZZ_CHECK(key >= 0 && key <= 38);
  const std::string text = X::TextOfKeysym(keysym);
  if (text.empty())
    return;
  std::unique_ptr<char[]> valid(Korva::Platform::CreatePrecomposedUTF8(text.c_str()));
  KORVA_FUZZ_CHECK(valid != nullptr);
  if (text.size() == 1)
  {
    const auto byte = static_cast<unsigned char>(text[0]);
    KORVA_FUZZ_CHECK(byte >= 0x20 || byte == 3 || byte == 9 || byte == 13 || byte == 27);
  }
  // A modifier key types nothing.
  KORVA_FUZZ_CHECK(!X::IsModifierKeysym(keysym));
}

// The input read as the desktop's settings: any text gives a finite scale
// within bounds (a whole one from GDK_SCALE), and with both set the result
// is one of the two.
void CheckScale(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size < 32 ? size : 32);
  const double fromDpi = X::ScaleOfSettings(nullptr, text.c_str());
  KORVA_FUZZ_CHECK(std::isfinite(fromDpi) && fromDpi >= X::kMinimumScale && fromDpi <= X::kMaximumScale);
  const double fromGdk = X::ScaleOfSettings(text.c_str(), nullptr);
  KORVA_FUZZ_CHECK(fromGdk == std::floor(fromGdk) && fromGdk >= 1 && fromGdk <= X::kMaximumScale);
  const double fromBoth = X::ScaleOfSettings(text.c_str(), text.c_str());
  KORVA_FUZZ_CHECK(fromBoth == fromGdk || fromBoth == fromDpi);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CheckScale(data, size);
  X::CClickCounter clicks;
  int lastCount = 0;
  while (size > 0)
  {
    const auto keysym = Take<uint32_t>(data, size);
    const auto state = Take<uint16_t>(data, size);
    const auto button = Take<uint8_t>(data, size);
    const auto pixels = Take<int16_t>(data, size);
    const auto scaleStep = Take<uint8_t>(data, size);
    const auto time = Take<uint16_t>(data, size);
    CheckKey(keysym);
    KORVA_FUZZ_CHECK((X::ModifiersOfState(state) & ~0xFu) == 0);
    KORVA_FUZZ_CHECK((X::ButtonsOfState(state) & ~0x7u) == 0);
    const int index = X::ButtonIndexOfXButton(button);
    bool horizontal = false;
    const int step = X::WheelStepOfXButton(button, horizontal);
    KORVA_FUZZ_CHECK(index >= -1 && index <= 4 && step >= -1 && step <= 1 && (step == 0 || index == -1));
    const double scale = 1.0 + (scaleStep % 8) * 0.25;
    const int units = X::UnitsOfPixels(pixels, scale);
    KORVA_FUZZ_CHECK(std::abs(units - pixels / scale) < 1.0 + 1e-6);
    KORVA_FUZZ_CHECK(X::UnitsOfPixels(pixels + 1, scale) >= units);
    if (index >= 0)
    {
      const int count = clicks.Press(index, time, pixels, 0);
      KORVA_FUZZ_CHECK(count >= 1 && (count == 1 || count == lastCount + 1));
      lastCount = count;
    }
  }
  return 0;
}
