#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace Korva::AppEngine::ModelActions {
// A principal component analysis of a table of items (rows: one analysed
// data file each) by variables (columns: one parameter each), with the
// eigen decomposition of the table's scatter matrix.
//
// Component k is eigenvector column k; the eigenvalues ascend, so the first
// principal component (PC1) is the last column and PC2 the one before it.
// Component coordinates of a row r are r · eigenvectors, without centring.
//
// The sizes are capped (kMaxVariables, kMaxItems): the counts come from
// saved data and from the files a skin points at, and the decomposition
// grows with the cube of the variables count. Used by one thread at a time.
class CPCAModel
{
public:
  // A 1,024 × 1,024 decomposition takes about a second; no parameter list of
  // a plug-in comes near it.
  static constexpr int kMaxVariables = 1024;
  static constexpr int kMaxItems = 65536;
  // 128 MiB of cells.
  static constexpr int64_t kMaxCells = int64_t(1) << 24;

  explicit CPCAModel(int variablesCount = 0);

  // A different count (clamped to 0..kMaxVariables) empties the table.
  void SetVariablesCount(int count);
  int GetVariablesCount() const { return m_variablesCount; }
  // No rows and no columns, no decomposition.
  void Clear();
  // Appends a row of GetVariablesCount() values; false (nothing added) once
  // the table holds kMaxItems rows or kMaxCells cells.
  [[nodiscard]] bool AddItem(const double* values);
  // Replaces the table (the variables count becomes its column count).
  // The caller keeps it within the caps.
  void SetData(Eigen::MatrixXd data);

  // Decomposes when the table changed since the last decomposition and has
  // at least one row and one column.
  void Update();
  bool IsDirty() const { return m_dirty; }

  // The share of the variance that the components largest components carry:
  // 0..1, 0 for a table without variance.
  double GetExplainedVariance(int components) const;
  // data · eigenvectors, each column rescaled to 0..1 over the items; a
  // constant column becomes 0, unless every column is constant, when the
  // coordinates stay raw. Empty before a decomposition.
  Eigen::MatrixXd GetNormalizedProjections() const;
  // data · eigenvectors, or empty before a decomposition.
  Eigen::MatrixXd GetProjections() const;

  // Whether the decomposition matches the table's columns (ToComponents and
  // FromComponents need it).
  bool HasDecomposition() const;
  // values (GetVariablesCount() of them) become their component coordinates,
  // in place; FromComponents is the way back.
  void ToComponents(double* values) const;
  void FromComponents(double* values) const;

  const Eigen::MatrixXd& GetData() const;
  Eigen::Index GetItemsCount() const;
  const Eigen::VectorXd& GetEigenvalues() const { return m_eigenvalues; }
  const Eigen::MatrixXd& GetEigenvectors() const { return m_eigenvectors; }

private:
  void ClearDecomposition();
  // Moves the rows added since the last call into the table.
  void TakePendingRows() const;

  // items × variables. Added rows wait in m_pendingRows (row by row) until
  // the table is read, so that adding n items costs O(n) and not the O(n²)
  // of growing the column-major table one row at a time.
  mutable Eigen::MatrixXd m_data;
  mutable std::vector<double> m_pendingRows;
  int m_variablesCount = 0;
  bool m_dirty = true;
  Eigen::VectorXd m_eigenvalues; // ascending
  Eigen::MatrixXd m_eigenvectors;
  Eigen::MatrixXd m_transposedEigenvectors;
  // data · eigenvectors of the last decomposition: the results and the map
  // both read it.
  Eigen::MatrixXd m_projections;
  // Scratch row of the component products, so a synthesis on a pad drag
  // allocates nothing.
  mutable Eigen::RowVectorXd m_scratch;
};
} // namespace Korva::AppEngine::ModelActions
