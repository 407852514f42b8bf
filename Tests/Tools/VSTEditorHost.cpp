// A small VST2 host for the window scripts: it loads a module, makes one
// instance, runs it on an audio thread of its own (48 kHz, blocks of 256,
// about in real time) and opens its editor in a top-level X window titled
// "VSTEditorHost", which its main thread drives with effEditIdle, as a host
// does. Lines on standard input drive it:
//
//   cc <channel 1-16> <controller> <value>   a controller in the next block
//   state <file>                            the state chunk written to file
//   quit                                    editor closed, instance closed
//
// Each line is answered on standard output with "ok <command>" once done
// ("ok cc" once the block that carried it was processed). The program
// links nothing of ours.
//
// Usage: VSTEditorHost <module>
#include "Platform/VST2/VST2Interface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr int kBlock = 256;
constexpr float kSampleRate = 48000.0f;

intptr_t HostCallback(VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  switch (opcode)
  {
  case VST2::audioMasterVersion:
    return 2400;
  case VST2::audioMasterGetSampleRate:
    return static_cast<intptr_t>(kSampleRate);
  case VST2::audioMasterGetBlockSize:
    return kBlock;
  default:
    return 0;
  }
}

// The controllers waiting for the next block, and the count of those
// processed, for the main thread to wait on.
struct SMIDIQueue
{
  std::mutex lock;
  std::condition_variable processed;
  std::vector<VST2::VstMidiEvent> waiting;
  long sent = 0;
  long done = 0;
};

class CAudioThread
{
public:
  CAudioThread(VST2::AEffect& effect, SMIDIQueue& queue) : m_effect(effect), m_queue(queue)
  {
    m_thread = std::thread([this] { Run(); });
  }
  ~CAudioThread()
  {
    m_stop = true;
    m_thread.join();
  }

private:
  void Run()
  {
    const int inputs = m_effect.numInputs;
    const int outputs = m_effect.numOutputs;
    std::vector<std::vector<float>> in(inputs, std::vector<float>(kBlock)), out(outputs, std::vector<float>(kBlock));
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
      inPointers.push_back(channel.data());
    for (auto& channel : out)
      outPointers.push_back(channel.data());
    const auto period = std::chrono::microseconds(static_cast<long>(1e6 * kBlock / kSampleRate));
    auto next = std::chrono::steady_clock::now();
    while (!m_stop)
    {
      std::vector<VST2::VstMidiEvent> events;
      long sent = 0;
      {
        const std::lock_guard<std::mutex> guard(m_queue.lock);
        events.swap(m_queue.waiting);
        sent = m_queue.sent;
      }
      if (!events.empty())
      {
        // The block of pointers is allocated to the events' number.
        std::vector<char> storage(sizeof(VST2::VstEvents) + events.size() * sizeof(VST2::VstEvent*));
        auto* block = reinterpret_cast<VST2::VstEvents*>(storage.data());
        block->numEvents = static_cast<int32_t>(events.size());
        block->reserved = 0;
        for (size_t i = 0; i < events.size(); ++i)
          VST2::EventList(*block)[i] = reinterpret_cast<VST2::VstEvent*>(&events[i]);
        m_effect.dispatcher(&m_effect, VST2::effProcessEvents, 0, 0, block, 0.0f);
      }
      m_effect.processReplacing(&m_effect, inPointers.data(), outPointers.data(), kBlock);
      if (!events.empty())
      {
        const std::lock_guard<std::mutex> guard(m_queue.lock);
        m_queue.done = sent;
        m_queue.processed.notify_all();
      }
      next += period;
      std::this_thread::sleep_until(next);
    }
  }

  VST2::AEffect& m_effect;
  SMIDIQueue& m_queue;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

struct SEditorRect
{
  int16_t top, left, bottom, right;
};

bool WriteState(VST2::AEffect& effect, const std::string& path)
{
  void* chunk = nullptr;
  const intptr_t size = effect.dispatcher(&effect, VST2::effGetChunk, 0, 0, &chunk, 0.0f);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written = size <= 0 || chunk == nullptr || std::fwrite(chunk, 1, size, file) == static_cast<size_t>(size);
  return std::fclose(file) == 0 && written;
}

// One line of standard input; false at its end or on "quit".
bool RunCommand(const std::string& line, VST2::AEffect& effect, SMIDIQueue& queue)
{
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "quit")
    return false;
  if (command.empty())
    return true;
  if (command == "cc")
  {
    int channel = 1, controller = 0, value = 0;
    words >> channel >> controller >> value;
    VST2::VstMidiEvent event{};
    event.type = VST2::kVstMidiType;
    event.byteSize = sizeof(event);
    event.midiData[0] = static_cast<char>(0xB0 | ((channel - 1) & 0x0F));
    event.midiData[1] = static_cast<char>(controller & 0x7F);
    event.midiData[2] = static_cast<char>(value & 0x7F);
    std::unique_lock<std::mutex> guard(queue.lock);
    queue.waiting.push_back(event);
    const long mine = ++queue.sent;
    queue.processed.wait_for(guard, std::chrono::seconds(5), [&] { return queue.done >= mine; });
  }
  else if (command == "state")
  {
    std::string path;
    words >> path;
    if (!WriteState(effect, path))
    {
      std::printf("failed %s\n", command.c_str());
      std::fflush(stdout);
      return true;
    }
  }
  else
  {
    std::printf("unknown %s\n", command.c_str());
    std::fflush(stdout);
    return true;
  }
  std::printf("ok %s\n", command.c_str());
  std::fflush(stdout);
  return true;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <module>\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
  {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<VST2::EntryProc>(dlsym(module, "VSTPluginMain"));
  VST2::AEffect* effect = entry != nullptr ? entry(&HostCallback) : nullptr;
  if (effect == nullptr || effect->magic != VST2::kEffectMagic || (effect->flags & VST2::effFlagsHasEditor) == 0)
  {
    std::fprintf(stderr, "no instance with an editor\n");
    return 1;
  }
  const auto dispatch = [effect](int32_t opcode, intptr_t value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
  };
  dispatch(VST2::effOpen, 0, nullptr, 0.0f);
  dispatch(VST2::effSetSampleRate, 0, nullptr, kSampleRate);
  dispatch(VST2::effSetBlockSize, kBlock, nullptr, 0.0f);
  dispatch(VST2::effMainsChanged, 1, nullptr, 0.0f);
  dispatch(VST2::effStartProcess, 0, nullptr, 0.0f);

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
  {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  SEditorRect* rect = nullptr;
  dispatch(VST2::effEditGetRect, 0, &rect, 0.0f);
  const int width = rect != nullptr && rect->right > rect->left ? rect->right - rect->left : 800;
  const int height = rect != nullptr && rect->bottom > rect->top ? rect->bottom - rect->top : 600;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
  XStoreName(display, window, "VSTEditorHost");
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XSync(display, False);
  dispatch(VST2::effEditOpen, 0, reinterpret_cast<void*>(window), 0.0f);
  // The size of the skin loaded by the opening.
  rect = nullptr;
  dispatch(VST2::effEditGetRect, 0, &rect, 0.0f);
  if (rect != nullptr && rect->right > rect->left && rect->bottom > rect->top)
    XResizeWindow(display, window, rect->right - rect->left, rect->bottom - rect->top);
  XSync(display, False);

  SMIDIQueue queue;
  int status = 0;
  {
    CAudioThread audio(*effect, queue);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string pending;
    for (bool running = true; running;)
    {
      dispatch(VST2::effEditIdle, 0, nullptr, 0.0f);
      while (XPending(display) > 0)
      {
        XEvent event;
        XNextEvent(display, &event);
      }
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (poll(&input, 1, 10) <= 0)
        continue;
      char buffer[256];
      const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
      if (count <= 0)
        break;
      pending.append(buffer, static_cast<size_t>(count));
      for (size_t end = pending.find('\n'); running && end != std::string::npos; end = pending.find('\n'))
      {
        running = RunCommand(pending.substr(0, end), *effect, queue);
        pending.erase(0, end + 1);
      }
    }
    dispatch(VST2::effEditClose, 0, nullptr, 0.0f);
  }
  dispatch(VST2::effStopProcess, 0, nullptr, 0.0f);
  dispatch(VST2::effMainsChanged, 0, nullptr, 0.0f);
  dispatch(VST2::effClose, 0, nullptr, 0.0f);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  dlclose(module);
  std::printf("closed\n");
  return status;
}
