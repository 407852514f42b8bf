#pragma once

#include "Korva/Containers/IConstValueVector.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace Korva::Audio::DSP {
struct FilterProcessRecord;
}

namespace Korva::Audio::DSP::Filters {

// An effect's parameter values in the units its processing uses, and the
// block's ramps that move them sample by sample: the increment rows of the
// block's variations (up to two orders; each order's row moves the one
// below it every sample). Gains ramp by a per-sample factor, the rest by a
// per-sample step. Fixed storage: nothing is allocated while processing.
class CRampedParamValues
{
public:
  // How a parameter's value becomes the processing's value.
  enum class EUnit
  {
    kNone,         // not kept (the effect reads it itself)
    kPlain,
    kMilliseconds, // to samples
    kPercent,      // to a fraction
    kDecibels,     // to a linear gain; ramps by a factor
  };
  static constexpr int kMaxParams = 12;
  static constexpr int kMaxOrders = 2;

  // One unit a parameter, in the order of the parameters; the values start
  // at 0 (gains at 1).
  CRampedParamValues(std::initializer_list<EUnit> units);

  int GetParamsCount() const { return m_count; }
  double Get(int index) const { return m_records[0][static_cast<size_t>(index)]; }
  // The start value of a parameter, before any is set.
  void SetInitial(int index, double value) { m_records[0][static_cast<size_t>(index)] = value; }

  // False (nothing set) when values holds fewer than the parameters.
  bool SetCurrent(const Containers::IConstValueVector<double>& values, double sampleRate);
  // The block's ramps (its variation rows), if it has any.
  void BeginBlock(const FilterProcessRecord& record, double sampleRate);
  bool IsRamping() const { return m_orders > 0; }
  // One sample of the ramps.
  void Advance();
  void EndBlock() { m_orders = 0; }

private:
  using Record = std::array<double, kMaxParams>;
  void Convert(const Containers::IConstValueVector<double>& values, double sampleRate, Record& record) const;

  std::array<EUnit, kMaxParams> m_units{};
  int m_count = 0;
  std::array<Record, kMaxOrders + 1> m_records{};
  int m_orders = 0;
};

} // namespace Korva::Audio::DSP::Filters
