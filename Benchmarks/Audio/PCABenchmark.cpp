// The principal component analysis of presets against the same computation
// written directly with Eigen: analysing 200 presets of 300 parameters
// (filling the table, decomposing it, the share of the first two components
// and the normalised projections; our side also builds the interpolation
// map), and 10,000 syntheses of pad points (the triangle that holds the
// point, the interpolation of the other components and the way back from
// component space) over the same triangles. A third pair runs the whole
// "PCAnalyze" action over 200 preset files against reading them by hand with
// tinyxml2 into the same Eigen computation.
#include "RatioReporter.h"

#include "Common/Korva/AppEngine/ModelActions/PCA/PCAActionsTestSupport.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCAnalyzeAction.h"
#include "Korva/System/Files/FileSystem.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {
using Korva::AppEngine::ModelActions::CPCADataPropertyValue;

// Fewer presets than parameters: once the mean is taken off, 200 rows span at most 199 directions,
// so at least 101 of the 300 eigenvalues are zero but for rounding.
constexpr int kPresets = 200;
constexpr int kParameters = 300;
constexpr int kSyntheses = 10000;

// Presets that mix a few sounds, as a bank of variations does.
const std::vector<std::vector<double>>& Presets()
{
  // Built once, on the first call, from a fixed seed, so both sides of each pair analyse the same
  // numbers on every run.
  static const std::vector<std::vector<double>> presets = [] {
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> bases(6, std::vector<double>(kParameters));
    for (auto& base : bases)
      for (double& cell : base)
        cell = unit(generator);
    std::vector<std::vector<double>> rows(kPresets, std::vector<double>(kParameters));
    for (auto& row : rows)
    {
      std::vector<double> weights(bases.size());
      double sum = 0.0;
      // The assignment is evaluated first, so each weight is stored and then added to the sum in
      // one statement.
      for (double& weight : weights)
        sum += weight = unit(generator);
      for (int k = 0; k < kParameters; ++k)
      {
        // Dividing by the sum makes the weights add up to 1, so the mix stays within the range of
        // the bases: six weights of 0.5 sum to 3 and count 1/6 each. The noise then adds less than
        // 0.01, which keeps the rows from lying exactly in the few directions the six bases span.
        double cell = 0.0;
        for (std::size_t b = 0; b < bases.size(); ++b)
          cell += weights[b] / sum * bases[b][k];
        row[k] = cell + 0.01 * unit(generator);
      }
    }
    return rows;
  }();
  return presets;
}

void AnalyseKorva(benchmark::State& state)
{
  for (auto _ : state)
  {
    // A fresh value in each iteration, so that filling the table is timed along with the
    // decomposition and no result is carried over.
    CPCADataPropertyValue value;
    value.GetModel().SetVariablesCount(kParameters);
    for (const auto& row : Presets())
      (void)value.GetModel().AddItem(row.data());
    value.Update();
    benchmark::DoNotOptimize(value.GetModel().GetExplainedVariance(2));
    Eigen::MatrixXd projections = value.GetModel().GetNormalizedProjections();
    benchmark::DoNotOptimize(projections.data());
  }
}

void AnalyseStd(benchmark::State& state)
{
  for (auto _ : state)
  {
    Eigen::MatrixXd data(kPresets, kParameters);
    // The map views the preset's own storage as a row, so the only copy is the one into the
    // matrix.
    for (int i = 0; i < kPresets; ++i)
      data.row(i) = Eigen::Map<const Eigen::RowVectorXd>(Presets()[i].data(), kParameters);
    const Eigen::MatrixXd centred = data.rowwise() - data.colwise().mean();
    // Only the lower triangle is written, and that is the one the solver reads; the upper stays
    // zero. The scatter is not divided by the number of rows: that would scale all eigenvalues
    // alike and leave their shares and the eigenvectors unchanged.
    Eigen::MatrixXd scatter = Eigen::MatrixXd::Zero(kParameters, kParameters);
    scatter.selfadjointView<Eigen::Lower>().rankUpdate(centred.transpose());
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter);
    const Eigen::VectorXd& values = solver.eigenvalues();
    // The solver sorts eigenvalues in increasing order, so the two largest components are the last
    // two, not the first.
    benchmark::DoNotOptimize(values.tail(2).sum() / values.sum());
    // The rows are projected without taking off the mean. That only shifts each column by a
    // constant, which the subtraction of the column's minimum below removes again.
    Eigen::MatrixXd projections = data * solver.eigenvectors();
    const Eigen::RowVectorXd low = projections.colwise().minCoeff();
    const Eigen::RowVectorXd range = projections.colwise().maxCoeff() - low;
    // A column whose values are all equal would divide by zero, so it becomes zeros. Both branches
    // are evaluated to plain vectors because the conditional operator needs one common type.
    for (Eigen::Index c = 0; c < projections.cols(); ++c)
      projections.col(c) = range[c] == 0.0 ? Eigen::VectorXd::Zero(kPresets).eval()
                                           : ((projections.col(c).array() - low[c]) / range[c]).matrix().eval();
    benchmark::DoNotOptimize(projections.data());
  }
}

const CPCADataPropertyValue& Analysed()
{
  // Shared by both synthesis cases, which fetch it ahead of their loops, so the analysis stays out
  // of their times.
  static const CPCADataPropertyValue value = [] {
    CPCADataPropertyValue made;
    made.GetModel().SetVariablesCount(kParameters);
    for (const auto& row : Presets())
      (void)made.GetModel().AddItem(row.data());
    made.Update();
    return made;
  }();
  return value;
}

const std::vector<std::pair<double, double>>& PadPoints()
{
  // Fractions of the pad's width and height, each from 0 up to but not including 1, and the same
  // list for both sides.
  static const std::vector<std::pair<double, double>> points = [] {
    std::mt19937 generator(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> made(kSyntheses);
    for (auto& point : made)
      point = {unit(generator), unit(generator)};
    return made;
  }();
  return points;
}

void SynthesizeKorva(benchmark::State& state)
{
  const CPCADataPropertyValue& value = Analysed();
  std::vector<double> values(kParameters);
  for (auto _ : state)
    for (const auto& [x, y] : PadPoints())
    {
      // Cleared for each point, as the hand-written side clears its components.
      std::fill(values.begin(), values.end(), 0.0);
      benchmark::DoNotOptimize(value.GetMap().Synthesize(values.data(), x, y));
      benchmark::ClobberMemory();
    }
}

// The same work over the same points and triangles, written directly.
void SynthesizeStd(benchmark::State& state)
{
  const CPCADataPropertyValue& value = Analysed();
  const Eigen::MatrixXd& points = value.GetMap().GetPoints();
  const std::vector<uint64_t>& triangles = value.GetMap().GetTriangles();
  // The eigenvectors are orthonormal, so their transpose is their inverse and leads from component
  // space back to parameters. It is evaluated once here, outside the timed loop.
  const Eigen::MatrixXd transposed = value.GetModel().GetEigenvectors().transpose();
  // Increasing eigenvalue order puts the strongest component in column 299 and the second in
  // column 298.
  const Eigen::Index pc1 = kParameters - 1, pc2 = kParameters - 2;
  const Eigen::Index items = kPresets;
  // The pad spans the range of the presets' own rows, hence the first 200 rows only.
  const double min1 = points.col(pc1).head(items).minCoeff(), max1 = points.col(pc1).head(items).maxCoeff();
  const double min2 = points.col(pc2).head(items).minCoeff(), max2 = points.col(pc2).head(items).maxCoeff();
  Eigen::RowVectorXd components(kParameters), result(kParameters);
  for (auto _ : state)
    for (const auto& [x, y] : PadPoints())
    {
      components.setZero();
      // Scales the pad fraction to component space: with a minimum of 2 and a maximum of 6, x =
      // 0.25 gives 3.
      const double px = min1 + x * (max1 - min1), py = min2 + y * (max2 - min2);
      components[pc1] = px;
      components[pc2] = py;
      int closest = -1;
      // Each three consecutive indices name the corners of one triangle, as rows of the points.
      for (std::size_t t = 0; t < triangles.size(); t += 3)
      {
        const Eigen::Index a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const double xa = points(a, pc1), ya = points(a, pc2), xb = points(b, pc1), yb = points(b, pc2);
        const double xc = points(c, pc1), yc = points(c, pc2);
        // Barycentric weights of the point. For a = (1, 0), b = (0, 1), c = (0, 0) and the point
        // (0.25, 0.25), det is 1, la 0.25, lb 0.25 and lc 0.5. The point is inside when all three
        // lie in 0..1; the 1e-9 margin keeps rounding from dropping a point that lies on an edge.
        const double det = (yb - yc) * (xa - xc) + (xc - xb) * (ya - yc);
        const double la = ((yb - yc) * (px - xc) + (xc - xb) * (py - yc)) / det;
        if (la < -1e-9 || la > 1.0 + 1e-9)
          continue;
        const double lb = ((yc - ya) * (px - xc) + (xa - xc) * (py - yc)) / det;
        if (lb < -1e-9 || lb > 1.0 + 1e-9)
          continue;
        const double lc = 1.0 - (la + lb);
        if (lc < -1e-9 || lc > 1.0 + 1e-9)
          continue;
        // Fills columns 0 to 297 only; the last two keep the pad point itself. When no triangle
        // holds the point, these columns stay zero.
        components.head(pc2) =
            la * points.row(a).head(pc2) + lb * points.row(b).head(pc2) + lc * points.row(c).head(pc2);
        closest = static_cast<int>(la >= lb ? a : b);
        break;
      }
      // Writing straight into the result without a temporary is allowed because it is not an
      // operand of the product.
      result.noalias() = components * transposed;
      benchmark::DoNotOptimize(closest);
      benchmark::DoNotOptimize(result.data());
      benchmark::ClobberMemory();
    }
}

// The presets as files of a temporary folder, removed at exit: parameter k
// ranges 0..10 and stands at Params/P<k>/value.
const std::string& PresetFolder()
{
  static const std::string folder = [] {
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/korva-pca-bench-XXXXXX";
    const std::string made = mkdtemp(pattern);
    for (int i = 0; i < kPresets; ++i)
    {
      std::vector<std::pair<std::string, double>> values;
      // Scaled by 10 to fill the parameters' 0..10 range; the reader by hand divides by 10 again.
      for (int k = 0; k < kParameters; ++k)
        values.emplace_back("P" + std::to_string(k), 10.0 * Presets()[i][k]);
      Korva::AppEngine::ModelActions::Testing::WriteDataFile(made + "/preset" + std::to_string(i) + ".xml", values);
    }
    return made;
  }();
  // Registered once the folder's name is complete, so it runs before the
  // name is destroyed.
  static const bool removedAtExit = std::atexit([] { std::filesystem::remove_all(PresetFolder()); }) == 0;
  (void)removedAtExit;
  return folder;
}

std::string ParamPaths()
{
  // Gives "Params/P0/value;Params/P1/value;..." with no separator at the ends.
  std::string paths;
  for (int k = 0; k < kParameters; ++k)
    paths += (k > 0 ? ";Params/P" : "Params/P") + std::to_string(k) + "/value";
  return paths;
}

void AnalyseFilesKorva(benchmark::State& state)
{
  using namespace Korva::AppEngine::ModelActions;
  Testing::CTestModel model;
  std::string ids;
  // The ids run in the same order as the paths, so the two lists match position by position.
  for (int k = 0; k < kParameters; ++k)
  {
    const std::string id = "p" + std::to_string(k);
    model.Param(id.c_str(), 0.0, 10.0, 5.0);
    ids += (k > 0 ? ";" : "") + id;
  }
  model.Property("pca");
  CPCAnalyzeAction action(Testing::Attributes(
      {{"property_id", "pca"}, {"param_ids", ids}, {"param_paths", ParamPaths()}, {"root_path", PresetFolder()}}));
  (void)action.Connect(model);
  for (auto _ : state)
  {
    action.Execute();
    benchmark::DoNotOptimize(action.GetValue().GetModel().GetExplainedVariance(2));
  }
  action.Disconnect();
}

void AnalyseFilesStd(benchmark::State& state)
{
  // Asking for the folder here writes the files before the timing starts.
  const std::string folder = PresetFolder();
  std::vector<std::string> names;
  for (int k = 0; k < kParameters; ++k)
    names.push_back("P" + std::to_string(k));
  for (auto _ : state)
  {
    Eigen::MatrixXd data(kPresets, kParameters);
    int row = 0;
    // The directory's order is unspecified, so rows may stand in another order than the presets.
    // The scatter is a sum over rows, so this changes its eigenvalues by rounding at most.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
      tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
      if (document.LoadFile(entry.path().c_str()) != tinyxml2::XML_SUCCESS)
        continue;
      const tinyxml2::XMLElement* params = document.RootElement()->FirstChildElement("Params");
      for (int k = 0; k < kParameters; ++k)
      {
        // The lookup by name walks the children from the first one each time, so its cost grows
        // with k.
        const tinyxml2::XMLElement* element = params->FirstChildElement(names[k].c_str());
        data(row, k) = std::strtod(element->Attribute("value"), nullptr) / 10.0;
      }
      ++row;
    }
    const Eigen::MatrixXd centred = data.rowwise() - data.colwise().mean();
    Eigen::MatrixXd scatter = Eigen::MatrixXd::Zero(kParameters, kParameters);
    scatter.selfadjointView<Eigen::Lower>().rankUpdate(centred.transpose());
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter);
    benchmark::DoNotOptimize(solver.eigenvalues().tail(2).sum() / solver.eigenvalues().sum());
    Eigen::MatrixXd projections = data * solver.eigenvectors();
    benchmark::DoNotOptimize(projections.data());
  }
}

BENCHMARK(AnalyseKorva)->Name("Analyse200x300/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseStd)->Name("Analyse200x300/Std")->Unit(benchmark::kMillisecond);
// One iteration covers all 10,000 points, so 1 ms here means 100 ns per synthesis.
BENCHMARK(SynthesizeKorva)->Name("Synthesize10000/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(SynthesizeStd)->Name("Synthesize10000/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseFilesKorva)->Name("AnalyseFiles200x300/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseFilesStd)->Name("AnalyseFiles200x300/Std")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  // The benchmark programs compile with OpenMP, which would let Eigen's
  // products on the hand-written side run on several threads; the engine's
  // run on one.
  Eigen::setNbThreads(1);
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
