// The analysis of a table: variance shares and normalised projections
// against numpy's eigh on the same centred table, and the Part's rules for
// tables without variance.

#include "Korva/AppEngine/ModelActions/PCA/CPCAModel.h"

#include "PCAReference.h"

#include <gtest/gtest.h>

#include <random>

namespace Korva::AppEngine::ModelActions {
namespace {
CPCAModel ModelOf(const Eigen::MatrixXd& data)
{
  CPCAModel model(static_cast<int>(data.cols()));
  for (Eigen::Index row = 0; row < data.rows(); ++row)
  {
    const Eigen::RowVectorXd values = data.row(row);
    EXPECT_TRUE(model.AddItem(values.data()));
  }
  model.Update();
  return model;
}

Eigen::MatrixXd RandomTable(int rows, int columns, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> position(0.0, 1.0);
  Eigen::MatrixXd data(rows, columns);
  for (Eigen::Index row = 0; row < rows; ++row)
    for (Eigen::Index column = 0; column < columns; ++column)
      data(row, column) = position(generator);
  return data;
}

TEST(CPCAModel, AgreesWithNumpyOnTheSameCentredTable)
{
  // More items than variables, so that every eigenvalue is distinct and each
  // eigenvector is fixed up to its sign.
  for (const auto& [rows, columns, seed] : {std::tuple{9, 4, 1u}, std::tuple{30, 6, 2u}, std::tuple{5, 2, 3u}})
  {
    SCOPED_TRACE(testing::Message() << rows << " x " << columns);
    const Eigen::MatrixXd data = RandomTable(rows, columns, seed);
    const CPCAModel model = ModelOf(data);
    ASSERT_FALSE(model.IsDirty());
    const Testing::SNumpyAnalysis numpy = Testing::AnalyseWithNumpy(data, model.GetEigenvectors());
    ASSERT_TRUE(numpy.ran);
    EXPECT_NEAR(model.GetExplainedVariance(2), numpy.explainedVariance, 1e-9);
    const Eigen::MatrixXd projections = model.GetNormalizedProjections();
    ASSERT_EQ(projections.rows(), rows);
    ASSERT_EQ(projections.cols(), columns);
    EXPECT_LT((projections - numpy.projections).cwiseAbs().maxCoeff(), 1e-9);
    // The way to component space and back is the identity.
    Eigen::RowVectorXd values = data.row(0);
    model.ToComponents(values.data());
    EXPECT_NEAR(values[columns - 1], model.GetProjections()(0, columns - 1), 1e-12);
    model.FromComponents(values.data());
    EXPECT_LT((values - data.row(0)).cwiseAbs().maxCoeff(), 1e-12);
  }
}

TEST(CPCAModel, ExplainedVarianceOfKnownAndVariancelessTables)
{
  // Centred columns that are orthogonal: the scatter matrix is
  // diag(2a², 2b², 2c²) = diag(1, 2, 3), so two components carry 5/6.
  const double a = std::sqrt(0.5), b = 1.0, c = std::sqrt(1.5);
  Eigen::MatrixXd data(6, 3);
  data << a, 0, 0, -a, 0, 0, 0, b, 0, 0, -b, 0, 0, 0, c, 0, 0, -c;
  data.array() += 0.5;
  EXPECT_NEAR(ModelOf(data).GetExplainedVariance(2), 5.0 / 6.0, 1e-12);
  EXPECT_NEAR(ModelOf(data).GetExplainedVariance(7), 1.0, 1e-12);
  EXPECT_EQ(ModelOf(data).GetExplainedVariance(0), 0.0);

  // Identical rows: no variance at all.
  const Eigen::MatrixXd same = Eigen::MatrixXd::Constant(3, 3, 0.25);
  const CPCAModel flat = ModelOf(same);
  EXPECT_EQ(flat.GetExplainedVariance(2), 0.0);
  // Every projection column is constant: the coordinates stay raw.
  const Eigen::MatrixXd projections = flat.GetNormalizedProjections();
  EXPECT_TRUE(projections.isApprox(same * flat.GetEigenvectors()));
  EXPECT_FALSE(projections.hasNaN());
}

TEST(CPCAModel, AConstantProjectionColumnBecomesZeroWhileTheOthersScale)
{
  // Variable 1 is the same in every item: one component is constant.
  Eigen::MatrixXd data(3, 2);
  data << 0.1, 0.5, 0.4, 0.5, 0.9, 0.5;
  const CPCAModel model = ModelOf(data);
  const Eigen::MatrixXd projections = model.GetNormalizedProjections();
  int constantColumns = 0;
  for (Eigen::Index column = 0; column < 2; ++column)
  {
    const bool constant = (model.GetProjections().col(column).array() == model.GetProjections()(0, column)).all();
    if (!constant)
    {
      EXPECT_DOUBLE_EQ(projections.col(column).minCoeff(), 0.0);
      EXPECT_DOUBLE_EQ(projections.col(column).maxCoeff(), 1.0);
      continue;
    }
    ++constantColumns;
    EXPECT_TRUE(projections.col(column).isZero(0.0));
  }
  EXPECT_EQ(constantColumns, 1);
}

TEST(CPCAModel, ChangesMakeItDirtyAndCountsAreCapped)
{
  CPCAModel model(2);
  const double values[2] = {0.1, 0.2};
  ASSERT_TRUE(model.AddItem(values));
  model.Update();
  EXPECT_FALSE(model.IsDirty());
  ASSERT_TRUE(model.AddItem(values));
  EXPECT_TRUE(model.IsDirty());
  // The same count keeps the table; another one empties it.
  model.SetVariablesCount(2);
  EXPECT_EQ(model.GetData().rows(), 2);
  model.SetVariablesCount(3);
  EXPECT_EQ(model.GetData().size(), 0);
  EXPECT_FALSE(model.HasDecomposition());
  // An empty table decomposes to nothing and stays dirty.
  model.Update();
  EXPECT_TRUE(model.IsDirty());
  EXPECT_EQ(model.GetNormalizedProjections().size(), 0);
  EXPECT_EQ(model.GetExplainedVariance(2), 0.0);

  model.SetVariablesCount(1 << 30);
  EXPECT_EQ(model.GetVariablesCount(), CPCAModel::kMaxVariables);
  model.SetVariablesCount(-5);
  EXPECT_EQ(model.GetVariablesCount(), 0);
  // The items cap: adding stops there, and what was added stays.
  model.SetVariablesCount(1);
  int added = 0;
  while (added <= CPCAModel::kMaxItems && model.AddItem(values))
    ++added;
  EXPECT_EQ(added, CPCAModel::kMaxItems);
  EXPECT_EQ(model.GetData().rows(), CPCAModel::kMaxItems);
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
