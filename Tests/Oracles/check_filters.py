#!/usr/bin/env python3
"""Checks the built-in effects against numpy/scipy.

Runs the dump program given as the first argument, which prints one JSON
object per case, and compares each case with an outside oracle: the
audio-EQ cookbook formulas, scipy.signal.freqz, scipy.signal.butter and
scipy.signal.sosfilt on the same input.
"""
import json
import math
import subprocess
import sys

import numpy as np
from scipy import signal

failures = []
checked = 0


def expect(condition, message):
    global checked
    checked += 1
    if not condition:
        failures.append(message)


def close(actual, expected, tolerance, message):
    actual = np.asarray(actual, dtype=float)
    expected = np.asarray(expected, dtype=float)
    error = float(np.max(np.abs(actual - expected))) if actual.size else 0.0
    expect(error <= tolerance, f"{message}: max error {error:.3g} > {tolerance:.3g}")


# The designs keep w0 below Nyquist, so a frequency at or above it (22 kHz
# at 8 kHz) gives the section of 0.999 Nyquist.
MAX_W0 = math.pi * 0.999


def angular(f0, fs):
    return min(2 * math.pi * f0 / fs, MAX_W0)


def cookbook(effect, fs, params):
    """The section and output gain as the audio-EQ cookbook gives them, with
    the bandwidth entering as alpha = sin(w0) B / 2 and shelf slope 1."""
    gain_after = 1.0
    if effect == "multimode":
        kind_index, f0, resonance = params
        mode = int(kind_index + 0.5)
        r = resonance / 100.0
        w0 = angular(f0, fs)
        s, c = math.sin(w0), math.cos(w0)
        if mode == 2:
            kind, alpha, gain_after = "band", s * (2 - 1.96 * math.sqrt(r)), 10 ** (r / 2)
        elif mode >= 3:
            kind, alpha = "notch", s * (4 - 3.92 * math.sqrt(r))
        else:
            q = 10 ** (1.15 * r - 0.15)
            kind, alpha, gain_after = ("lowpass" if mode <= 0 else "highpass"), s / (2 * q), 1 / math.sqrt(math.sqrt(2) * q)
    else:
        f0 = params[0]
        w0 = angular(f0, fs)
        s, c = math.sin(w0), math.cos(w0)
        kind = effect
        if effect in ("peak", "band"):
            alpha = s * params[1] / 2
        elif effect in ("lowpass", "highpass"):
            alpha = s / (2 * 10 ** (params[1] / 20))
    if kind == "lowpass":
        b, a = [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "highpass":
        b, a = [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "band":
        b, a = [alpha, 0, -alpha], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "notch":
        b, a = [1, -2 * c, 1], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "peak":
        A = 10 ** (params[2] / 40)
        b, a = [1 + alpha * A, -2 * c, 1 - alpha * A], [1 + alpha / A, -2 * c, 1 - alpha / A]
    else:
        A = 10 ** (params[1] / 40)
        beta = 2 * math.sqrt(A) * math.sin(w0) / math.sqrt(2)  # shelf slope 1
        if kind == "lowshelf":
            b = [A * ((A + 1) - (A - 1) * c + beta), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - beta)]
            a = [(A + 1) + (A - 1) * c + beta, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - beta]
        else:
            b = [A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - beta)]
            a = [(A + 1) - (A - 1) * c + beta, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - beta]
    b = np.array(b) / a[0]
    a = np.array(a) / a[0]
    return kind, w0, b, a, gain_after


def magnitude(b, a, frequency, fs):
    _, h = signal.freqz(b, a, worN=[frequency], fs=fs)
    return abs(h[0])


def check_biquad(case):
    effect, fs, params = case["effect"], case["fs"], case["params"]
    name = f"{effect} {params} at {fs}"
    kind, w0, b, a, gain_after = cookbook(effect, fs, params)
    ours = case["coefficients"]
    close(ours, [b[0], b[1], b[2], -a[1], -a[2]], 1e-12, f"{name}: coefficients")
    close([case["outputGain"]], [gain_after], 1e-12, f"{name}: output gain")
    f0 = w0 * fs / (2 * math.pi)
    # The gains are compared as ratios (a boost of 40 dB is 100); above
    # 48 kHz to 1e-7, since at 20 Hz and 384 kHz the cookbook's own sums
    # cancel to about 1e-8.
    ratio = 1e-9 if fs <= 48000 else 1e-7
    if kind in ("lowpass", "highpass") and effect != "multimode":
        close([magnitude(b, a, f0, fs) / 10 ** (params[1] / 20)], [1.0], ratio, f"{name}: |H(w0)| = Q")
    if kind == "peak":
        close([magnitude(b, a, f0, fs) / 10 ** (params[2] / 20)], [1.0], ratio, f"{name}: |H(w0)| = A^2")
    if kind == "band":
        close([magnitude(b, a, f0, fs)], [1.0], 1e-9, f"{name}: |H(w0)| = 1")
    if kind == "lowshelf":
        close([magnitude(b, a, 0.0, fs) / 10 ** (params[1] / 20)], [1.0], ratio, f"{name}: DC gain = A^2")
    if kind == "highshelf":
        close([magnitude(b, a, fs / 2, fs) / 10 ** (params[1] / 20)], [1.0], ratio, f"{name}: Nyquist gain = A^2")
    # Above Nyquist (the grid's 20 kHz at 8 kHz) nothing is heard: the curve
    # is compared where the filter works.
    heard = np.array(case["frequencies"]) < fs / 2
    _, h = signal.freqz(b, a, worN=np.array(case["frequencies"])[heard], fs=fs)
    close(np.array(case["gain"])[heard], np.abs(h), 1e-9 * max(1.0, float(np.max(np.abs(h)))),
          f"{name}: gain curve against freqz")
    expected = signal.sosfilt(np.concatenate([b, a]).reshape(1, 6), np.array(case["input"], dtype=np.float32)) * gain_after
    # Float output: the tolerance grows with a boosted signal's level.
    close(case["output"], expected, 2e-6 * max(1.0, float(np.max(np.abs(expected)))),
          f"{name}: output against sosfilt")


def butterworth_sections(variant, omega, order):
    """The pole-pair sections of a (possibly fractional) order as sos rows,
    the first-order section and the two crossfade mixes."""
    whole = math.ceil(order)
    n, odd = whole // 2, whole % 2
    s, k = math.sin(omega), math.cos(omega)
    rows = []
    for i in range(n):
        alpha = math.sin((i + 0.5) * math.pi / order) * s
        den = [1 + alpha, -2 * k, 1 - alpha]
        if variant == "low":
            num = [(1 - k) / 2, 1 - k, (1 - k) / 2]
        elif variant == "high":
            num = [(1 + k) / 2, -(1 + k), (1 + k) / 2]
        else:
            num = [1 - alpha, -2 * k, 1 + alpha]
        rows.append(np.array(num + den) / (1 + alpha))
    d = 1 + s + k
    pole = -(1 + k - s) / d
    if variant == "low":
        first = ([s / d, s / d], [1, pole])
    elif variant == "high":
        first = ([(1 + k) / d, -(1 + k) / d], [1, pole])
    else:
        first = ([pole, 1], [1, pole])
    if odd:
        last_mix, first_mix = 0.0, order - whole + 1
    else:
        first_mix = whole - order
        last_mix = 1 - first_mix
    return rows, first, last_mix, first_mix


def check_butterworth(case):
    variant, fs, fc, order = case["variant"], case["fs"], case["frequency"], case["order"]
    name = f"Butterworth {variant} {fc} Hz order {order} at {fs}"
    x = np.array(case["input"], dtype=np.float32).astype(float)
    if order == int(order):
        order = int(order)
        sos = signal.butter(order, fc, btype="lowpass" if variant == "all" else variant + "pass", fs=fs, output="sos")
        if variant == "all":
            # The all-pass has the Butterworth poles and mirrored zeros.
            mirrored = []
            for row in sos:
                den = row[3:]
                if abs(den[2]) < 1e-300:
                    mirrored.append([den[1], den[0], 0, 1, den[1], 0])
                else:
                    mirrored.append([den[2], den[1], den[0], 1, den[1], den[2]])
            sos = np.array(mirrored)
            close(case["gain"], np.ones(len(case["gain"])), 1e-9, f"{name}: flat magnitude")
        else:
            _, h = signal.sosfreqz(sos, worN=case["frequencies"], fs=fs)
            close(case["gain"], np.abs(h), 1e-7, f"{name}: gain curve against butter")
            _, corner = signal.sosfreqz(sos, worN=[fc], fs=fs)
            expect(abs(20 * math.log10(abs(corner[0])) + 3.0103) < 1e-6, f"{name}: -3.01 dB at the corner")
        close(case["output"], signal.sosfilt(sos, x), 2e-6, f"{name}: output against sosfilt")
        return
    rows, first, last_mix, first_mix = butterworth_sections(variant, 2 * math.pi * fc / fs, order)
    v = x
    for index, row in enumerate(rows):
        if index == len(rows) - 1 and last_mix != 0:
            v = (1 - last_mix) * v + signal.sosfilt(row.reshape(1, 6), last_mix * v)
        else:
            v = signal.sosfilt(row.reshape(1, 6), v)
    if first_mix != 0:
        v = (1 - first_mix) * v + signal.lfilter(first[0], first[1], first_mix * v)
    close(case["output"], v, 2e-6, f"{name}: crossfaded output")


def check_halfband(case):
    name = f"half-band {'steep' if case['steep'] else 'normal'} {case['count']}"
    _, h = signal.freqz(case["impulse"], [1.0], worN=[0.0, 0.25], fs=1.0)
    close([abs(h[0])], [1.0], 1e-9, f"{name}: DC gain 1")
    close([20 * math.log10(abs(h[1]))], [-3.0103], 1e-3, f"{name}: -3 dB at fs/4")


def spectrum_peaks(samples, fs):
    """Amplitudes of a windowed spectrum, per bin frequency."""
    x = np.asarray(samples[len(samples) // 2:], dtype=float)
    window = signal.windows.flattop(len(x))  # amplitudes exact between bins
    amplitudes = np.abs(np.fft.rfft(x * window)) * 2 / window.sum()
    return np.fft.rfftfreq(len(x), 1 / fs), amplitudes


def amplitude_at(frequencies, amplitudes, frequency):
    band = np.abs(frequencies - frequency) < 20
    return float(amplitudes[band].max())


def check_shift(case):
    fs, shift, ring = case["fs"], case["shift"], case["mode"] == 1
    name = f"shift {'ring' if ring else 'ssb'} {shift} Hz at {fs}"
    frequencies, amplitudes = spectrum_peaks(case["output"], fs)
    if ring:
        for frequency in (1000 - shift, 1000 + shift):
            close([amplitude_at(frequencies, amplitudes, frequency)], [0.5], 0.02, f"{name}: sideband {frequency}")
        expect(amplitude_at(frequencies, amplitudes, 1000) < 0.005, f"{name}: no carrier left")
        return
    peak = frequencies[np.argmax(amplitudes)]
    expect(abs(peak - (1000 + shift)) < 3, f"{name}: peak at {peak}, not {1000 + shift}")
    close([amplitudes.max()], [0.5], 0.02, f"{name}: unity gain")
    if shift != 0:
        expect(amplitude_at(frequencies, amplitudes, 1000) < 0.005, f"{name}: input frequency left")
        expect(amplitude_at(frequencies, amplitudes, 1000 - shift) < 0.005, f"{name}: mirror image left")


def check_highpass12(case):
    fs, cutoff = case["fs"], case["cutoff"]
    ours = np.array(case["sos"]).reshape(6, 6)
    reference = signal.butter(12, cutoff, btype="highpass", fs=fs, output="sos")
    grid = np.geomspace(10, 20000, 200)
    _, h_ours = signal.sosfreqz(ours, worN=grid, fs=fs)
    _, h_ref = signal.sosfreqz(reference, worN=grid, fs=fs)
    close(np.abs(h_ours), np.abs(h_ref), 1e-6, f"12th-order high-pass at {cutoff} Hz against butter")


def check_comb(case):
    fs, mix, delay = case["fs"], case["mix"] / 100, case["delay"]
    fir = np.zeros(delay + 1)
    fir[0], fir[delay] = 1.0, mix
    expected = np.zeros(len(case["impulse"]))
    expected[: delay + 1] = fir
    close(case["impulse"], expected, 1e-7, f"comb mix {mix}: impulse response")
    _, h = signal.freqz(fir, [1.0], worN=case["frequencies"], fs=fs)
    close(case["gain"], np.abs(h), 1e-9, f"comb mix {mix}: |H| against freqz")


def main():
    output = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    for line in output.splitlines():
        case = json.loads(line)
        {"biquad": check_biquad, "butterworth": check_butterworth, "halfband": check_halfband,
         "shift": check_shift, "highpass12": check_highpass12, "comb": check_comb}[case["kind"]](case)
    for failure in failures:
        print("FAILED:", failure)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
