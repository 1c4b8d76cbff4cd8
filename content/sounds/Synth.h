// Small synthesis kit of the data builder: tones made of decaying partials with
// click-free envelopes, filtered noise, and buffers that can wrap around (for
// loops whose end flows into their start).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qc::synth {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

inline double MidiFreq(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// The builder's own deterministic generator (the output never changes between builds).
struct TNoise {
  std::uint32_t State;
  explicit TNoise(std::uint32_t seed) : State(seed ? seed : 1u) {}
  std::uint32_t NextU32() {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
  }
  double Uniform() { return (NextU32() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
  double Signed() { return Uniform() * 2.0 - 1.0; }                     // [-1, 1)
  int Below(int n) { return static_cast<int>(Uniform() * n); }
};

// A smooth ramp from 0 to 1 over [0, len] (3x^2 - 2x^3: level and slope both
// continuous, so neither end makes a corner that could click).
inline double Ramp(double t, double len) {
  if (len <= 0.0 || t >= len) return 1.0;
  if (t <= 0.0) return 0.0;
  const double x = t / len;
  return x * x * (3.0 - 2.0 * x);
}

// One sine component of a tone: frequency ratio, amplitude, and the time
// constant of its exponential decay in seconds (0: no decay).
struct TPartial {
  double Ratio;
  double Amp;
  double Decay;
};

// The envelope shared by all partials of a tone: a smooth attack, then
// the partial's own decay, and a smooth release that ends at the length.
struct TShape {
  double Attack = 0.004;
  double Length = 0.5;
  double Release = 0.05;
};

// Adds a tone to buf starting at sample `start`. With wrap, samples past the
// end continue at the start (the buffer is one turn of a loop). Constant
// frequency: each partial is a rotating phasor (cheap and exact enough).
inline void AddTone(std::vector<float>& buf, long start, double freq, const std::vector<TPartial>& partials,
                    const TShape& shape, double gain, bool wrap = false) {
  const long n = static_cast<long>(shape.Length * Rate);
  const long size = static_cast<long>(buf.size());
  if (size == 0 || n <= 0) return;
  std::vector<double> env(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / Rate;
    env[static_cast<std::size_t>(i)] = Ramp(t, shape.Attack) * Ramp(shape.Length - t, shape.Release);
  }
  // The first sample and how many fit before the end (without wrap).
  long first = start;
  if (wrap) {
    first %= size;
    if (first < 0) first += size;
  }
  const long count = wrap ? n : std::min(n, size - start);
  if (!wrap && (start < 0 || count <= 0)) return;
  float* out = buf.data();
  for (const TPartial& p : partials) {
    const double f = freq * p.Ratio;
    if (f >= Rate * 0.45) continue;  // keep clear of the Nyquist frequency
    const double w = 2.0 * Pi * f / Rate;
    const double cw = std::cos(w), sw = std::sin(w);
    const double k = p.Decay > 0.0 ? std::exp(-1.0 / (p.Decay * Rate)) : 1.0;
    double c = 1.0, s = 0.0, a = p.Amp * gain;
    long j = first;
    const double* e = env.data();
    for (long i = 0; i < count; ++i) {
      out[j] += static_cast<float>(a * s * e[i]);
      if (++j == size) j = 0;
      const double c2 = c * cw - s * sw;
      s = s * cw + c * sw;
      c = c2;
      a *= k;
      if ((i & 1023) == 1023) {  // keep the phasor on the unit circle
        const double r = 1.0 / std::sqrt(c * c + s * s);
        c *= r;
        s *= r;
      }
    }
  }
}

// A steady tone of the first three harmonics (amplitudes h1, h2, h3) under
// the shape, from one phasor: sin 2x = 2 sin x cos x, sin 3x = sin x (3 - 4 sin^2 x).
// Made for long held notes (pads), where it is three times cheaper than AddTone.
inline void AddHarmonicTone(std::vector<float>& buf, long start, double freq, double h1, double h2, double h3,
                            const TShape& shape, double gain, bool wrap = false) {
  const long n = static_cast<long>(shape.Length * Rate);
  const long size = static_cast<long>(buf.size());
  if (size == 0 || n <= 0 || freq * 3.0 >= Rate * 0.45) return;
  long j = start;
  if (wrap) {
    j %= size;
    if (j < 0) j += size;
  } else if (j < 0) {
    return;
  }
  const long count = wrap ? n : std::min(n, size - j);
  const double w = 2.0 * Pi * freq / Rate, cw = std::cos(w), sw = std::sin(w);
  const long attack = static_cast<long>(shape.Attack * Rate), release = static_cast<long>(shape.Release * Rate);
  double c = 1.0, s = 0.0;
  float* out = buf.data();
  for (long i = 0; i < count; ++i) {
    double e = gain;
    if (i < attack) e *= Ramp(static_cast<double>(i) / Rate, shape.Attack);
    if (n - i <= release) e *= Ramp(static_cast<double>(n - i) / Rate, shape.Release);
    out[j] += static_cast<float>(e * s * (h1 + h2 * 2.0 * c + h3 * (3.0 - 4.0 * s * s)));
    if (++j == size) j = 0;
    const double c2 = c * cw - s * sw;
    s = s * cw + c * sw;
    c = c2;
    if ((i & 1023) == 1023) {
      const double r = 1.0 / std::sqrt(c * c + s * s);
      c *= r;
      s *= r;
    }
  }
}

// A sine whose frequency glides exponentially from f0 to f1 over the length,
// under the same envelope and one decay.
inline void AddGlide(std::vector<float>& buf, long start, double f0, double f1, const TShape& shape, double decay,
                     double gain, const std::vector<TPartial>& partials = {{1.0, 1.0, 0.0}}) {
  const long n = static_cast<long>(shape.Length * Rate);
  for (const TPartial& p : partials) {
    double phase = 0.0;
    for (long i = 0; i < n; ++i) {
      const long j = start + i;
      if (j < 0 || j >= static_cast<long>(buf.size())) break;
      const double t = static_cast<double>(i) / Rate;
      const double f = f0 * std::pow(f1 / f0, t / shape.Length) * p.Ratio;
      const double e = Ramp(t, shape.Attack) * Ramp(shape.Length - t, shape.Release) *
                       (decay > 0.0 ? std::exp(-t / decay) : 1.0) * (p.Decay > 0.0 ? std::exp(-t / p.Decay) : 1.0);
      if (f < Rate * 0.45) buf[static_cast<std::size_t>(j)] += static_cast<float>(gain * p.Amp * e * std::sin(phase));
      phase += 2.0 * Pi * f / Rate;
    }
  }
}

// A biquad band-pass (constant peak gain) over the buffer section, in place.
struct TBandPass {
  double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  TBandPass(double centre, double q) {
    const double w = 2.0 * Pi * centre / Rate, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2.0 * std::cos(w) / a0;
    a2 = (1.0 - alpha) / a0;
  }
  double Step(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// A burst of band-passed noise with a smooth attack and an exponential decay.
inline void AddNoiseBurst(std::vector<float>& buf, long start, double centre, double q, const TShape& shape,
                          double decay, double gain, TNoise& noise) {
  TBandPass bp(centre, q);
  const long n = static_cast<long>(shape.Length * Rate);
  for (long i = 0; i < n; ++i) {
    const long j = start + i;
    if (j < 0 || j >= static_cast<long>(buf.size())) break;
    const double t = static_cast<double>(i) / Rate;
    const double e = Ramp(t, shape.Attack) * Ramp(shape.Length - t, shape.Release) * std::exp(-t / decay);
    buf[static_cast<std::size_t>(j)] += static_cast<float>(gain * e * bp.Step(noise.Signed()));
  }
}

inline long At(double seconds) { return static_cast<long>(std::lround(seconds * Rate)); }

}  // namespace qc::synth
