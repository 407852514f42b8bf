/*
 * Splits a SysEx dump into consecutive events that share one time. The number of pieces is worked
 * out and checked against the limit before the first is appended, so a refused dump leaves the
 * array untouched.
 */
#include "Korva/Audio/Plugin/MIDI/SysExPieces.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::Plugin {
int AppendSysExPieces(const uint8_t* bytes, int size, double time, Core::Array<MIDI::CMIDIEvent>& events,
                      int maxEvents)
{
  if (bytes == nullptr || size <= 0)
    return 0;
  constexpr int kPiece = MIDI::CMIDIEvent::kDataCapacity;
  // A dump cut short would reach the plug-in as a message without its end.
  const int pieces = (size + kPiece - 1) / kPiece;
  if (events.GetSize() + pieces > maxEvents)
    return 0;
  int stored = 0;
  for (int offset = 0; offset < size; offset += kPiece)
  {
    const int length = std::min(kPiece, size - offset);
    const int index = events.GetSize();
    events.SetSize(index + 1);
    MIDI::CMIDIEvent& piece = events[index];
    // Clears the whole piece first, so a short last one has zeros after its data.
    std::memset(piece.GetWritableData(), 0, kPiece);
    std::memcpy(piece.GetWritableData(), bytes + offset, static_cast<size_t>(length));
    piece.SetSize(length);
    piece.SetTime(time);
    stored += length;
  }
  return stored;
}
} // namespace Korva::Audio::Plugin
