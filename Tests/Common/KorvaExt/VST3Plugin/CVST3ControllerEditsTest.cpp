// The plug-in's own gestures on its parameters as the host's component
// handler sees them: beginEdit, performEdit and endEdit, sent by the
// component's timer in that order whatever thread made the gesture.
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "KorvaExt/VST3Plugin/CVST3Controller.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace KorvaExt::VST3Plugin;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
namespace Definition = PluginsFilters::TrellionDefinition;

struct SHostCall
{
  char kind; // 'b'egin, 'p'erform, 'e'nd, 'r'estart
  ParamID id;
  double value;
  bool operator==(const SHostCall& other) const
  {
    return kind == other.kind && id == other.id && value == other.value;
  }
};

// Records what reaches the host; the component's own timer may call it on
// the message-loop thread while the test reads.
class CFakeComponentHandler final : public Korva::Audio::VST3Host::TVST3Object<IComponentHandler>
{
public:
  tresult PLUGIN_API beginEdit(ParamID id) override { return Record({'b', id, 0.0}); }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override { return Record({'p', id, value}); }
  tresult PLUGIN_API endEdit(ParamID id) override { return Record({'e', id, 0.0}); }
  tresult PLUGIN_API restartComponent(int32 flags) override
  {
    return Record({'r', static_cast<ParamID>(flags), 0.0});
  }

  std::vector<SHostCall> Take()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_calls, {});
  }

private:
  tresult Record(const SHostCall& call)
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(call);
    return kResultOk;
  }

  std::mutex m_lock;
  std::vector<SHostCall> m_calls;
};

struct SReleaser
{
  void operator()(CVST3Plug* plug) const { plug->release(); }
};

class CVST3ControllerEdits : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
    record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
    record.packageInfo = &Definition::GetPackageInfo();
    record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
    plug.reset(new CVST3Plug(record));
    handler = new CFakeComponentHandler();
    ASSERT_EQ(plug->GetController().setComponentHandler(handler), kResultOk);
  }

  void TearDown() override
  {
    plug.reset();
    if (handler != nullptr)
      handler->release();
  }

  Korva::Audio::Plugin::IAudioProcessor::CParam& Param(int index)
  {
    return *plug->GetProcessor().GetParameters().GetAt(index);
  }

  // Stands for a tick; returns once any tick of the component's own timer
  // has finished too, so every flushed call is recorded.
  std::vector<SHostCall> Tick()
  {
    plug->OnTimer();
    return handler->Take();
  }

  double Normalized(int index) { return plug->GetController().getParamNormalized(static_cast<ParamID>(index)); }

  std::unique_ptr<CVST3Plug, SReleaser> plug;
  CFakeComponentHandler* handler = nullptr;
};
} // namespace

TEST_F(CVST3ControllerEdits, GestureOnAnotherThreadReachesTheHostAsBeginPerformEnd)
{
  auto& param = Param(1);
  const double target = param.GetInfo().GetMin() + 0.25 * (param.GetInfo().GetMax() - param.GetInfo().GetMin());
  std::thread worker([&] {
    param.BeginCapture();
    param.SetValue(param.GetInfo().GetMax());
    param.SetValue(target); // only the latest value is owed
    param.EndCapture();
  });
  worker.join();
  const std::vector<SHostCall> expected{{'b', 1, 0.0}, {'p', 1, Normalized(1)}, {'e', 1, 0.0}};
  EXPECT_DOUBLE_EQ(Normalized(1), 0.25);
  EXPECT_EQ(Tick(), expected);
  EXPECT_TRUE(Tick().empty()) << "a flush sends what is owed once";
}

TEST_F(CVST3ControllerEdits, AnOpenGestureStaysOpenAcrossTicks)
{
  auto& param = Param(1);
  param.BeginCapture();
  param.SetValue(param.GetInfo().GetMax());
  EXPECT_EQ(Tick(), (std::vector<SHostCall>{{'b', 1, 0.0}, {'p', 1, 1.0}}));
  param.SetValue(param.GetInfo().GetMin());
  EXPECT_EQ(Tick(), (std::vector<SHostCall>{{'p', 1, 0.0}}));
  param.EndCapture();
  EXPECT_EQ(Tick(), (std::vector<SHostCall>{{'e', 1, 0.0}}));
}

TEST_F(CVST3ControllerEdits, HostSetsAndDetachedHandlersSendNothing)
{
  // The host's own change does not come back as an edit.
  ASSERT_EQ(plug->GetController().setParamNormalized(1, 0.75), kResultOk);
  EXPECT_DOUBLE_EQ(Normalized(1), 0.75);
  EXPECT_TRUE(Tick().empty());
  // Without a handler the values still move and nothing is sent later.
  plug->GetController().DetachComponentHandler();
  auto& param = Param(1);
  param.BeginCapture();
  param.SetValue(param.GetInfo().GetMin());
  param.EndCapture();
  EXPECT_TRUE(Tick().empty());
  EXPECT_DOUBLE_EQ(Normalized(1), 0.0);
  EXPECT_FALSE(plug->GetController().HasComponentHandler());
}

// Preparation happens only when what the host set up changed.
TEST_F(CVST3ControllerEdits, PreparesOnlyWhenTheSetupChanged)
{
  const struct
  {
    const char* step;
    int32 block;
    double rate;
    int32 mode;
    int preparations; // counted after the step
  } steps[] = {
      {"no rate yet", 256, 0.0, kRealtime, 0},   {"first setup", 256, 48000.0, kRealtime, 1},
      {"same setup", 256, 48000.0, kRealtime, 1}, {"larger block", 512, 48000.0, kRealtime, 2},
      {"new rate", 512, 44100.0, kRealtime, 3},  {"offline", 512, 44100.0, kOffline, 4},
      {"same again", 512, 44100.0, kOffline, 4},
  };
  for (const auto& s : steps)
  {
    ProcessSetup setup{s.mode, kSample32, s.block, s.rate};
    EXPECT_EQ(plug->setupProcessing(setup), s.rate > 0.0 ? kResultOk : kInvalidArgument) << s.step;
    EXPECT_EQ(plug->setActive(true), kResultOk) << s.step;
    EXPECT_EQ(plug->GetPreparationCount(), s.preparations) << s.step;
    EXPECT_EQ(plug->setActive(false), kResultOk) << s.step;
  }
}

// Rates nothing can run at are refused while processing, and the setup in
// use stays as it was.
TEST_F(CVST3ControllerEdits, SetupsWithImpossibleRatesAreRefused)
{
  ProcessSetup good{kRealtime, kSample32, 256, 48000.0};
  ASSERT_EQ(plug->setupProcessing(good), kResultOk);
  ASSERT_EQ(plug->setActive(true), kResultOk);
  ASSERT_EQ(plug->setProcessing(true), kResultOk);
  const int preparations = plug->GetPreparationCount();
  for (const double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
  {
    ProcessSetup bad{kRealtime, kSample32, 512, rate};
    EXPECT_EQ(plug->setupProcessing(bad), kInvalidArgument) << rate;
  }
  // Activated again, it runs on at the rate it had.
  EXPECT_EQ(plug->setProcessing(false), kResultOk);
  EXPECT_EQ(plug->setActive(false), kResultOk);
  EXPECT_EQ(plug->setActive(true), kResultOk);
  EXPECT_EQ(plug->GetPreparationCount(), preparations);
}

// The MIDI mapping's parameters take normalized values as every other
// parameter does: out-of-range values are clamped and NaN is refused.
TEST_F(CVST3ControllerEdits, MIDIMappingParametersKeepNormalizedValues)
{
  auto& controller = plug->GetController();
  const ParamID first = static_cast<ParamID>(controller.GetLayout().GetFirstProgramChangeId());
  const ParamID last = static_cast<ParamID>(controller.GetLayout().GetCount() - 1);
  const struct
  {
    double given;
    tresult answer;
    double kept;
  } cases[] = {
      {0.25, kResultOk, 0.25},
      {-1.0, kResultOk, 0.0},
      {2.0, kResultOk, 1.0},
      {std::numeric_limits<double>::infinity(), kResultOk, 1.0},
      {-std::numeric_limits<double>::infinity(), kResultOk, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), kInvalidArgument, 0.0},
  };
  for (const ParamID id : {first, last})
    for (const auto& c : cases)
    {
      EXPECT_EQ(controller.setParamNormalized(id, c.given), c.answer) << id << " " << c.given;
      EXPECT_DOUBLE_EQ(controller.getParamNormalized(id), c.kept) << id << " " << c.given;
    }
}

// The program list names each of the internals' factory presets "Program";
// indices outside them, and other lists, leave the host's text as it was.
TEST_F(CVST3ControllerEdits, TheProgramListNamesEachFactoryPreset)
{
  struct STwoPresets final : Korva::Containers::IConstCount
  {
    int GetCount() const override { return 2; }
  } presets;
  auto& controller = plug->GetController();
  controller.SetFactoryPresets(&presets);
  const ProgramListID list = CVST3Controller::kProgramListId;
  const auto nameAt = [&](ProgramListID asked, int32 index, tresult expected) {
    String128 name{};
    name[0] = u'x';
    EXPECT_EQ(controller.getProgramName(asked, index, name), expected) << index;
    std::u16string text;
    for (int i = 0; name[i] != 0; ++i)
      text += static_cast<char16_t>(name[i]);
    return text;
  };
  EXPECT_EQ(nameAt(list, 0, kResultOk), u"Program");
  EXPECT_EQ(nameAt(list, 1, kResultOk), u"Program");
  EXPECT_EQ(nameAt(list, 2, kResultOk), u"x");
  EXPECT_EQ(nameAt(list, -1, kResultOk), u"x");
  EXPECT_EQ(nameAt(list + 1, 0, kResultFalse), u"x");
}
