#pragma once

#include "Korva/Core/Text/CCharString.h"

namespace Korva::Core {

// Walks the fields of a string split at one separator, forwards or backwards.
// Consecutive separators, and a separator at either end, give empty fields; a
// source without separator gives one field and an empty source none. The
// tokenizer is itself the string holding the current field.
//
//   CCharStringTokenizer fields(text, ',');
//   for (fields.First(); !fields.IsDone(); fields.Next())
//     Use(fields.GetCurrent());
//
// The source is borrowed: it must outlive the tokenizer and not change while
// it is walked.
class CCharStringTokenizer : public CCharString
{
public:
  CCharStringTokenizer(const CCharString& source, char separator);
  CCharStringTokenizer(const CCharStringTokenizer&) = delete;
  CCharStringTokenizer& operator=(const CCharStringTokenizer&) = delete;

  void First();
  void Next();
  void Last();
  void Previous();
  bool IsDone() const { return m_done; }
  const CCharString& GetCurrent() const { return *this; }
  void SetDone();

private:
  void StepForward();
  void StepBackward();
  void SetField(const char* start, int length);
  void SetLengthKeepingEmpty();

  const CCharString* m_source;
  char m_separator;
  int m_position = 0;
  int m_direction = 0;
  bool m_done = false;
};

} // namespace Korva::Core
