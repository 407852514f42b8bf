#include "Korva/Core/Text/CCharStringTokenizer.h"

namespace Korva::Core {

CCharStringTokenizer::CCharStringTokenizer(const CCharString& source, char separator)
    : m_source(&source), m_separator(separator)
{}

void CCharStringTokenizer::First()
{
  if (m_source->GetLength() == 0)
  {
    SetDone();
    return;
  }
  m_direction = 1;
  m_done = false;
  Clear(false);
  if (m_source->GetString()[0] == m_separator)
  {
    // The empty first field; its bounding separator is at 0.
    m_position = 0;
    SetLengthKeepingEmpty();
    return;
  }
  m_position = -1;
  StepForward();
}

void CCharStringTokenizer::Next()
{
  if (m_direction == -1)
  {
    // The position bounds the start of the field Previous gave; step over
    // that field first so that Next yields the one after it.
    m_direction = 1;
    StepForward();
  }
  StepForward();
}

void CCharStringTokenizer::Last()
{
  const int length = m_source->GetLength();
  if (length == 0)
  {
    SetDone();
    return;
  }
  m_direction = -1;
  m_position = length;
  m_done = false;
  Clear(false);
  StepBackward();
}

void CCharStringTokenizer::Previous()
{
  if (m_direction == 1)
  {
    m_direction = -1;
    StepBackward();
  }
  StepBackward();
}

void CCharStringTokenizer::SetDone()
{
  Clear(false);
  m_direction = 0;
  m_done = true;
  m_position = m_source->GetLength() + 1;
}

void CCharStringTokenizer::StepForward()
{
  const int length = m_source->GetLength();
  if (m_position >= length)
  {
    SetDone();
    return;
  }
  const char* text = m_source->GetString();
  const int start = m_position + 1;
  int end = start;
  while (end < length && text[end] != m_separator)
    ++end;
  m_position = end;
  SetField(text + start, end - start);
}

void CCharStringTokenizer::StepBackward()
{
  if (m_position < 0)
  {
    SetDone();
    return;
  }
  const char* text = m_source->GetString();
  const int end = m_position - 1;
  int separator = end;
  while (separator >= 0 && text[separator] != m_separator)
    --separator;
  m_position = separator;
  SetField(text + separator + 1, end - separator);
}

void CCharStringTokenizer::SetField(const char* start, int length)
{
  // Reuses the field's buffer from one step to the next.
  Clear(false);
  Append(start, length, false);
}

void CCharStringTokenizer::SetLengthKeepingEmpty()
{
  Append("", 0, false);
}

} // namespace Korva::Core
