/*
 * Registers a fixed list of effect factories, one RegisterEntry call per entry, each under a
 * hard-coded class id. Each call instantiates the template with its own entry number, and the
 * function-local static inside does the registering when it is built. The channel count travels in
 * the creation argument of the effects that take one, the product title in the package info. The
 * answers are folded into one result, so a refused entry turns the whole answer false while the
 * others stay registered.
 */
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"

#include "Korva/Audio/DSP/Streams/CMSDecoder.h"
#include "Korva/Audio/DSP/Streams/CMSEncoder.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/Files/CAudioPlayer.h"
#include "Korva/Audio/DSP/Filters/Delays/CCombFilter.h"
#include "Korva/Audio/DSP/Filters/Delays/CCombFilterIIR.h"
#include "Korva/Audio/DSP/Filters/Files/CConvolver.h"
#include "Korva/Audio/DSP/Filters/Delays/CEcho.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/DSP/Filters/Utility/CLevel.h"
#include "Korva/Audio/DSP/Filters/Utility/CMIDIThruFilter.h"
#include "Korva/Audio/DSP/Filters/Delays/CMultiTapDelay.h"
#include "Korva/Audio/DSP/Filters/Utility/CMuteFilter.h"
#include "Korva/Audio/DSP/Filters/Utility/CPhaseFlipFilter.h"
#include "Korva/Audio/DSP/Filters/Pitch/CPitchBender.h"
#include "Korva/Audio/DSP/Filters/Modulation/CQuorlWah.h"
#include "Korva/Audio/DSP/Filters/Modulation/CRotator.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleAutoFilter.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleBitCrusher.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleChorus.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDucker.h"
#include "Korva/Audio/DSP/Filters/EQ/CSimpleEQ.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleFDNReverb.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleFlanger.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleFrequencyShifter.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleGate.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleHarmonizer.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimplePan.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimplePhaser.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimplePitchShifter.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleStereoStrip.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleTremolo.h"
#include "Korva/Audio/DSP/Filters/Utility/CompositeEffects.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/PluginHost/Values/SharedAudioPluginFactoryRegistration.h"

namespace Korva::Audio::PluginHost {
namespace {
using namespace DSP::Filters;

constexpr const char* kVendor = "Vantrel Audio";

// The record is reset before its options are taken, so the entries start from the defaults that
// ResetPluginCreationRecord sets. The options are returned by value and outlive the local record.
Plugin::PluginOptions DefaultOptions()
{
  Plugin::PluginCreationRecord record;
  Plugin::ResetPluginCreationRecord(record);
  return record.options;
}

// One entry's registration step. Entry is the entry's place in the
// catalogue, so that two entries of one class (the two Audio Players) keep
// registration objects of their own. The object lives until exit, when it
// takes its factory out of the registry again.
template <int Entry, class T, class TCreate = void, class... Argument>
bool RegisterEntry(const char* classId, const char* name, const char* productTitle, const Argument&... argument)
{
  // One static exists per combination of template arguments. Entries 37 and 40 agree in class,
  // creation type and argument type, so without the number the second would find the first one's
  // object already built and its own id would not be registered. The constructor arguments are
  // evaluated on the first pass only. Initialisation of a local static is thread-safe, so two
  // threads entering together still build it once.
  static const SharedAudioPluginFactoryRegistration<T, TCreate> registration(
      classId, Plugin::CPackageInfo(kVendor, productTitle, name), 0, DefaultOptions(), nullptr, argument...);
  return registration.IsRegistered();
}
} // namespace

// The first caller fixes the title and the channel count for the process: after a call with 2
// channels, a call with 6 finds the statics built and changes nothing.
bool RegisterBuiltInEffects(const char* productTitle, int channels)
{
  // Null is replaced before the title reaches CPackageInfo, so no entry is built with a null
  // title.
  const char* title = productTitle != nullptr ? productTitle : "";
  const int n = channels;
  const CBiquadFilter::Create biquad{n};
  // Holds the running answer: steps answering true, false, true leave it at true, false, false, so
  // a later success cannot hide a refusal. The registration itself happens while step's argument
  // is evaluated, before the lambda body runs.
  bool all = true;
  // Every step runs, whatever the earlier ones answered.
  const auto step = [&all](bool registered) { all = registered && all; };
  // TCreate has to be spelled out because it appears in no function parameter, while the type of
  // the creation argument is deduced from the temporary. That temporary ends with this statement,
  // but the registration object stays.
  step(RegisterEntry<1, CSimpleChorus, CSimpleChorus::Config>("{CB42E04B-F771-4880-82AC-57A284CDB8D0}", "Chorus",
                                                                title, CSimpleChorus::Config{n}));
  step(RegisterEntry<2, CSimpleFlanger, CSimpleFlanger::Config>("{5ADB5561-B9AA-473B-BA5B-4D300F352D35}", "Flanger",
                                                                  title, CSimpleFlanger::Config{n}));
  step(RegisterEntry<3, CSimpleTremolo, CSimpleTremolo::Config>("{0B946F98-05E6-4973-A308-4A55BD64BEAB}", "Tremolo",
                                                                  title, CSimpleTremolo::Config{n}));
  step(RegisterEntry<4, CSimpleAutoFilter, CSimpleAutoFilter::Config>("{F2B5C669-0630-438B-A6EF-2CB3BDE255C7}",
                                                                        "Sweep Filter", title,
                                                                        CSimpleAutoFilter::Config{n}));
  step(RegisterEntry<5, CSimplePhaser, CSimplePhaser::Config>("{1E26DE21-7494-4F09-A628-201B44DA3FBA}", "Phaser",
                                                                title, CSimplePhaser::Config{n}));
  step(RegisterEntry<6, CRotator, CRotator::Config>("{2ADC821C-AC0E-4534-946D-05A87B6AAAF6}", "Rotator", title,
                                                      CRotator::Config{n}));
  // The filters of entries 7 to 10 share one creation value, so a change to it reaches all four.
  step(RegisterEntry<7, CResonantLowPassFilter, CBiquadFilter::Create>("{EB4EC801-CB38-42DA-A28C-C38656960246}",
                                                                         "LP Filter", title, biquad));
  step(RegisterEntry<8, CResonantHighPassFilter, CBiquadFilter::Create>("{B33F47AE-1E7E-4CAF-A4C2-1ACED596164D}",
                                                                          "HP Filter", title, biquad));
  step(RegisterEntry<9, CBandFilter, CBiquadFilter::Create>("{C1BAF8FC-F5CF-4217-BD04-32B802E7CE95}", "BP Filter",
                                                              title, biquad));
  step(RegisterEntry<10, CSimpleMultiModeFilter, CBiquadFilter::Create>("{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}",
                                                                          "Filter", title, biquad));
  // This class is created from CButterworthFilter's creation type, so a change to the order of
  // that struct's fields reaches this entry too.
  step(RegisterEntry<11, CPhaseShifter, CButterworthFilter::Create>("{6E3607C8-3026-4FC6-8762-80D5D294DA43}",
                                                                      "Phase Shifter", title,
                                                                      CButterworthFilter::Create{n, 100}));
  // The values fill the creation struct by position. With three bools side by side, the compiler
  // would not notice if two of those fields changed places.
  step(RegisterEntry<12, CSimpleEQ, CSimpleEQ::Create>("{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}", "EQ", title,
                                                         CSimpleEQ::Create{n, 3, true, true, false}));
  // Here the bare channel count is the creation argument, with int as TCreate.
  step(RegisterEntry<13, CMicroEQ, int>("{91F631A6-407F-4D4E-BC3A-4EA47024D455}", "Micro EQ", title, n));
  step(RegisterEntry<14, CLevel, int>("{73303067-352C-4BCE-9ED8-E23511221F4C}", "Level", title, n));
  step(RegisterEntry<15, CCombFilter, CCombFilter::Config>("{39B8E858-55B5-4E81-B60D-9102F8C45FB9}", "Comb Filter",
                                                             title, CCombFilter::Config{n}));
  step(RegisterEntry<16, CCombFilterIIR, CCombFilterIIR::Config>("{89F4501D-8CE2-469F-8AF7-4D7BC9BFE44E}",
                                                                   "Comb Filter IIR", title, CCombFilterIIR::Config{n}));
  // Without a creation argument TCreate stays void and the pack is empty, so channels has no
  // effect on this entry, nor on entries 18, 19, 20 and 39.
  step(RegisterEntry<17, CMSEncoder>("{C2ECC26B-2F00-4B88-BD15-E248B563D80F}", "MS Encode", title));
  step(RegisterEntry<18, CMSDecoder>("{D0F7DC29-4179-475B-807A-846D2C2D4ED1}", "MS Decode", title));
  step(RegisterEntry<19, CSimplePan>("{13C22791-7711-4226-860D-9A11C85B5B3E}", "Pan", title));
  step(RegisterEntry<20, CSimpleStereoStrip>("{2685CC17-92C9-412D-858F-DECDF21689AE}", "Stereo Strip", title));
  // Read as a printf format, the string writes a sign and one decimal: 6 becomes +6.0.
  step(RegisterEntry<21, CGain, CGain::Create>("{6975E4CA-410C-48A8-BE71-1815302743C8}", "Gain", title,
                                                 CGain::Create{n, -40.0, 40.0, "%+.1f"}));
  step(RegisterEntry<22, CMuteFilter, int>("{C5C1125E-D79A-41C9-9830-31310661BD75}", "Mute", title, n));
  step(RegisterEntry<23, CCompressorWithMakeUp, int>("{8062F711-6BE7-4F6A-85CD-C0A71794F225}", "Compressor", title,
                                                       n));
  step(RegisterEntry<24, CSimpleGate, DynamicsConfig>("{73EFC0D3-20C1-41D8-B48D-19BEB23F8C69}", "Gate", title,
                                                        DynamicsConfig{n}));
  step(RegisterEntry<25, CSimpleDucker, DynamicsConfig>("{80D6A1AC-8230-4EF4-8B81-2A8C4B3A9D64}", "Ducker", title,
                                                          DynamicsConfig{n}));
  step(RegisterEntry<26, CSimpleBitCrusher, int>("{CC4F3247-23D4-468E-B6E6-C8C0ACD45C72}", "Bit Crusher", title, n));
  step(RegisterEntry<27, CWaveShaperWithFilter, int>("{DCFE8E7D-52C7-410A-A65A-5C8F367890FC}", "Wave Shaper", title,
                                                       n));
  step(RegisterEntry<28, CSimpleFrequencyShifter, int>("{FE181886-3B1B-4878-9350-1EDDEAF540A6}", "Freq Shifter",
                                                         title, n));
  step(RegisterEntry<29, CSimplePitchShifter, int>("{8EFEEA2C-223F-4EA2-9839-27AA4C2771D8}", "Pitch Shifter",
                                                     title, n));
  step(RegisterEntry<30, CSimpleHarmonizer, int>("{A78C62F9-51FF-471C-A7DA-59C04D590F4A}", "Harmonizer", title, n));
  // Same name as entry 30, but another class and id. Names are not unique in this catalogue, so
  // only the class id tells the two apart.
  step(RegisterEntry<31, CSimpleHarmonizerMultiMono, int>("{C4987E3B-2ECA-47A0-9BE5-1EF448EECFD6}", "Harmonizer",
                                                            title, n));
  step(RegisterEntry<32, CPitchBender, int>("{83D3D1F2-0378-408D-A9E9-2438554BA070}", "Pitch Bender", title, n));
  step(RegisterEntry<33, CQuorlWah, int>("{8C480540-F857-4EEE-80CA-F98DDFB7EA98}", "Quorl Wah", title, n));
  step(RegisterEntry<34, CEcho, CEcho::Create>("{6D7CEC42-D610-4006-AAF3-71E446A82022}", "Echo", title,
                                                 CEcho::Create{n, 8000.0}));
  step(RegisterEntry<35, CSimpleFDNReverb, int>("{74B23332-66DA-47B6-886D-74A832F21900}", "Reverb", title, n));
  step(RegisterEntry<36, CMultiTapDelay, CMultiTapDelay::Create>("{6EDD6A47-3D5E-41C9-A190-CC3BBD839AEF}",
                                                                   "MultiTap Delay", title,
                                                                   CMultiTapDelay::Create{n, 8, 5000.0}));
  // Entry 40 registers the same class and name under a second id. A saved document depends on the
  // id it stored, so neither entry can be dropped as a duplicate.
  step(RegisterEntry<37, CAudioPlayer, int>("{4F8068AB-8D29-40CB-BFB8-A3CA0CF35ADB}", "Audio Player", title, n));
  step(RegisterEntry<38, CConvolver, int>("{86DDD905-0FF9-4F60-94FA-1D59513D9F56}", "Convolver", title, n));
  step(RegisterEntry<39, CMIDIThruFilter>("{78058F68-170C-46CC-9043-4D6AFC8D504B}", "MIDIThru", title));
  // The Audio Player again, under the id the cells' audio-file loader uses.
  step(RegisterEntry<40, CAudioPlayer, int>("{99717D10-9FBD-4CCE-92EF-158A15B81CB9}", "Audio Player", title, n));
  // The entry numbers are template arguments only and are not stored, unlike the ids. A new entry
  // takes an unused number.
  step(RegisterEntry<41, CPhaseFlipFilter, int>("{777A2B8E-023C-4FE4-91B4-5F1D649D2D97}", "Phase Flip", title, n));
  return all;
}

} // namespace Korva::Audio::PluginHost
