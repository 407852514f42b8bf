// The peer: a gain with a polarity switch and a choice of latency, counting
// the notes it receives into an output value the host can read back from its
// state, and an editor with a knob on the gain. Everything is done through
// JUCE's own classes so the plug-in behaves as a typical JUCE-built VST3 does.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {
// This one number is the latency told to the host, the length of the delay line and the wrap point
// of its position; the three must stay equal or the host's compensation would be off.
constexpr int kLatencySamples = 32;

juce::AudioProcessorValueTreeState::ParameterLayout MakeLayout()
{
  juce::AudioProcessorValueTreeState::ParameterLayout layout;
  layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{"gain", 1}, "Gain",
    juce::NormalisableRange<float>(0.0f, 2.0f), 1.0f));
  layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{"invert", 1}, "Invert", false));
  layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{"mode", 1}, "Mode",
    juce::StringArray{"Clean", "Warm", "Hot"}, 0));
  return layout;
}

// A knob on the gain over a two-colour background with the plug-in's name:
// plain to recognise in a screenshot (teal top, dark bottom).
class CPeerEditor final : public juce::AudioProcessorEditor
{
public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 220;

  CPeerEditor(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor(processor), m_gainAttachment(state, "gain", m_gain)
  {
    m_gain.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    m_gain.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 80, 20);
    addAndMakeVisible(m_gain);
    // Setting the size calls resized, which lays out the knob, so it comes last.
    setSize(kWidth, kHeight);
  }

  void paint(juce::Graphics& g) override
  {
    g.fillAll(juce::Colour(0xff202830));
    g.setColour(juce::Colour(0xff20a0a0));
    g.fillRect(0, 0, getWidth(), getHeight() / 4);
    g.setColour(juce::Colours::white);
    g.setFont(18.0f);
    g.drawText("KorvaJucePeer", 0, 0, getWidth(), getHeight() / 4, juce::Justification::centred);
  }

  // At 360 by 220 the band ends at 55 and the knob fills 120 to 240 across and 65 to 205 down,
  // clear of the band and the edge.
  void resized() override { m_gain.setBounds(getWidth() / 2 - 60, getHeight() / 4 + 10, 120, 140); }

private:
  juce::Slider m_gain;
  // Declared after the slider so that it is built later and destroyed first; the attachment uses
  // the slider until its own end.
  juce::AudioProcessorValueTreeState::SliderAttachment m_gainAttachment;
};

class CPeerProcessor final : public juce::AudioProcessor
{
public:
  CPeerProcessor()
    : juce::AudioProcessor(BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      m_state(*this, nullptr, "PeerState", MakeLayout())
  {
    // These pointers refer to values owned by m_state and stay valid as long as it does. An ID
    // missing from MakeLayout would give null here, which processBlock would dereference.
    m_gain = m_state.getRawParameterValue("gain");
    m_invert = m_state.getRawParameterValue("invert");
    setLatencySamples(kLatencySamples);
  }

  const juce::String getName() const override { return "KorvaJucePeer"; }
  bool acceptsMidi() const override { return true; }
  bool producesMidi() const override { return false; }
  double getTailLengthSeconds() const override { return 0.0; }
  int getNumPrograms() override { return 1; }
  int getCurrentProgram() override { return 0; }
  void setCurrentProgram(int) override {}
  const juce::String getProgramName(int) override { return "Default"; }
  void changeProgramName(int, const juce::String&) override {}
  bool hasEditor() const override { return true; }
  juce::AudioProcessorEditor* createEditor() override { return new CPeerEditor(*this, m_state); }

  // Input and output must match because processBlock works in place with one delay line per input
  // channel: stereo to stereo passes, mono to stereo is refused.
  bool isBusesLayoutSupported(const BusesLayout& layouts) const override
  {
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
  }

  void prepareToPlay(double, int maximumBlock) override
  {
    const int channels = std::max(1, getTotalNumInputChannels());
    m_delay.setSize(channels, kLatencySamples);
    // Audio left from an earlier run would otherwise come out in the first 32 samples.
    m_delay.clear();
    m_delayPosition = 0;
    m_scratch.setSize(channels, std::max(1, maximumBlock));
  }

  void releaseResources() override {}

  // The output is the input delayed by the declared latency, times the gain.
  void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
  {
    // A note-on with velocity 0 is a note-off by MIDI convention and is not counted.
    for (const auto metadata : midi)
      if (metadata.getMessage().isNoteOn())
        m_notesReceived.fetch_add(1);
    const float gain = m_gain->load() * (m_invert->load() > 0.5f ? -1.0f : 1.0f);
    const int channels = std::min(buffer.getNumChannels(), m_delay.getNumChannels());
    const int samples = buffer.getNumSamples();
    int position = m_delayPosition;
    for (int channel = 0; channel < channels; ++channel)
    {
      float* data = buffer.getWritePointer(channel);
      float* line = m_delay.getWritePointer(channel);
      // Channels share one position, so each starts from the same slot; the end value is stored
      // after the last channel.
      position = m_delayPosition;
      for (int i = 0; i < samples; ++i)
      {
        // The slot is read before it is overwritten, so it still holds the input from 32 samples
        // earlier: what goes into slot 0 at sample 0 comes out at sample 32.
        const float delayed = line[position];
        line[position] = data[i];
        data[i] = delayed * gain;
        position = (position + 1) % kLatencySamples;
      }
    }
    m_delayPosition = position;
    for (int channel = channels; channel < buffer.getNumChannels(); ++channel)
      buffer.clear(channel, 0, samples);
  }

  void getStateInformation(juce::MemoryBlock& destination) override
  {
    auto tree = m_state.copyState();
    // The count goes into the copy, so the live parameter tree does not change.
    tree.setProperty("notesReceived", m_notesReceived.load(), nullptr);
    if (auto xml = tree.createXml())
      copyXmlToBinary(*xml, destination);
  }

  void setStateInformation(const void* data, int size) override
  {
    // Data that does not parse or has another root tag is ignored and the current state stays. The
    // running note count is not set from the saved one.
    if (auto xml = getXmlFromBinary(data, size))
      if (xml->hasTagName(m_state.state.getType()))
        m_state.replaceState(juce::ValueTree::fromXml(*xml));
  }

private:
  juce::AudioProcessorValueTreeState m_state;
  std::atomic<float>* m_gain = nullptr;
  std::atomic<float>* m_invert = nullptr;
  std::atomic<int> m_notesReceived{0};
  juce::AudioBuffer<float> m_delay;
  juce::AudioBuffer<float> m_scratch;
  int m_delayPosition = 0;
};
} // namespace

// JUCE's plug-in wrapper calls this and takes ownership of the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
  return new CPeerProcessor();
}
