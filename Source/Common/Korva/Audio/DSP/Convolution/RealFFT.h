#pragma once

namespace Korva::Audio::DSP {

// Real-input FFTs with the packed in-place layout: for n real samples
// a[0] = R(0), a[1] = R(n/2), a[2k] = R(k) and a[2k+1] = I(k) for 0 < k < n/2,
// where R(k) = sum x[j]·cos(2πjk/n) and I(k) = sum x[j]·sin(2πjk/n) (the
// negated imaginary part of the usual DFT). direction >= 0 is the unscaled
// forward transform; direction < 0 the inverse, which returns (n/2)·x from
// that layout. n is a power of two of at least 2; other sizes leave the
// array as it is.

// Double precision with twiddle tables held by the caller between calls:
// workIndex has at least 2 + sqrt(n/2) ints, table n/2 doubles. Entry 0 of
// workIndex counts the twiddle entries built, entry 1 the real-pass cosines;
// set entry 0 to 0 before the first call and whenever the arrays change.
// Tables built for a size serve every smaller one unchanged.
void RealFFT(int n, int direction, double* a, int* workIndex, double* table);

// Single precision without tables: the twiddles are generated inside each
// pass. For one-off transforms where memory matters more than speed.
void RealFFTFloat(int n, int direction, float* a);

} // namespace Korva::Audio::DSP
