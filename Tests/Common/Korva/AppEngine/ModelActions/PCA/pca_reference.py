"""Reference computations of the PCA tests, with numpy and scipy.

pca DATA SIGNS: DATA holds "rows cols" and the table row by row; SIGNS the
eigenvectors (cols x cols, row by row) whose signs ours took. Prints the
share of variance of the two largest components, then the normalised
projections row by row, each computed by numpy.linalg.eigh on the centred
table with its eigenvector signs aligned to SIGNS.

delaunay POINTS: POINTS holds "n" and x y per line. Prints the triangles of
scipy.spatial.Delaunay, one "a b c" (sorted) per line.
"""
import sys

import numpy


def read_numbers(path):
    with open(path) as handle:
        return [float(token) for token in handle.read().split()]


def pca(data_path, signs_path):
    numbers = read_numbers(data_path)
    rows, cols = int(numbers[0]), int(numbers[1])
    data = numpy.array(numbers[2:], dtype=float).reshape(rows, cols)
    signs = numpy.array(read_numbers(signs_path), dtype=float).reshape(cols, cols)
    centred = data - data.mean(axis=0)
    values, vectors = numpy.linalg.eigh(centred.T @ centred)
    for k in range(cols):
        if numpy.dot(vectors[:, k], signs[:, k]) < 0:
            vectors[:, k] = -vectors[:, k]
    total = values.sum()
    top = values[-2:].sum() if cols >= 2 else values.sum()
    print(repr(float(top / total if total != 0 else top)))
    projections = data @ vectors
    low = projections.min(axis=0)
    high = projections.max(axis=0)
    if not numpy.all(high == low):
        span = numpy.where(high == low, 1.0, high - low)
        projections = numpy.where(high == low, 0.0, (projections - low) / span)
    for row in projections:
        print(" ".join(repr(float(value)) for value in row))


def delaunay(points_path):
    from scipy.spatial import Delaunay

    numbers = read_numbers(points_path)
    count = int(numbers[0])
    points = numpy.array(numbers[1:], dtype=float).reshape(count, 2)
    for simplex in Delaunay(points).simplices:
        print(" ".join(str(int(index)) for index in sorted(simplex)))


if __name__ == "__main__":
    if sys.argv[1] == "pca":
        pca(sys.argv[2], sys.argv[3])
    else:
        delaunay(sys.argv[2])
