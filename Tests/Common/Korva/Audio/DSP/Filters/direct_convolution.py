#!/usr/bin/env python3
"""Checks a convolver's output against scipy's convolution of the same input
and response in double precision, sample for sample from the first: a shift
of the output in time shows as an error as large as the signal. Reads raw
little-endian float32 files (input, response, output of one channel) and the
largest error allowed relative to the exact output's rms; prints the error
found and fails when it is larger."""
import sys

import numpy as np
from scipy import signal


def main():
    input_path, response_path, output_path, tolerance = sys.argv[1:5]
    x = np.fromfile(input_path, dtype="<f4").astype(np.float64)
    h = np.fromfile(response_path, dtype="<f4").astype(np.float64)
    y = np.fromfile(output_path, dtype="<f4").astype(np.float64)
    if len(y) != len(x) or len(h) == 0:
        raise SystemExit(f"{len(x)} input samples, {len(h)} response samples, {len(y)} output samples")
    exact = signal.fftconvolve(x, h)[: len(x)]
    rms = np.sqrt(np.mean(exact**2))
    worst = int(np.argmax(np.abs(y - exact)))
    relative = abs(y[worst] - exact[worst]) / rms
    print(f"largest error {relative:.3g} of the rms {rms:.4g}, at sample {worst}")
    if not relative <= float(tolerance):
        raise SystemExit(1)


if __name__ == "__main__":
    main()
