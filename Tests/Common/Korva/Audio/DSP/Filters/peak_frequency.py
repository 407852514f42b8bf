#!/usr/bin/env python3
"""The frequency of the strongest spectral peak of each signal: a Hann
window over the whole signal, zero-padded to 8 times its length, and the
vertex of the parabola through the log magnitudes around the largest bin.
Arguments: the sample rate, then files of raw little-endian float32
samples; prints one frequency in hertz per file."""
import sys

import numpy as np


def peak_frequency(samples, rate):
    size = 8 * len(samples)
    spectrum = np.abs(np.fft.rfft(samples * np.hanning(len(samples)), size))
    spectrum[0] = 0.0
    k = int(np.argmax(spectrum))
    if 0 < k < len(spectrum) - 1:
        a, b, c = np.log(spectrum[k - 1 : k + 2] + 1e-300)
        k = k + 0.5 * (a - c) / (a - 2.0 * b + c)
    return k * rate / size


def main():
    rate = float(sys.argv[1])
    for path in sys.argv[2:]:
        samples = np.fromfile(path, dtype="<f4").astype(np.float64)
        print(f"{peak_frequency(samples, rate):.6f}")


if __name__ == "__main__":
    main()
