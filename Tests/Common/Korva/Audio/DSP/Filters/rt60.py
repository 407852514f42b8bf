#!/usr/bin/env python3
"""Reverberation time of an impulse response as rooms are measured (ISO
3382): the response is filtered into the 500 Hz and 1 kHz octave bands
(scipy), each band's energy decay curve is found by Schroeder's backward
integration, fitted between -5 and -35 dB and extrapolated to 60 dB (T30);
the result is the mean of the two bands. Reads raw little-endian float32
samples; prints the time in seconds."""
import sys

import numpy as np
from scipy import signal


def t30(samples, rate):
    energy = np.cumsum(samples[::-1] ** 2)[::-1]
    decay = 10.0 * np.log10(energy / energy[0] + 1e-300)
    start = np.argmax(decay <= -5.0)
    stop = np.argmax(decay <= -35.0)
    if stop <= start:
        raise SystemExit("the response does not decay by 35 dB")
    times = np.arange(start, stop) / rate
    slope, _ = np.polyfit(times, decay[start:stop], 1)
    return -60.0 / slope


def octave_band(samples, rate, centre):
    edges = [centre / np.sqrt(2.0), centre * np.sqrt(2.0)]
    sections = signal.butter(4, edges, btype="bandpass", fs=rate, output="sos")
    return signal.sosfiltfilt(sections, samples)


def main():
    path, rate = sys.argv[1], float(sys.argv[2])
    samples = np.fromfile(path, dtype="<f4").astype(np.float64)
    bands = [t30(octave_band(samples, rate, centre), rate) for centre in (500.0, 1000.0)]
    print(f"{np.mean(bands):.6f}")


if __name__ == "__main__":
    main()
