#pragma once

#include "Korva/Containers/IConstValueVector.h"

#include <vector>

namespace Korva::Audio::DSP::Filters {

// Output texts of a fixed capacity each, for values published next to the
// audio: storing a text never allocates; a longer one is cut at the
// capacity, before a UTF-8 sequence it would split.
class CFixedTextValues : public virtual Containers::IConstValueVector<const char*>
{
public:
  CFixedTextValues(int count, int capacity);

  int GetCount() const override { return static_cast<int>(m_texts.size()); }
  // Never null.
  const char* GetValue(int index) const override { return m_texts[index].data(); }
  // Null stores the empty text; answers whether the text changed.
  bool SetValue(int index, const char* text);

private:
  std::vector<std::vector<char>> m_texts;
};

} // namespace Korva::Audio::DSP::Filters
