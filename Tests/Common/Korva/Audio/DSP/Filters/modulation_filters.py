#!/usr/bin/env python3
"""Checks the swept filters of the modulation effects against scipy.

Reads one JSON case per line (written by ModulationFiltersAgainstScipyTest)
and filters each case's input with the textbook section the effect should
run at that point of its sweep: the audio-EQ cookbook low-pass, high-pass,
band-pass, notch and peaking sections (scipy.signal.lfilter, freqz) and the
second-order Butterworth low-pass (scipy.signal.butter). Prints every
failure and a summary; exits 1 on any failure.
"""
import json
import math
import sys

import numpy as np
from scipy import signal

failures = []
checked = 0


def close(actual, expected, tolerance, message):
    global checked
    checked += 1
    error = float(np.max(np.abs(np.asarray(actual, dtype=float) - np.asarray(expected, dtype=float))))
    if not error <= tolerance:
        failures.append(f"{message}: max error {error:.3g} > {tolerance:.3g}")


def cookbook(kind, w0, alpha, gain=1.0):
    c = math.cos(w0)
    if kind == 0:
        b, a = [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 1:
        b, a = [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 2:
        b, a = [alpha, 0, -alpha], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == 3:
        b, a = [1, -2 * c, 1], [1 + alpha, -2 * c, 1 - alpha]
    else:  # peaking, gain = A
        b, a = [1 + alpha * gain, -2 * c, 1 - alpha * gain], [1 + alpha / gain, -2 * c, 1 - alpha / gain]
    return np.array(b), np.array(a)


def check_sweep(case):
    fs, kind, r, depth = case["fs"], int(case["type"]), case["resonance"] / 100, case["depth"] / 100
    name = f"sweep type {kind} {case['freq']} Hz res {case['resonance']} depth {case['depth']} lfo {case['lfo']} at {fs}"
    v = case["lfo"] * depth
    factor = 1 + v * v if v >= 0 else math.sqrt(1 + v)
    w0 = min(0.9 * math.pi, factor * 2 * math.pi * case["freq"] / fs)
    s = math.sin(w0)
    gain = 10 ** (case["gain"] / 20)
    if kind == 2:
        alpha, gain = s * (2 - 1.96 * math.sqrt(r)), gain * 10 ** (r / 2)
    elif kind == 3:
        alpha = s * (4 - 3.92 * math.sqrt(r))
    else:
        q = 10 ** (1.15 * r - 0.15)
        alpha, gain = s / (2 * q), gain / math.sqrt(math.sqrt(2) * q)
    b, a = cookbook(kind, w0, alpha)
    expected = signal.lfilter(b, a, np.array(case["input"], dtype=np.float32).astype(float)) * gain
    close(case["output"], expected, 3e-6 * max(1.0, float(np.max(np.abs(expected)))), f"{name}: output")


def check_wah(case):
    fs = case["fs"]
    lo_f, lo_bw, lo_peak, lo_gain, hi_f, hi_bw, hi_peak, hi_gain, out_gain, position = case["settings"]
    p = position / 100
    name = f"wah at {position} %"
    blend = lambda lo, hi: lo * (hi / lo) ** p
    w0 = blend(2 * math.pi * lo_f / fs, 2 * math.pi * hi_f / fs)
    h = blend(lo_bw / 2, hi_bw / 2)
    peak = blend(10 ** (lo_peak / 40), 10 ** (hi_peak / 40))
    g = blend(10 ** (lo_gain / 20), 10 ** (hi_gain / 20))
    b, a = cookbook(4, w0, h * math.sin(w0), peak)
    x = np.array(case["input"], dtype=np.float32).astype(float)
    close(case["output"], signal.lfilter(b, a, x) * g * 10 ** (out_gain / 20), 3e-6, f"{name}: output")
    _, response = signal.freqz(b * g, a, worN=case["grid"], fs=fs)
    close(case["curve"], 20 * np.log10(np.abs(response)), 1e-9, f"{name}: current curve against freqz")
    _, centre = signal.freqz(b, a, worN=[w0 * fs / (2 * math.pi)], fs=fs)
    close([abs(centre[0])], [peak * peak], 1e-9, f"{name}: |H| = A^2 at the centre")


def check_rotator(case):
    fs, cut, turn = case["fs"], case["hiCut"], case["turn"]
    top = min(0.9 * math.pi, 2 * math.pi * 22000 / fs)
    h = math.cos(2 * math.pi * turn)
    w0 = 2 * math.pi * cut / fs * (top / (2 * math.pi * cut / fs)) ** ((h + 1) / 2)
    b, a = signal.butter(2, w0 / math.pi)
    x = np.array(case["input"], dtype=np.float32).astype(float)
    close(case["output"], signal.lfilter(b, a, x), 3e-6, f"rotator low-pass {cut} Hz at turn {turn}")


def main():
    with open(sys.argv[1]) as cases:
        for line in cases:
            case = json.loads(line)
            {"sweep": check_sweep, "wah": check_wah, "rotator": check_rotator}[case["kind"]](case)
    for failure in failures:
        print("FAILED:", failure)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
