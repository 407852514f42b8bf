// The outside host: loads the one class of a VST3 bundle through JUCE's
// VST3 hosting, runs a stereo sine through it, saves its state, restores
// the state into a second instance and runs the same sine through that.
// It prints what it found as "key: value" lines and exits 0 only when
//   - the bundle lists a class and an instance is created and prepared,
//   - with "--passes" given, the first instance's output equals its input
//     (the product's default state passes the signal unchanged),
//   - after the host moved the first instance's parameter 1 away from its
//     value, the state is not empty, the restored instance takes it, its
//     parameters hold the first instance's values (the moved one
//     included) and its output equals the first instance's.
// With "--editor" it makes the first instance's editor and reports its
// size before the editor is on the screen: JUCE sizes its window from the
// view's getSize before it attaches the view ("editor_size: WxH").
// Usage: KorvaJuceHost BUNDLE [--passes] [--editor]
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocks = 8;

void Fill(juce::AudioBuffer<float>& buffer, int block)
{
  buffer.clear();
  for (int channel = 0; channel < std::min(2, buffer.getNumChannels()); ++channel)
    for (int k = 0; k < kBlock; ++k)
      buffer.setSample(channel, k,
                       0.25f * static_cast<float>(std::sin(0.01 * (block * kBlock + k) + channel)));
}

// The last block's first two channels after kBlocks blocks of the sine.
juce::AudioBuffer<float> Run(juce::AudioPluginInstance& instance)
{
  const int channels = std::max({2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()});
  juce::AudioBuffer<float> buffer(channels, kBlock);
  juce::MidiBuffer midi;
  for (int block = 0; block < kBlocks; ++block)
  {
    Fill(buffer, block);
    midi.clear();
    instance.processBlock(buffer, midi);
  }
  juce::AudioBuffer<float> last(2, kBlock);
  for (int channel = 0; channel < 2; ++channel)
    last.copyFrom(channel, 0, buffer, channel, 0, kBlock);
  return last;
}

float LargestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
  float largest = 0.0f;
  for (int channel = 0; channel < 2; ++channel)
    for (int k = 0; k < kBlock; ++k)
      largest = std::max(largest, std::fabs(a.getSample(channel, k) - b.getSample(channel, k)));
  return largest;
}

std::unique_ptr<juce::AudioPluginInstance> Create(juce::VST3PluginFormat& format,
                                                  const juce::PluginDescription& description)
{
  juce::String error;
  std::unique_ptr<juce::AudioPluginInstance> instance =
      format.createInstanceFromDescription(description, kRate, kBlock, error);
  if (instance == nullptr)
  {
    std::printf("error: %s\n", error.toRawUTF8());
    return nullptr;
  }
  instance->enableAllBuses();
  instance->prepareToPlay(kRate, kBlock);
  return instance;
}

void ReportEditorSize(juce::AudioPluginInstance& instance)
{
  std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
  std::printf("editor_size: %dx%d\n", editor != nullptr ? editor->getWidth() : 0,
              editor != nullptr ? editor->getHeight() : 0);
}

int Host(const juce::String& bundle, bool passes, bool editor)
{
  juce::VST3PluginFormat format;
  juce::OwnedArray<juce::PluginDescription> types;
  format.findAllTypesForFile(types, bundle);
  std::printf("classes: %d\n", types.size());
  if (types.isEmpty())
    return 1;
  const juce::PluginDescription& description = *types[0];
  std::printf("name: %s\nmaker: %s\ncategory: %s\ninstrument: %d\ninputs: %d\noutputs: %d\n",
              description.name.toRawUTF8(), description.manufacturerName.toRawUTF8(),
              description.category.toRawUTF8(), description.isInstrument ? 1 : 0, description.numInputChannels,
              description.numOutputChannels);
  std::unique_ptr<juce::AudioPluginInstance> first = Create(format, description);
  if (first == nullptr)
    return 1;
  std::printf("parameters: %d\nlatency: %d\n", first->getParameters().size(), first->getLatencySamples());
  if (editor)
    ReportEditorSize(*first);
  juce::AudioBuffer<float> input(2, kBlock);
  Fill(input, kBlocks - 1);
  const float passDifference = LargestDifference(input, Run(*first));
  std::printf("input_to_output_difference: %g\n", static_cast<double>(passDifference));
  bool good = !passes || passDifference < 1e-6f;

  // A value the restored instance can only have from the state.
  juce::AudioProcessorParameter* moved = first->getParameters()[1];
  moved->setValueNotifyingHost(moved->getValue() < 0.5f ? 0.75f : 0.25f);
  std::printf("moved_parameter: %s = %g\n", moved->getName(64).toRawUTF8(), static_cast<double>(moved->getValue()));
  const juce::AudioBuffer<float> firstOutput = Run(*first);
  juce::MemoryBlock state;
  first->getStateInformation(state);
  std::printf("state_bytes: %zu\n", state.getSize());
  good = good && state.getSize() > 0;
  std::unique_ptr<juce::AudioPluginInstance> second = Create(format, description);
  if (second == nullptr)
    return 1;
  second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
  int differentParameters = 0;
  const auto& firstParams = first->getParameters();
  const auto& secondParams = second->getParameters();
  for (int i = 0; i < std::min(firstParams.size(), secondParams.size()); ++i)
    if (std::fabs(firstParams[i]->getValue() - secondParams[i]->getValue()) > 1e-6f)
      ++differentParameters;
  std::printf("restored_parameters_differing: %d\n", differentParameters);
  const float restoredDifference = LargestDifference(firstOutput, Run(*second));
  std::printf("restored_output_difference: %g\n", static_cast<double>(restoredDifference));
  good = good && firstParams.size() == secondParams.size() && differentParameters == 0 && restoredDifference < 1e-6f;
  second->releaseResources();
  first->releaseResources();
  std::printf("result: %s\n", good ? "ok" : "failed");
  return good ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[])
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: KorvaJuceHost BUNDLE [--passes] [--editor]\n");
    return 2;
  }
  const juce::ScopedJuceInitialiser_GUI juce;
  bool passes = false;
  bool editor = false;
  for (int i = 2; i < argc; ++i)
  {
    passes = passes || juce::String(argv[i]) == "--passes";
    editor = editor || juce::String(argv[i]) == "--editor";
  }
  return Host(juce::String::fromUTF8(argv[1]), passes, editor);
}
