// The swept filters of the modulation effects against scipy: the sweep
// filter with its LFO held at known values, the wah at points of its pedal
// travel and the rotator's low-pass with the rotor stopped. Each case is
// written as one JSON line; modulation_filters.py filters the same input
// with the textbook section (the audio-EQ cookbook, scipy.signal.butter)
// and compares.
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CQuorlWah.h"
#include "Korva/Audio/DSP/Filters/Modulation/CRotator.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleAutoFilter.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// One channel of uniform noise within half of full scale. The fixed seed repeats the same input on
// each run, and the noise excites the whole spectrum, so a wrong response shows at any frequency.
Signal NoiseSignal(int samples)
{
  std::mt19937 random(11);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  Signal signal(1, std::vector<float>(static_cast<size_t>(samples)));
  for (float& sample : signal[0])
    sample = noise(random);
  return signal;
}

// One JSON object per line: named numbers and arrays of numbers.
class CCaseWriter
{
public:
  // Opens the object and leaves it open; since "kind" is already there, each later member can
  // begin with a comma. Names are written without escaping, so they must not contain quotes or
  // backslashes.
  explicit CCaseWriter(const char* kind) { m_text << "{\"kind\":\"" << kind << "\""; }

  CCaseWriter& Number(const char* name, double value)
  {
    // 17 significant digits let a double survive the trip through text unchanged, so the
    // comparison sees no rounding from the file.
    m_text.precision(17);
    m_text << ",\"" << name << "\":" << value;
    return *this;
  }
  template <class T>
  CCaseWriter& Numbers(const char* name, const std::vector<T>& values)
  {
    m_text.precision(17);
    m_text << ",\"" << name << "\":[";
    for (size_t index = 0; index < values.size(); ++index)
      m_text << (index > 0 ? "," : "") << static_cast<double>(values[index]);
    m_text << "]";
    return *this;
  }
  // Closes the object in the returned copy only; the stored text stays open. The newline keeps one
  // case per line.
  std::string Line() const { return m_text.str() + "}\n"; }

private:
  std::ostringstream m_text;
};

// Frequencies in Hz at which the wah's displayed curve is sampled; they are written with each
// case, so the script evaluates the same points.
const std::vector<double> kGrid = {50, 200, 400, 700, 1000, 2200, 4000, 8000, 15000};

// Appends 29 lines: a grid of 2 rates, 4 types and 3 resonances with depth 0, then five single
// cases. Each case gets a new filter, so no state carries over.
void AddSweepCases(std::string& cases, const Signal& input)
{
  struct Case
  {
    double fs;
    double type;
    double freq;
    double resonance;
    double depth;
    double dephase; // 75: the LFO held at +1, 25: at -1
    double gain;
  };
  std::vector<Case> list;
  for (double fs : {44100.0, 48000.0})
    for (double type : {0.0, 1.0, 2.0, 3.0})
      for (double resonance : {0.0, 50.0, 100.0})
        list.push_back({fs, type, 1500.0, resonance, 0.0, 75.0, 0.0});
  // These cases add what the grid leaves out: sweep depth with the LFO held at either end, output
  // gain, and cutoffs high in the band, such as 10000 Hz at a 22050 Hz rate, where half the rate
  // is 11025.
  list.push_back({48000.0, 0.0, 1500.0, 50.0, 60.0, 75.0, 6.0});
  list.push_back({48000.0, 1.0, 1500.0, 50.0, 60.0, 25.0, -4.0});
  list.push_back({48000.0, 2.0, 700.0, 80.0, 100.0, 75.0, 0.0});
  list.push_back({22050.0, 0.0, 10000.0, 30.0, 0.0, 75.0, 0.0});
  list.push_back({44100.0, 3.0, 9000.0, 30.0, 100.0, 75.0, 0.0});
  for (const Case& c : list)
  {
    CSimpleAutoFilter filter(CSimpleAutoFilter::Config{1});
    CEffectBench bench(filter, c.fs, 512);
    bench.SetParam(CSimpleAutoFilter::kType, c.type);
    bench.SetParam(CSimpleAutoFilter::kFreq, c.freq);
    bench.SetParam(CSimpleAutoFilter::kResonance, c.resonance);
    bench.SetParam(CSimpleAutoFilter::kDepth, c.depth);
    bench.SetParam(CSimpleAutoFilter::kGain, c.gain);
    // The LFO is placed by the dephase value, with sync on and no transport attached. Reset
    // follows once all values are set, so the run starts from them.
    bench.SetParam(CSimpleAutoFilter::kSync, 1.0);
    bench.SetParam(CSimpleAutoFilter::kDephase, c.dephase);
    filter.Reset();
    cases += CCaseWriter("sweep")
                 .Number("fs", c.fs)
                 .Number("type", c.type)
                 .Number("freq", c.freq)
                 .Number("resonance", c.resonance)
                 .Number("depth", c.depth)
                 .Number("lfo", c.dephase == 75.0 ? 1.0 : -1.0)
                 .Number("gain", c.gain)
                 .Numbers("input", input[0])
                 .Numbers("output", bench.Run(input)[0])
                 .Line();
  }
}

// Records the wah at both ends of the pedal and at one point between, with its audio output and
// its displayed curve, so both can be checked against the same settings.
void AddWahCases(std::string& cases, const Signal& input)
{
  for (double position : {0.0, 35.0, 100.0})
  {
    CQuorlWah wah(1);
    CEffectBench bench(wah, 48000.0, 512);
    // The values are written as a bare array in this order, without names, so the script has to
    // read them by position. Reordering or inserting an entry here means changing the script too.
    const std::vector<std::pair<int, double>> settings = {
        {CQuorlWah::kLoFreq, 400.0},  {CQuorlWah::kLoBW, 1.0},  {CQuorlWah::kLoPeak, 12.0},
        {CQuorlWah::kLoGain, -3.0},   {CQuorlWah::kHiFreq, 2200.0}, {CQuorlWah::kHiBW, 0.4},
        {CQuorlWah::kHiPeak, -6.0},   {CQuorlWah::kHiGain, 4.0},   {CQuorlWah::kOutGain, 2.0},
        {CQuorlWah::kPosition, position}};
    std::vector<double> values;
    for (const auto& [index, value] : settings)
    {
      bench.SetParam(index, value);
      values.push_back(value);
    }
    wah.Reset();
    const Signal output = bench.Run(input);
    // Refreshes the output data before the curve is read, after the block run has applied the
    // settings.
    wah.UpdateOutputData();
    std::vector<double> curve;
    for (double frequency : kGrid)
      curve.push_back(wah.GetOutputCurves().GetValue(1).Evaluate(frequency));
    cases += CCaseWriter("wah")
                 .Number("fs", 48000.0)
                 .Numbers("settings", values)
                 .Numbers("grid", kGrid)
                 .Numbers("curve", curve)
                 .Numbers("input", input[0])
                 .Numbers("output", output[0])
                 .Line();
  }
}

void AddRotatorCases(std::string& cases, const Signal& input)
{
  // Dephase 50: facing away (the "Hi Cut"); 25: halfway (the geometric
  // mean with the top); 0: facing the listener (the top, 0.9 pi).
  for (double dephase : {50.0, 25.0, 0.0})
    for (double hiCut : {3000.0, 800.0})
    {
      CRotator rotator(CRotator::Config{1});
      CEffectBench bench(rotator, 48000.0, 512);
      // With tremolo and Doppler at 0 the low-pass is what remains to measure, and the brake keeps
      // the rotor at the angle set by the dephase. That angle is recorded as a fraction of a turn:
      // 25 becomes 0.25.
      bench.SetParam(CRotator::kTremolo, 0.0);
      bench.SetParam(CRotator::kDoppler, 0.0);
      bench.SetParam(CRotator::kHiCut, hiCut);
      bench.SetParam(CRotator::kDephase, dephase);
      bench.SetParam(CRotator::kBrake, 1.0);
      rotator.Reset();
      cases += CCaseWriter("rotator")
                   .Number("fs", 48000.0)
                   .Number("hiCut", hiCut)
                   .Number("turn", dephase / 100.0)
                   .Numbers("input", input[0])
                   .Numbers("output", bench.Run(input)[0])
                   .Line();
    }
}

// Collects all cases in one string, so the Python process starts once for the whole set. The
// comparison and its tolerances live in the script; here only its exit status decides.
TEST(ModulationFilters, AgainstScipy)
{
  const Signal input = NoiseSignal(4096);
  std::string cases;
  AddSweepCases(cases, input);
  AddWahCases(cases, input);
  AddRotatorCases(cases, input);
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("cases.jsonl");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the script opens it.
  std::ofstream(path) << cases;
  // The macros must be string literals, since they are joined with their neighbours at compile
  // time. The quotes allow spaces in paths, and 2>&1 brings Python's error output into the pipe,
  // which otherwise carries standard output only.
  const std::string command = "\"" KORVA_SYSTEM_PYTHON "\" \"" KORVA_TEST_SOURCE_DIR
                              "/Common/Korva/Audio/DSP/Filters/modulation_filters.py\" \"" +
                              path + "\" 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char line[512];
  // Reads until the script closes its end, so it cannot block on a full pipe. A line longer than
  // 511 characters arrives in pieces, which are joined again in the report.
  while (std::fgets(line, sizeof(line), pipe) != nullptr)
    report += line;
  // pclose waits for the script and returns its status; anything but 0, including Python failing
  // to start, fails the test and prints the report.
  EXPECT_EQ(pclose(pipe), 0) << report;
  // Stores the report in the test results as well, so the measured figures can be read after a
  // passing run.
  RecordProperty("scipy", report);
}

} // namespace
