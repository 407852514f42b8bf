/*
 * Drives a capture through begin and end calls while listeners on its two events record what they
 * observe. One test logs a letter per event to pin how often and in which order they fire; the
 * other samples IsCapturing from inside the callbacks.
 */
#include "Korva/Core/CCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Korva::Core;

struct CLogCommand : ICommand
{
  CLogCommand(std::string* log, char name) : m_log(log), m_name(name) {}
  void Execute() override { *m_log += m_name; }
  std::string* m_log;
  char m_name;
};

TEST(CCaptureTest, CapturesDoNotNest)
{
  CCapture capture;
  std::string log;
  CLogCommand begin(&log, 'B');
  CLogCommand end(&log, 'E');
  capture.GetBeginCaptureEvent().AddListener(begin);
  capture.GetEndCaptureEvent().AddListener(end);

  capture.EndCapture(); // not capturing: nothing
  capture.BeginCapture();
  EXPECT_TRUE(capture.IsCapturing());
  // A second begin while capturing logs no further B and adds no depth, so the single EndCapture
  // below already leaves the capturing state.
  capture.BeginCapture();
  capture.EndCapture();
  EXPECT_FALSE(capture.IsCapturing());
  capture.EndCapture();
  EXPECT_EQ(log, "BE");

  capture.GetBeginCaptureEvent().RemoveListener(&begin);
  capture.GetEndCaptureEvent().RemoveListener(&end);
}

TEST(CCaptureTest, ListenersSeeTheNewState)
{
  CCapture capture;
  // Each flag starts as the opposite of the expected value, so a listener that never ran would
  // fail the test.
  bool seenAtBegin = false;
  bool seenAtEnd = true;
  struct CProbe : ICommand
  {
    CProbe(const CCapture& c, bool* seen) : capture(c), seen(seen) {}
    void Execute() override { *seen = capture.IsCapturing(); }
    const CCapture& capture;
    bool* seen;
  } atBegin(capture, &seenAtBegin), atEnd(capture, &seenAtEnd);
  capture.GetBeginCaptureEvent().AddListener(atBegin);
  capture.GetEndCaptureEvent().AddListener(atEnd);
  capture.BeginCapture();
  capture.EndCapture();
  EXPECT_TRUE(seenAtBegin);
  EXPECT_FALSE(seenAtEnd);
  capture.GetBeginCaptureEvent().RemoveListener(&atBegin);
  capture.GetEndCaptureEvent().RemoveListener(&atEnd);
}

} // namespace
