#pragma once

// What the graph tests share: curves and surfaces of any function, and
// pixel pictures of drawings written as rows of characters, one a pixel.

#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Korva::DataModel::GUIWidgets::Testing {
class CLambdaFunction : public virtual Math::IFunction
{
public:
  explicit CLambdaFunction(std::function<double(double)> f) : m_f(std::move(f)) {}
  double Evaluate(double x) const override { return m_f(x); }
  Math::IFunction* Clone() const override { return new CLambdaFunction(m_f); }
  const char* GetTypeId() const override { return "test-lambda"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }

private:
  std::function<double(double)> m_f;
};

class CLambdaSurfaceFunction : public virtual Math::IBinaryFunction
{
public:
  explicit CLambdaSurfaceFunction(std::function<double(double, double)> f) : m_f(std::move(f)) {}
  double Evaluate(double x, double y) const override { return m_f(x, y); }
  Math::IBinaryFunction* Clone() const override { return new CLambdaSurfaceFunction(m_f); }
  const char* GetTypeId() const override { return "test-lambda-surface"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }

private:
  std::function<double(double, double)> m_f;
};

// A curve of f over x in 0..1 and y in 0..1 (default 0) unless told otherwise.
struct CTestCurve
{
  explicit CTestCurve(std::function<double(double)> f, double yDefault = 0)
      : curve(new CLambdaFunction(std::move(f)), 1)
  {
    curve.GetWritableInfo().SetXInfo(Objects::CParamInfo(Objects::kReal, "x", nullptr, nullptr, nullptr, 0, 1, 0));
    curve.GetWritableInfo().SetYInfo(
        Objects::CParamInfo(Objects::kReal, "y", nullptr, nullptr, nullptr, 0, 1, yDefault));
  }
  Objects::CCaptureCurve curve;
};

// A picture row by row: '.' is a pixel left transparent, any other character
// one opaque pixel of the colour the legend gives it.
using CLegend = std::map<char, CColor>;

inline std::string PictureOf(const CRendering& drawn, int width, int height, const CLegend& legend)
{
  std::string rows;
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      bool opaque = false;
      const CColor colour = drawn.At(x, y, &opaque);
      char shown = '?';
      if (!opaque && colour == CColor())
        shown = '.';
      for (const auto& [character, entry] : legend)
        if (opaque && entry == colour)
          shown = character;
      rows += shown;
    }
    rows += '\n';
  }
  return rows;
}

inline std::string Rows(std::initializer_list<const char*> rows)
{
  std::string joined;
  for (const char* row : rows)
    joined += std::string(row) + '\n';
  return joined;
}
} // namespace Korva::DataModel::GUIWidgets::Testing
