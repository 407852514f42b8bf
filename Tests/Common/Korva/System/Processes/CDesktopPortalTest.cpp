// Inside a host's process items are opened through the desktop portal on the
// session bus. The tests run a bus of their own with a fake portal on it
// that records what reaches it, as the portal of a desktop would take it: a
// URI as it is, a file as a descriptor it reads on its side.
#include "Korva/System/Processes/CDesktopPortal.h"

#include "Korva/System/Processes/DesktopFunctions.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Support/CSessionBus.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Korva::System {
namespace {
namespace fs = std::filesystem;
using CClock = std::chrono::steady_clock;

int EntriesIn(const char* folder)
{
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
    ++count;
  return count;
}

// What of the process a call could leave changed behind it.
struct CProcessTraces
{
  int descriptors = EntriesIn("/proc/self/fd");
  int threads = EntriesIn("/proc/self/task");
  void (*sigpipe)(int) = CurrentSigpipeHandler();

  static void (*CurrentSigpipeHandler())(int)
  {
    struct sigaction action = {};
    ::sigaction(SIGPIPE, nullptr, &action);
    return action.sa_handler;
  }
};

class DesktopPortal : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(bus.IsRunning()) << "dbus-daemon did not start"; }

  // The portal's records of calls, without its clients' comings and goings.
  std::vector<std::string> Calls() const
  {
    std::vector<std::string> calls;
    for (const std::string& line : bus.Records())
      if (line.starts_with("Open"))
        calls.push_back(line);
    return calls;
  }
  // The recorded call with its sender taken out, and the sender.
  static std::string WithoutSender(const std::string& call, std::string* sender = nullptr)
  {
    const size_t from = call.find('\t');
    const size_t to = call.find('\t', from + 1);
    if (sender != nullptr)
      *sender = call.substr(from + 1, to - from - 1);
    return call.substr(0, from) + call.substr(to);
  }

  Testing::CSessionBus bus;
  Testing::CTestFolder folder;
  Testing::CScopedVariable address{"DBUS_SESSION_BUS_ADDRESS", bus.GetAddress()};
  IProcessOwner* const programOwner = GetProcessOwner();
  const CProcessOwnerScope guest{nullptr};
};

TEST_F(DesktopPortal, InsideAHostEachItemReachesItsPortalMethodAsItIs)
{
  ASSERT_TRUE(bus.StartPortal());
  fs::create_directories(folder.Join("Presets/Dark"));
  std::ofstream(folder.Join("Presets/Dark/-x a.preset")) << "preset";
  fs::create_symlink(folder.Join("Presets/Dark/-x a.preset"), folder.Join("link.preset"));
  const std::string preset = fs::canonical(folder.Join("Presets/Dark/-x a.preset")).string();
  const std::string presets = fs::canonical(folder.Join("Presets")).string();
  const std::string link = folder.Join("link.preset");
  const struct
  {
    const char* path;
    const char* application;
    std::string call;
  } cases[] = {
      {"https://example.org/help?a=1&b=-2#top", nullptr, "OpenURI\t\thttps://example.org/help?a=1&b=-2#top\t0"},
      {"HTTP://example.org/--help", "", "OpenURI\t\tHTTP://example.org/--help\t0"},
      {"mailto:someone@example.org?subject=Grüße", nullptr, "OpenURI\t\tmailto:someone@example.org?subject=Grüße\t0"},
      {preset.c_str(), nullptr, "OpenFile\t\t" + preset + "\tO_PATH\t0"},
      {presets.c_str(), "", "OpenFile\t\t" + presets + "\tO_PATH\t0"},
      // A link reaches the portal as the file it names.
      {link.c_str(), nullptr, "OpenFile\t\t" + preset + "\tO_PATH\t0"},
      {preset.c_str(), "Finder", "OpenDirectory\t\t" + preset + "\tO_PATH\t0"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    const size_t before = Calls().size();
    const COpenReport report = OpenInTheDesktop(c.path, c.application);
    EXPECT_TRUE(report.opened) << report.failure;
    EXPECT_EQ(report.failure, "");
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(WithoutSender(calls.back()), c.call);
  }
  EXPECT_TRUE(RevealInFinder(preset.c_str()));
  EXPECT_EQ(WithoutSender(Calls().back()), "OpenDirectory\t\t" + preset + "\tO_PATH\t0");

  // The program that owns its process keeps its own opener.
  const CProcessOwnerScope program(programOwner);
  const size_t calls = Calls().size();
  EXPECT_TRUE(OpenInTheDesktop(folder.GetPath().c_str(), "true").opened);
  EXPECT_EQ(Calls().size(), calls);
}

TEST_F(DesktopPortal, WhatNoPortalCanOpenIsRefusedBeforeTheBusWithTheReason)
{
  ASSERT_TRUE(bus.StartPortal());
  const std::string missing = folder.Join("missing.txt");
  const struct
  {
    const char* path;
    const char* application;
    std::string failure;
  } cases[] = {
      // Only a program we started could be a named application.
      {"https://example.org/", "firefox", kNoProgramsInAHost},
      {"", "gedit", kNoProgramsInAHost},
      {missing.c_str(), nullptr, "there is no such file or folder"},
      {missing.c_str(), "Finder", "there is no such file or folder"},
      {"file:///etc/passwd", nullptr, "a file is opened by its path, not by a file: address"},
      {"https://example.org/\xff\xfe", nullptr, "the address is not valid UTF-8"},
      {"", nullptr, "there is nothing to open"},
      {nullptr, nullptr, "there is nothing to open"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path != nullptr ? c.path : "<null>");
    testing::internal::CaptureStderr();
    const COpenReport report = OpenInTheDesktop(c.path, c.application);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(report.opened);
    EXPECT_EQ(report.failure, c.failure);
  }
  EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(DesktopPortal, APortalsRefusalIsReportedByItsErrorName)
{
  ASSERT_TRUE(bus.StartPortal("refuse"));
  const COpenReport report = CDesktopPortal::OpenURI("https://example.org/");
  EXPECT_FALSE(report.opened);
  EXPECT_EQ(report.failure, "the desktop portal answered org.freedesktop.portal.Error.NotAllowed");
  EXPECT_EQ(Calls().size(), 1u);
}

// Without a portal, a bus or a usable address the call answers at once,
// and the same way: nothing opened, no desktop portal answered. An address
// that would have libdbus start a program is never used.
TEST_F(DesktopPortal, WithoutAPortalOrABusTheCallAnswersFalseAtOnce)
{
  ASSERT_TRUE(bus.StartPortal("watch"));
  const std::string marker = folder.Join("started");
  const std::string starter = folder.Join("starter.sh");
  std::ofstream(starter) << "#!/bin/sh\ntouch '" << marker << "'\n";
  fs::permissions(starter, fs::perms::owner_all);
  const std::string noSocket = "unix:path=" + folder.Join("no-bus");
  const std::string starting = "unixexec:path=" + starter;
  const std::string startingSecond = noSocket + ";" + starting;
  const struct
  {
    const char* address;
    const char* runtimeFolder;
  } cases[] = {
      {bus.GetAddress().c_str(), nullptr}, // a bus without a portal
      {nullptr, nullptr},
      {nullptr, folder.GetPath().c_str()}, // a runtime folder without a bus
      {"", nullptr},
      {"not an address", nullptr},
      {noSocket.c_str(), nullptr},
      {starting.c_str(), nullptr},
      {"autolaunch:", nullptr},
      {"tcp:host=127.0.0.1,port=1", nullptr},
      {startingSecond.c_str(), nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.address != nullptr ? c.address : "<unset>");
    const Testing::CScopedVariable sessionBus("DBUS_SESSION_BUS_ADDRESS", c.address);
    const Testing::CScopedVariable runtime("XDG_RUNTIME_DIR", c.runtimeFolder);
    const auto start = CClock::now();
    const COpenReport report = OpenInTheDesktop("https://example.org/", nullptr);
    EXPECT_LT(CClock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_FALSE(report.opened);
    EXPECT_EQ(report.failure, kNoDesktopPortal);
  }
  EXPECT_FALSE(fs::exists(marker)) << "an address started a program";
  // The one connection that reached the bus came and went.
  ASSERT_TRUE(Testing::WaitFor([this] { return !bus.Records("came").empty(); }));
  const std::vector<std::string> came = bus.Records("came");
  ASSERT_EQ(came.size(), 1u);
  EXPECT_TRUE(bus.WaitForRecord("gone" + came[0].substr(4)));
}

// Where DBUS_SESSION_BUS_ADDRESS is not set the user's bus is the socket
// "bus" in the runtime folder, as libdbus finds it.
TEST_F(DesktopPortal, WithoutAnAddressTheRuntimeFoldersBusIsUsed)
{
  ASSERT_TRUE(bus.StartPortal());
  const Testing::CScopedVariable sessionBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  const Testing::CScopedVariable runtime("XDG_RUNTIME_DIR", bus.GetRuntimeFolder());
  EXPECT_TRUE(CDesktopPortal::OpenURI("https://example.org/").opened);
  EXPECT_EQ(Calls().size(), 1u);
}

// A guest leaves nothing in its host's process: the connection is closed
// (the bus sees the client go) before the call returns, no descriptor or
// thread stays, SIGPIPE is left as it was, and nothing is printed.
TEST_F(DesktopPortal, ACallLeavesNothingBehindInTheProcess)
{
  ASSERT_TRUE(bus.StartPortal());
  std::ofstream(folder.Join("a.txt")) << "a";
  const CProcessTraces before;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CDesktopPortal::OpenFile(folder.Join("a.txt").c_str()).opened);
  EXPECT_TRUE(CDesktopPortal::OpenDirectory(folder.Join("a.txt").c_str()).opened);
  EXPECT_TRUE(CDesktopPortal::OpenURI("https://example.org/").opened);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const CProcessTraces after;
  EXPECT_EQ(after.descriptors, before.descriptors);
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_EQ(after.sigpipe, before.sigpipe);
  const std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const std::string& call : calls)
  {
    std::string sender;
    (void)WithoutSender(call, &sender);
    EXPECT_TRUE(bus.WaitForRecord("gone\t" + sender)) << sender;
  }
}

TEST_F(DesktopPortal, APortalThatNeverAnswersIsGivenUpAfterTheTimeout)
{
  ASSERT_TRUE(bus.StartPortal("silent"));
  const auto start = CClock::now();
  const COpenReport report = CDesktopPortal::OpenURI("https://example.org/");
  const auto waited = CClock::now() - start;
  EXPECT_FALSE(report.opened);
  EXPECT_EQ(report.failure, kNoDesktopPortal);
  EXPECT_GE(waited, std::chrono::milliseconds(CDesktopPortal::kReplyTimeoutMs - 100));
  EXPECT_LT(waited, std::chrono::milliseconds(CDesktopPortal::kReplyTimeoutMs + 1000));
}

// The connections libdbus makes for the bus itself end the process when the
// bus goes away; the portal's connection must leave the host running and
// answer at once.
TEST_F(DesktopPortal, ABusThatGoesAwayDuringTheCallLeavesTheHostRunning)
{
  ASSERT_TRUE(bus.StartPortal("silent"));
  std::thread stopper([this] {
    ASSERT_TRUE(Testing::WaitFor([this] { return Calls().size() == 1; }));
    bus.StopDaemon();
  });
  const auto start = CClock::now();
  const COpenReport report = CDesktopPortal::OpenURI("https://example.org/");
  stopper.join();
  EXPECT_FALSE(report.opened);
  EXPECT_EQ(report.failure, kNoDesktopPortal);
  EXPECT_LT(CClock::now() - start, std::chrono::milliseconds(CDesktopPortal::kReplyTimeoutMs));
}
} // namespace
} // namespace Korva::System
