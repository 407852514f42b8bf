/*
 * Checks that a capture state announces each real change once and ignores repeated calls.
 * Log-writing listeners show the order of the events, and probes show the state seen from inside a
 * notification. The listeners are stack objects declared after the capture and so destroyed before
 * it, which is why each test removes them at its end.
 */
#include "Korva/Core/Values/CCapture.h"

#include "Common/Korva/Core/LogListener.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Korva::Core;
using Korva::Testing::CLogListener;

TEST(CCaptureTest, CapturesDoNotNest)
{
  CCapture capture;
  std::string log;
  CLogListener begin(&log, 'B');
  CLogListener end(&log, 'E');
  capture.GetBeginCaptureEvent().AddListener(begin);
  capture.GetEndCaptureEvent().AddListener(end);

  capture.EndCapture(); // not capturing: nothing
  capture.BeginCapture();
  EXPECT_TRUE(capture.IsCapturing());
  capture.BeginCapture();
  // The second begin added no depth, so this single end already leaves the capturing state.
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
  bool seenAtBegin = false;
  // Starts as true so that the final check fails if the end listener never runs.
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
