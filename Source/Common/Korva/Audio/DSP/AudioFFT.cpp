#include "Korva/Audio/DSP/AudioFFT.h"

#include "Korva/Audio/DSP/RealFFT.h"

#include <cmath>

namespace audiofft {

void OouraFFT::init(size_t size)
{
  if (size == m_size)
    return;
  m_size = size;
  if (size == 0)
  {
    m_workIndex = {};
    m_table = {};
    m_buffer = {};
    return;
  }
  m_workIndex.assign(size_t(std::sqrt(double(size))) + 2, 0);
  m_table.assign(size / 2 + 1, 0.0);
  m_buffer.assign(size, 0.0);
  // Builds the tables now, so that no transform writes them.
  Korva::Audio::DSP::RealFFT(int(size), 1, m_buffer.data(), m_workIndex.data(), m_table.data());
}

void OouraFFT::fft(const float* data, float* re, float* im)
{
  const size_t n = m_size;
  double* buffer = m_buffer.data();
  for (size_t j = 0; j < n; ++j)
    buffer[j] = double(data[j]);
  Korva::Audio::DSP::RealFFT(int(n), 1, buffer, m_workIndex.data(), m_table.data());
  for (size_t k = 0; k < n / 2; ++k)
  {
    re[k] = float(buffer[2 * k]);
    im[k] = float(-buffer[2 * k + 1]);
  }
  re[n / 2] = float(buffer[1]);
  im[0] = 0.0f;
  im[n / 2] = 0.0f;
}

void OouraFFT::ifft(float* data, const float* re, const float* im)
{
  const size_t n = m_size;
  double* buffer = m_buffer.data();
  for (size_t k = 0; k < n / 2; ++k)
  {
    buffer[2 * k] = double(re[k]);
    buffer[2 * k + 1] = -double(im[k]);
  }
  buffer[1] = double(re[n / 2]);
  Korva::Audio::DSP::RealFFT(int(n), -1, buffer, m_workIndex.data(), m_table.data());
  const double scale = 2.0 / double(n);
  for (size_t j = 0; j < n; ++j)
    data[j] = float(buffer[j] * scale);
}

AudioFFT::AudioFFT() : m_impl(std::make_unique<OouraFFT>()) {}

AudioFFT::~AudioFFT() = default;

void AudioFFT::init(size_t size)
{
  m_impl->init(size);
}

void AudioFFT::fft(const float* data, float* re, float* im)
{
  m_impl->fft(data, re, im);
}

void AudioFFT::ifft(float* data, const float* re, const float* im)
{
  m_impl->ifft(data, re, im);
}

} // namespace audiofft
