// A skin-sized layout tree: a column of 20 rows of 10 groups of 5 cells (1000
// cells and 221 groups). "Full" lays the whole tree out from scratch, as when
// a skin opens; "Relayout" changes one cell's width in an active tree and
// lets the invalidate/activate protocol re-lay out what the change reaches:
// inside a group of fixed size only that group, with automatically sized
// groups every group up to the root. The ratio Relayout / Full is printed.
#include "BenchmarkMain.h"

#include "Korva/Layout/CGroupLayoutCell.h"

#include <memory>

namespace {
using Korva::Layout::CGroupLayoutCell;
using Korva::Layout::CLayoutOptions;
using Korva::Layout::kLayoutHorizontal;
using Korva::Layout::kLayoutVertical;

constexpr int kRows = 20;
constexpr int kGroupsPerRow = 10;
constexpr int kCellsPerGroup = 5;

struct CTree
{
  std::unique_ptr<CGroupLayoutCell> root;
  CGroupLayoutCell* changed = nullptr;
};

CTree BuildTree(bool fixedGroups)
{
  CTree tree;
  tree.root = std::make_unique<CGroupLayoutCell>(0, 0, 4, 4, 2, kLayoutVertical);
  CLayoutOptions flexible;
  flexible.SetFlex(1);
  for (int r = 0; r < kRows; ++r)
  {
    auto* row = new CGroupLayoutCell(0, 0, 2, 2, 3, kLayoutHorizontal);
    for (int g = 0; g < kGroupsPerRow; ++g)
    {
      auto* group = new CGroupLayoutCell(60, 120, 1, 1, 2, kLayoutVertical);
      group->SetAutoSize(!fixedGroups);
      for (int c = 0; c < kCellsPerGroup; ++c)
      {
        auto* cell = new CGroupLayoutCell(20 + c, 18, 0, 0, 0, kLayoutHorizontal);
        cell->SetAutoSize(false);
        group->AddCell(cell, c == 2 ? flexible : CLayoutOptions(), 1);
        if (r == kRows / 2 && g == kGroupsPerRow / 2 && c == 0)
          tree.changed = cell;
      }
      row->AddCell(group, CLayoutOptions(), 1);
    }
    tree.root->AddCell(row, CLayoutOptions(), 1);
  }
  return tree;
}

void Full(benchmark::State& state)
{
  const bool fixedGroups = state.range(0) != 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    CTree tree = BuildTree(fixedGroups);
    state.ResumeTiming();
    tree.root->SetActive(true, true);
    benchmark::DoNotOptimize(tree.root->GetSize());
    state.PauseTiming();
    tree.root.reset();
    state.ResumeTiming();
  }
}

void Relayout(benchmark::State& state)
{
  CTree tree = BuildTree(state.range(0) != 0);
  tree.root->SetActive(true, true);
  int width = 20;
  for (auto _ : state)
  {
    width = width == 20 ? 40 : 20; // wider than its group's other cells
    tree.changed->SetExplicitWidth(width);
    benchmark::DoNotOptimize(tree.root->GetSize());
  }
}

} // namespace

BENCHMARK(Relayout)->Name("OneCellChange/Korva")->ArgName("fixedGroups")->Arg(1)->Arg(0);
BENCHMARK(Full)->Name("OneCellChange/Std")->ArgName("fixedGroups")->Arg(1)->Arg(0);

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std: relaying out after one cell changes over laying the 1000-cell tree out "
                            "from scratch; far below 1 means the relayout stays with the cells the change reaches.")
