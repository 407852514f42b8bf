/*
 * Runs the script pca_reference.py in a child process and turns the lines it prints into values a
 * test can compare with its own results. Input goes out as text files in a temporary folder and
 * the answer comes back over the child's standard output. A run that fails gives no lines, which
 * the callers hand on as ran being false or as an empty set, so a test should check for that
 * before it compares numbers.
 */
#pragma once

#include "Support/TestFolder.h"

#include <Eigen/Dense>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Korva::AppEngine::ModelActions::Testing {

// What numpy computes for a table (pca_reference.py): the share of the two
// largest components and the normalised projections.
struct SNumpyAnalysis
{
  bool ran = false;
  double explainedVariance = 0.0;
  Eigen::MatrixXd projections;
};

// The arguments are pasted into a shell command as they are, so callers put the quotes around
// their paths. A line counts only once its newline has been read.
inline std::vector<std::string> RunReference(const std::string& arguments)
{
  const std::string command = "\"" KORVA_SYSTEM_PYTHON "\" \"" KORVA_TEST_SOURCE_DIR
                              "/Common/Korva/AppEngine/ModelActions/PCA/pca_reference.py\" " +
                              arguments;
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return lines;
  std::string line;
  for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe))
  {
    if (c == '\n')
      lines.push_back(std::move(line)), line.clear();
    else
      line.push_back(static_cast<char>(c));
  }
  // A failing exit status throws away what was already printed, so partial output cannot pass for
  // a result.
  if (pclose(pipe) != 0)
    lines.clear();
  return lines;
}

inline void WriteMatrix(const std::string& path, const Eigen::MatrixXd& matrix, bool withSize)
{
  std::ofstream file(path);
  // 17 significant digits bring a double back unchanged from text.
  file.precision(17);
  if (withSize)
    file << matrix.rows() << ' ' << matrix.cols() << '\n';
  for (Eigen::Index row = 0; row < matrix.rows(); ++row)
  {
    for (Eigen::Index column = 0; column < matrix.cols(); ++column)
      file << matrix(row, column) << ' ';
    file << '\n';
  }
}

// signs: the eigenvectors whose signs numpy's are aligned to.
inline SNumpyAnalysis AnalyseWithNumpy(const Eigen::MatrixXd& data, const Eigen::MatrixXd& signs)
{
  Korva::Testing::CTestFolder folder;
  WriteMatrix(folder.Join("data.txt"), data, true);
  WriteMatrix(folder.Join("signs.txt"), signs, false);
  const std::vector<std::string> lines =
      RunReference("pca \"" + folder.Join("data.txt") + "\" \"" + folder.Join("signs.txt") + "\"");
  SNumpyAnalysis analysis;
  // One line for the explained variance and one per row: a table of 5 rows needs exactly 6 lines.
  if (lines.size() != static_cast<std::size_t>(data.rows()) + 1)
    return analysis;
  analysis.explainedVariance = std::stod(lines[0]);
  analysis.projections.resize(data.rows(), data.cols());
  for (Eigen::Index row = 0; row < data.rows(); ++row)
  {
    std::istringstream values(lines[row + 1]);
    for (Eigen::Index column = 0; column < data.cols(); ++column)
      values >> analysis.projections(row, column);
  }
  analysis.ran = true;
  return analysis;
}

using Triangle = std::array<uint64_t, 3>;

// scipy.spatial.Delaunay's triangles of the points, each sorted; empty when
// the reference failed.
inline std::set<Triangle> TriangulateWithScipy(const std::vector<double>& coordinates)
{
  Korva::Testing::CTestFolder folder;
  {
    // The enclosing block ends the stream's life, so the points are written out and the file
    // closed before the script opens it.
    std::ofstream file(folder.Join("points.txt"));
    file.precision(17);
    file << coordinates.size() / 2 << '\n';
    // A last coordinate without its partner is left out, as in the count above: 7 values make 3
    // points.
    for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2)
      file << coordinates[i] << ' ' << coordinates[i + 1] << '\n';
  }
  std::set<Triangle> triangles;
  for (const std::string& line : RunReference("delaunay \"" + folder.Join("points.txt") + "\""))
  {
    std::istringstream indices(line);
    Triangle triangle{};
    indices >> triangle[0] >> triangle[1] >> triangle[2];
    triangles.insert(triangle);
  }
  return triangles;
}

} // namespace Korva::AppEngine::ModelActions::Testing
