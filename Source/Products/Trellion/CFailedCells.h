#pragma once

#include "Products/Trellion/TrellionLayout.h"

#include <atomic>

namespace Korva::Audio::Plugin {
class IAudioPlugin;
} // namespace Korva::Audio::Plugin

namespace PluginsFilters {

// The cells whose plug-in failed in a block (threw out of its processing),
// kept for the message log: the thread that ran the cell notes it, and a
// thread outside the blocks (the plug-in's timer) writes one line per cell,
// naming the cell and its plug-in.
//
// One record per slot. A slot's chain runs on one thread at a time (the
// audio thread for PRE and POST, a row's thread for a grid cell), and a
// cell fails at most once until it is given a new value, so each record has
// one writer at a time and one reader: the noted flag hands the name over
// (release by the writer, acquire by the reader, and back again). A cell
// that fails again before its last failure was told is counted, not named.
class CFailedCells
{
public:
  // The thread that ran the cell: copies the plug-in's name (null: none).
  // Allocates nothing and takes no lock.
  void Note(int slot, const Korva::Audio::Plugin::IAudioPlugin* plugin);
  // Not the audio thread, one thread at a time: a line in the process's
  // message log for each cell noted since the last call; the number of
  // lines written.
  int Report();

private:
  static constexpr int kNameSize = 96;
  struct SRecord
  {
    std::atomic<bool> noted{false};
    char name[kNameSize] = {};
  };

  SRecord m_records[Grid::kSlots];
  // Raised after a record is noted, taken by Report: most calls find it down
  // and read no record.
  std::atomic<bool> m_anyNoted{false};
  // Failures whose record still held one not told yet.
  std::atomic<int> m_unnamed{0};
};

} // namespace PluginsFilters
