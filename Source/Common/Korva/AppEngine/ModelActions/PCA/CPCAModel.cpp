/*
 * Keeps a table of rows, decomposes its scatter matrix and converts rows between variables and
 * component coordinates. Added rows wait in m_pendingRows until a reader takes them into m_data,
 * and a change of the table sets m_dirty until Update has refreshed the whole decomposition.
 * AddItem keeps the old decomposition, so a read between AddItem and Update combines new rows with
 * old eigenvectors.
 */
#include "Korva/AppEngine/ModelActions/PCA/CPCAModel.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <utility>

namespace Korva::AppEngine::ModelActions {
namespace {
int ClampVariablesCount(int count)
{
  return std::clamp(count, 0, CPCAModel::kMaxVariables);
}
} // namespace

CPCAModel::CPCAModel(int variablesCount) : m_variablesCount(ClampVariablesCount(variablesCount)) {}

void CPCAModel::SetVariablesCount(int count)
{
  count = ClampVariablesCount(count);
  // The same count keeps the rows and the decomposition; a caller that wants an empty table calls
  // Clear as well.
  if (count == m_variablesCount)
    return;
  m_variablesCount = count;
  Clear();
}

void CPCAModel::Clear()
{
  m_data.resize(0, 0);
  m_pendingRows.clear();
  ClearDecomposition();
  m_dirty = true;
}

void CPCAModel::ClearDecomposition()
{
  m_eigenvalues.resize(0);
  m_eigenvectors.resize(0, 0);
  m_transposedEigenvectors.resize(0, 0);
  m_projections.resize(0, 0);
}

bool CPCAModel::AddItem(const double* values)
{
  const Eigen::Index rows = GetItemsCount();
  // The cell cap is 16,777,216: 1,024 variables stop at 16,384 rows, while up to 256 variables can
  // reach kMaxItems.
  if (rows >= kMaxItems || (rows + 1) * int64_t(m_variablesCount) > kMaxCells)
    return false;
  // A table of another width (set whole by SetData) starts again.
  if (m_data.cols() != m_variablesCount)
    m_data.resize(0, m_variablesCount);
  // The buffer holds whole rows of the current width, because SetVariablesCount and SetData empty
  // it when the width changes.
  m_pendingRows.insert(m_pendingRows.end(), values, values + m_variablesCount);
  m_dirty = true;
  return true;
}

Eigen::Index CPCAModel::GetItemsCount() const
{
  const Eigen::Index pending =
      m_variablesCount == 0 ? 0 : static_cast<Eigen::Index>(m_pendingRows.size()) / m_variablesCount;
  return m_data.rows() + pending;
}

void CPCAModel::TakePendingRows() const
{
  // With no variables nothing is ever pending, so this return also keeps the division below from a
  // zero divisor.
  if (m_pendingRows.empty())
    return;
  const Eigen::Index first = m_data.rows();
  const Eigen::Index added = static_cast<Eigen::Index>(m_pendingRows.size()) / m_variablesCount;
  m_data.conservativeResize(first + added, m_variablesCount);
  // The buffer is row by row and m_data is column-major, so the map has to name the row-major
  // order.
  m_data.bottomRows(added) = Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
      m_pendingRows.data(), added, m_variablesCount);
  m_pendingRows.clear();
}

const Eigen::MatrixXd& CPCAModel::GetData() const
{
  TakePendingRows();
  return m_data;
}

void CPCAModel::SetData(Eigen::MatrixXd data)
{
  m_pendingRows.clear();
  m_data = std::move(data);
  // Read from m_data, since data has been moved from.
  m_variablesCount = static_cast<int>(m_data.cols());
  ClearDecomposition();
  m_dirty = true;
}

void CPCAModel::Update()
{
  TakePendingRows();
  if (!m_dirty || m_data.rows() < 1 || m_data.cols() < 1)
    return;
  // The scatter matrix of the centred table; dividing it by the number of
  // items would change neither the eigenvectors nor the variance shares.
  const Eigen::MatrixXd centred = m_data.rowwise() - m_data.colwise().mean();
  Eigen::MatrixXd scatter(centred.cols(), centred.cols());
  scatter.setZero();
  // Adds centred^T · centred to the lower triangle only, hence the zeroing above; the solver reads
  // just that triangle.
  scatter.selfadjointView<Eigen::Lower>().rankUpdate(centred.transpose());
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
  m_eigenvalues = solver.eigenvalues();
  m_eigenvectors = solver.eigenvectors();
  // The eigenvectors are orthonormal, so the transpose is the inverse that FromComponents needs.
  m_transposedEigenvectors = m_eigenvectors.transpose();
  // Uses the table without centring, so that a row gets the same coordinates here as from
  // ToComponents.
  m_projections.noalias() = m_data * m_eigenvectors;
  m_dirty = false;
}

double CPCAModel::GetExplainedVariance(int components) const
{
  const Eigen::Index count = m_eigenvalues.size();
  const double total = m_eigenvalues.sum();
  const Eigen::Index k = std::min<Eigen::Index>(components, count);
  // The eigenvalues ascend, so the largest are at the tail: 1, 3, 6 with two components give 9/10
  // = 0.9.
  const double top = k < 1 ? 0.0 : m_eigenvalues.tail(k).sum();
  return total == 0.0 ? top : top / total;
}

bool CPCAModel::HasDecomposition() const
{
  TakePendingRows();
  // Compares sizes and not m_dirty, so it stays true when rows are added after an Update.
  return m_data.cols() > 0 && m_eigenvectors.rows() == m_data.cols() && m_eigenvectors.cols() == m_data.cols() &&
         m_variablesCount == m_data.cols();
}

Eigen::MatrixXd CPCAModel::GetProjections() const
{
  TakePendingRows();
  if (m_data.rows() == 0 || !HasDecomposition())
    return {};
  if (!m_dirty && m_projections.rows() == m_data.rows())
    return m_projections;
  return m_data * m_eigenvectors;
}

Eigen::MatrixXd CPCAModel::GetNormalizedProjections() const
{
  Eigen::MatrixXd projections = GetProjections();
  if (projections.size() == 0)
    return projections;
  const Eigen::RowVectorXd minima = projections.colwise().minCoeff();
  const Eigen::RowVectorXd maxima = projections.colwise().maxCoeff();
  // A single item ends here, as its minimum and maximum are equal in every column.
  if ((maxima.array() == minima.array()).all())
    return projections;
  for (Eigen::Index column = 0; column < projections.cols(); ++column)
  {
    const double range = maxima[column] - minima[column];
    if (maxima[column] == minima[column])
      projections.col(column).setZero();
    else
      projections.col(column) = (projections.col(column).array() - minima[column]) / range;
  }
  return projections;
}

void CPCAModel::ToComponents(double* values) const
{
  if (!HasDecomposition())
    return;
  Eigen::Map<Eigen::RowVectorXd> row(values, m_variablesCount);
  // The product needs a row of its own: writing straight into values would overwrite inputs still
  // to be read.
  m_scratch.noalias() = row * m_eigenvectors;
  row = m_scratch;
}

void CPCAModel::FromComponents(double* values) const
{
  if (!HasDecomposition())
    return;
  Eigen::Map<Eigen::RowVectorXd> row(values, m_variablesCount);
  m_scratch.noalias() = row * m_transposedEigenvectors;
  row = m_scratch;
}
} // namespace Korva::AppEngine::ModelActions
