// Writes what the built-in effects compute for a fixed set of cases as JSON
// lines on stdout; check_filters.py compares every case with numpy/scipy.
#include "Korva/Audio/DSP/Algorithm/COversampler.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"
#include "Korva/Audio/DSP/Filters/Delays/CCombFilter.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleFrequencyShifter.h"

#include "../Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// Writes the numbers as a JSON array. Seventeen significant digits bring each finite double back
// unchanged when the reader parses it. The longest entry takes 25 characters (comma, sign, 17
// digits, point, exponent such as e-308), well inside the 40 of the buffer. An empty vector gives
// "[]".
std::string Array(const std::vector<double>& values)
{
  std::string text = "[";
  char number[40];
  for (size_t index = 0; index < values.size(); ++index)
  {
    std::snprintf(number, sizeof(number), "%s%.17g", index > 0 ? "," : "", values[index]);
    text += number;
  }
  return text + "]";
}

// Copies samples into doubles, the one element type Array takes.
std::vector<double> Wide(const Channel& samples)
{
  return std::vector<double>(samples.begin(), samples.end());
}

// The response curves at a fixed grid of frequencies.
std::vector<double> CurveAt(IFilter& filter, int curve, const std::vector<double>& frequencies)
{
  (void)filter.UpdateOutputData();
  // The values keep the order of the frequencies, so that entry i of a dumped curve belongs to
  // entry i of the dumped frequency list.
  std::vector<double> values;
  for (double frequency : frequencies)
    values.push_back(filter.GetOutputCurves().GetValue(curve).Evaluate(frequency));
  return values;
}

// In Hz, and the same list at each sample rate. At 8 kHz the entries from 5000 up lie above the
// Nyquist frequency of 4000, and they are dumped all the same.
const std::vector<double> kFrequencies = {20, 50, 100, 200, 500, 650, 1000, 2000, 3000, 5000, 8000, 12000, 16000, 20000};

// Runs one case on a filter the caller has just made and prints it as one line.
void DumpBiquad(const char* effect, CBiquadFilter& filter, double sampleRate, const ParamValues& params)
{
  Prepare(filter, sampleRate, 1, 1);
  SetParams(filter, params);
  const auto& c = filter.GetCoefficients();
  const Channel input = Noise(2048, 7);
  const Channels output = Process(filter, {input});
  std::vector<double> values;
  // Only the values go out, without their parameter indexes, so the reader knows them by position:
  // a case must list its parameters in the order the reader expects.
  for (const auto& [index, value] : params)
    values.push_back(value);
  // Curve 0 goes out as the gain and curve 2 as the phase. The input is written beside the output,
  // so that the reader can filter the very same samples.
  std::printf("{\"kind\":\"biquad\",\"effect\":\"%s\",\"fs\":%.17g,\"params\":%s,\"coefficients\":%s,"
              "\"outputGain\":%.17g,\"frequencies\":%s,\"gain\":%s,\"phase\":%s,\"input\":%s,\"output\":%s}\n",
              effect, sampleRate, Array(values).c_str(), Array(std::vector<double>{c.b0, c.b1, c.b2, c.a1, c.a2}).c_str(),
              filter.GetOutputGain(), Array(kFrequencies).c_str(),
              Array(CurveAt(filter, 0, kFrequencies)).c_str(), Array(CurveAt(filter, 2, kFrequencies)).c_str(),
              Array(Wide(input)).c_str(), Array(Wide(output[0])).c_str());
}

// The settings each biquad effect is dumped with at one set of rates.
struct BiquadSettings
{
  std::vector<double> rates;
  // Each case is a list of pairs of parameter index and value; index 0 is the frequency in all
  // lists but multiModes, where it is the type and index 1 the frequency.
  std::vector<ParamValues> peaks;
  std::vector<ParamValues> bands;
  std::vector<ParamValues> passes;
  std::vector<ParamValues> shelves;
  std::vector<ParamValues> multiModes;
};

// Makes a new filter for each case, so that no delayed samples or settings of one case reach the
// next. A case in passes gives two lines, low-pass and high-pass, and so does one in shelves.
void DumpBiquads(const BiquadSettings& settings)
{
  const CBiquadFilter::Create create{1};
  for (double fs : settings.rates)
  {
    for (const ParamValues& p : settings.peaks)
    {
      CPeakFilter filter(create);
      DumpBiquad("peak", filter, fs, p);
    }
    for (const ParamValues& p : settings.bands)
    {
      CBandFilter filter(create);
      DumpBiquad("band", filter, fs, p);
    }
    for (const ParamValues& p : settings.passes)
    {
      CResonantLowPassFilter low(create);
      DumpBiquad("lowpass", low, fs, p);
      CResonantHighPassFilter high(create);
      DumpBiquad("highpass", high, fs, p);
    }
    for (const ParamValues& p : settings.shelves)
    {
      CLowShelfFilter low(create);
      DumpBiquad("lowshelf", low, fs, p);
      CHighShelfFilter high(create);
      DumpBiquad("highshelf", high, fs, p);
    }
    for (const ParamValues& p : settings.multiModes)
    {
      CSimpleMultiModeFilter filter(create);
      DumpBiquad("multimode", filter, fs, p);
    }
  }
}

// Prints 134 lines: 27 cases at each of the 2 common rates, then 16 at each of the 5 extreme ones.
void DumpBiquads()
{
  BiquadSettings common{
      {44100.0, 48000.0},
      {{{0, 1000.0}, {1, 1.0}, {2, 6.0}}, {{0, 250.0}, {1, 0.3}, {2, -12.0}}, {{0, 8000.0}, {1, 2.5}, {2, 18.0}}},
      {{{0, 650.0}, {1, 1.0}}, {{0, 5000.0}, {1, 0.2}}},
      {{{0, 2000.0}, {1, -3.0}}, {{0, 300.0}, {1, 12.0}}, {{0, 15000.0}, {1, 20.0}}},
      {{{0, 500.0}, {1, 9.0}}, {{0, 4000.0}, {1, -15.0}}},
      {}};
  // Four types by three resonances make 12 cases at 1500 Hz.
  for (double type : {0.0, 1.0, 2.0, 3.0})
    for (double resonance : {0.0, 50.0, 100.0})
      common.multiModes.push_back({{0, type}, {1, 1500.0}, {2, resonance}});
  DumpBiquads(common);
  // The ends of the ranges at the rates hosts run at, 8 kHz to 384 kHz: a
  // cutoff of 22 kHz lies above the Nyquist frequency of the low rates.
  BiquadSettings extremes{{8000.0, 22050.0, 96000.0, 192000.0, 384000.0},
                          {{{0, 22000.0}, {1, 10.0}, {2, 40.0}}, {{0, 20.0}, {1, 0.01}, {2, -40.0}}},
                          {{{0, 22000.0}, {1, 0.01}}, {{0, 20.0}, {1, 10.0}}},
                          {{{0, 22000.0}, {1, 20.0}}, {{0, 20.0}, {1, -3.0}}},
                          {{{0, 22000.0}, {1, 40.0}}, {{0, 20.0}, {1, -40.0}}},
                          {}};
  for (double type : {0.0, 1.0, 2.0, 3.0})
    extremes.multiModes.push_back({{0, type}, {1, 22000.0}, {2, 100.0}});
  DumpBiquads(extremes);
}

// The order is a double because fractional orders are dumped too. The 8 given to Create matches
// the highest order DumpButterworths asks for, so raise both together. Of the curves only the gain
// is written; the phase shows only in the output samples.
template <class Filter>
void DumpButterworth(const char* variant, double sampleRate, double frequency, double order)
{
  Filter filter(CButterworthFilter::Create{1, 8});
  Prepare(filter, sampleRate, 1, 1);
  SetParams(filter, {{0, frequency}, {1, order}});
  const Channel input = Noise(4096, 11);
  const Channels output = Process(filter, {input});
  std::printf("{\"kind\":\"butterworth\",\"variant\":\"%s\",\"fs\":%.17g,\"frequency\":%.17g,\"order\":%.17g,"
              "\"frequencies\":%s,\"gain\":%s,\"input\":%s,\"output\":%s}\n",
              variant, sampleRate, frequency, order, Array(kFrequencies).c_str(),
              Array(CurveAt(filter, 0, kFrequencies)).c_str(), Array(Wide(input)).c_str(),
              Array(Wide(output[0])).c_str());
}

void DumpButterworths()
{
  for (int order = 1; order <= 8; ++order)
  {
    DumpButterworth<CButterworthLowPassFilter>("low", 48000.0, 1000.0, order);
    DumpButterworth<CButterworthHighPassFilter>("high", 44100.0, 3000.0, order);
    DumpButterworth<CButterworthAllPassFilter>("all", 48000.0, 700.0, order);
  }
  // Orders between whole numbers are dumped for the low-pass alone.
  for (double order : {1.5, 2.5, 3.25, 4.75})
    DumpButterworth<CButterworthLowPassFilter>("low", 48000.0, 2000.0, order);
}

// Dumps the impulse response of each coefficient count from 1 to 6, normal and steep, 32768
// samples long.
void DumpHalfBands()
{
  for (bool steep : {false, true})
    for (int count = 1; count <= 6; ++count)
    {
      Algorithm::CHalfBandFilter filter(1, count);
      filter.SetCoefficients(count, steep);
      std::vector<double> response;
      for (int index = 0; index < 1 << 15; ++index)
      {
        // ProcessSample works in place: x goes in as the impulse (1, then zeros) and comes out as
        // the response.
        double x = index == 0 ? 1.0 : 0.0;
        filter.ProcessSample(0, x);
        response.push_back(x);
      }
      std::printf("{\"kind\":\"halfband\",\"steep\":%s,\"count\":%d,\"impulse\":%s}\n", steep ? "true" : "false",
                  count, Array(response).c_str());
    }
}

// Dumps the shifter's output for a 1 kHz sine, then the high-pass sections it designs, which are
// checked on their own.
void DumpShifts()
{
  for (const ParamValues& p : {ParamValues{{1, 100.0}}, ParamValues{{1, -100.0}}, ParamValues{{0, 1.0}, {1, 100.0}},
                               ParamValues{{1, 0.0}}})
    for (double fs : {48000.0, 96000.0})
    {
      CSimpleFrequencyShifter shifter(1);
      Prepare(shifter, fs, 1, 1);
      SetParams(shifter, p);
      shifter.Reset();
      const Channels out = Process(shifter, {Sine(1000.0, fs, 1 << 15, 0.5)});
      // The mode is told from the size of the case: only a case that sets parameter 0 has two
      // entries, and it sets it to 1. The shift is read from the last entry, so {{0, 1.0}, {1,
      // 100.0}} prints mode 1 and shift 100. A new case must keep the shift last.
      std::printf("{\"kind\":\"shift\",\"fs\":%.17g,\"mode\":%g,\"shift\":%g,\"output\":%s}\n", fs,
                  p.size() > 1 ? 1.0 : 0.0, p.back().second, Array(Wide(out[0])).c_str());
    }
  for (double cutoff : {140.0, 115.0, 2610.0})
  {
    Algorithm::BiquadFiltersCascadeProc<double> filter(12);
    // The design takes the cutoff as a fraction of the sample rate: 2610 Hz becomes 0.054375.
    CSimpleFrequencyShifter::DesignHighPass(cutoff / 48000.0, filter);
    std::vector<double> sos;
    // Six numbers for each section, in the layout of scipy's second-order sections: b0, b1, b2,
    // a0, a1, a2. These sections hold their feedback terms with the opposite sign, hence the minus
    // signs, and a0 is 1.
    for (const auto& c : filter.GetSections())
      sos.insert(sos.end(), {c.b0, c.b1, c.b2, 1.0, -c.a1, -c.a2});
    std::printf("{\"kind\":\"highpass12\",\"fs\":48000,\"cutoff\":%g,\"sos\":%s}\n", cutoff, Array(sos).c_str());
  }
}

void DumpCombs()
{
  for (double mix : {100.0, -50.0})
  {
    CCombFilter comb(CCombFilter::Config{1});
    Prepare(comb, 48000.0, 1, 1);
    SetParams(comb, {{0, 1000.0}, {1, mix}});
    comb.Reset();
    const Channels out = Process(comb, {Impulse(256)});
    // The delay of 48 samples is one period of the 1000 Hz set above at 48000 Hz. It is written as
    // text, so it must be changed along with either of them.
    std::printf("{\"kind\":\"comb\",\"fs\":48000,\"mix\":%g,\"delay\":48,\"impulse\":%s,\"frequencies\":%s,"
                "\"gain\":%s}\n",
                mix, Array(Wide(out[0])).c_str(), Array(kFrequencies).c_str(),
                Array(CurveAt(comb, 0, kFrequencies)).c_str());
  }
}

} // namespace

// Each line names its kind, and the exit code is 0 whatever the values are: judging them is left
// to the reader.
int main()
{
  DumpBiquads();
  DumpButterworths();
  DumpHalfBands();
  DumpShifts();
  DumpCombs();
  return 0;
}
