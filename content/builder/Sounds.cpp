// Sound effects and music of the data folder, all synthesised here: thirteen
// effects "Sounds\Default_<stem>.KQV" (16-bit mono WAV, 22050 Hz) and the music
// pieces "Music\<name>.ogg" (Ogg Vorbis, stereo, 22050 Hz). Every file is
// measured after it is made (the music after decoding what the encoder wrote):
// a clipped file, an effect off the common loudness or music that is not
// clearly quieter than the effects fails the build.
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "content/builder/Builder.h"
#include "content/sounds/Synth.h"

namespace qc {

using namespace synth;

namespace {

// ---- Levels -----------------------------------------------------------------

// Loudness is measured the way broadcast loudness is (ITU-R BS.1770: a
// K-weighting filter, then -0.691 + 10 log10 of the mean square summed over
// the channels, in LUFS), over two spans: the whole file, and the loudest
// 50 ms window ("short" loudness), so a click and a long chime are compared by
// what the ear gets at once. A mono effect is measured as it is played, on
// both channels of the stereo output.
constexpr double EffectLoudness = -15.0;     // every effect's short loudness, LUFS
constexpr double EffectTolerance = 1.5;      // allowed distance from it, LU
constexpr double EffectPeakLimit = -1.0;     // no sample above this, dBFS
constexpr double MusicLoudness = -24.0;      // whole-piece loudness of the music, LUFS
constexpr double MusicPeakLimit = -3.0;      // after decoding, dBFS
constexpr double MusicBelowEffects = 6.0;    // whole-piece music at least this far below the effects, LU

double ToDb(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -200.0; }
double FromDb(double db) { return std::pow(10.0, db / 20.0); }
double ToLufs(double summedMeanSquare) {
  return summedMeanSquare > 0.0 ? -0.691 + 10.0 * std::log10(summedMeanSquare) : -200.0;
}

struct TLevels {
  double PeakDb = -200.0;      // highest sample, dBFS
  double RmsDb = -200.0;       // unweighted RMS of the whole file, dBFS
  double Lufs = -200.0;        // K-weighted loudness of the whole file
  double ShortLufs = -200.0;   // K-weighted loudness of the loudest 50 ms
};

// One biquad section, direct form I.
struct TBiquad {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The two stages of the K-weighting at our sample rate: a high shelf of +4 dB
// above about 1.7 kHz (the head's effect) and a high-pass at about 38 Hz.
TBiquad KShelf() {
  const double a = std::pow(10.0, 3.99984 / 40.0), w = 2.0 * Pi * 1681.974 / Rate, cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * 0.7071752), sa = 2.0 * std::sqrt(a) * alpha;
  const double a0 = (a + 1) - (a - 1) * cw + sa;
  return {a * ((a + 1) + (a - 1) * cw + sa) / a0, -2 * a * ((a - 1) + (a + 1) * cw) / a0,
          a * ((a + 1) + (a - 1) * cw - sa) / a0, 2 * ((a - 1) - (a + 1) * cw) / a0, ((a + 1) - (a - 1) * cw - sa) / a0};
}
TBiquad KHighPass() {
  const double w = 2.0 * Pi * 38.13547 / Rate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * 0.5003270);
  const double a0 = 1 + alpha;
  return {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
}

// Levels of interleaved samples (1 channel, played on both outputs, or 2), full scale 1.0.
TLevels Measure(const std::vector<float>& s, int channels) {
  TLevels l;
  const std::size_t frames = s.size() / static_cast<std::size_t>(channels);
  if (frames == 0) return l;
  double peak = 0.0, sum = 0.0, sumK = 0.0;
  std::vector<double> frameEnergy(frames);  // K-weighted, summed over the output channels
  TBiquad shelf[2] = {KShelf(), KShelf()}, hp[2] = {KHighPass(), KHighPass()};
  const double outputs = channels == 1 ? 2.0 : 1.0;  // a mono sound reaches both outputs
  for (std::size_t f = 0; f < frames; ++f) {
    double e = 0.0;
    for (int c = 0; c < channels; ++c) {
      const double v = s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
      peak = std::max(peak, std::fabs(v));
      sum += v * v;
      const double k = hp[c].Step(shelf[c].Step(v));
      e += k * k * outputs;
    }
    frameEnergy[f] = e;
    sumK += e;
  }
  const std::size_t win = std::min<std::size_t>(frames, Rate / 20);
  double w = 0.0, best = 0.0;
  for (std::size_t f = 0; f < frames; ++f) {
    w += frameEnergy[f];
    if (f >= win) w -= frameEnergy[f - win];
    if (f + 1 >= win) best = std::max(best, w / static_cast<double>(win));
  }
  l.PeakDb = ToDb(peak);
  l.RmsDb = ToDb(std::sqrt(sum / static_cast<double>(frames * static_cast<std::size_t>(channels))));
  l.Lufs = ToLufs(sumK / static_cast<double>(frames));
  l.ShortLufs = ToLufs(best);
  return l;
}

std::string Db(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// ---- WAV --------------------------------------------------------------------

// Little-endian fields written in place into a buffer sized beforehand.
void SetU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void SetU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  SetU16(b, at, v & 0xFFFF);
  SetU16(b, at + 2, v >> 16);
}
void SetTag(std::vector<std::uint8_t>& b, std::size_t at, const char (&t)[5]) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(t[i]);
}

std::int16_t ToPcm(float v) {
  const double x = std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0;
  return static_cast<std::int16_t>(std::lround(x));
}

// A canonical 44-byte header, then the 16-bit samples.
std::vector<std::uint8_t> MakeWav(const std::vector<float>& mono) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(mono.size() * 2);
  std::vector<std::uint8_t> b(44 + static_cast<std::size_t>(dataBytes));
  SetTag(b, 0, "RIFF");
  SetU32(b, 4, 36 + dataBytes);
  SetTag(b, 8, "WAVE");
  SetTag(b, 12, "fmt ");
  SetU32(b, 16, 16);
  SetU16(b, 20, 1);  // PCM
  SetU16(b, 22, 1);  // mono
  SetU32(b, 24, Rate);
  SetU32(b, 28, Rate * 2);
  SetU16(b, 32, 2);
  SetU16(b, 34, 16);
  SetTag(b, 36, "data");
  SetU32(b, 40, dataBytes);
  for (std::size_t i = 0; i < mono.size(); ++i) SetU16(b, 44 + 2 * i, static_cast<std::uint16_t>(ToPcm(mono[i])));
  return b;
}

// Reads back what MakeWav wrote (the check measures the file, not the plan).
bool ReadWav(const std::vector<std::uint8_t>& b, std::vector<float>& out) {
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0) return false;
  const std::size_t n = (b.size() - 44) / 2;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::int16_t>(b[44 + 2 * i] | (b[45 + 2 * i] << 8));
    out[i] = static_cast<float>(v / 32768.0);
  }
  return true;
}

// ---- Effects ----------------------------------------------------------------

using TBuffer = std::vector<float>;

TBuffer Silence(double seconds) { return TBuffer(static_cast<std::size_t>(At(seconds)), 0.0f); }

// Partials of a soft bell: mostly the fundamental, a little octave and a
// touch of the bell's inharmonic colour; the upper ones fade sooner.
std::vector<TPartial> Bell(double decay) {
  return {{1.0, 1.0, decay}, {2.0, 0.28, decay * 0.45}, {3.0, 0.08, decay * 0.3}, {4.2, 0.05, decay * 0.2}};
}
// A mellow mallet tone (marimba-like: fundamental and a faint fourth partial).
std::vector<TPartial> Mallet(double decay) {
  return {{1.0, 1.0, decay}, {3.9, 0.12, decay * 0.15}, {2.0, 0.1, decay * 0.5}};
}

// A wooden clack: two short resonances and a breath of band-passed noise.
void AddClack(TBuffer& b, double at, double pitch, double gain, std::uint32_t seed) {
  TNoise noise(seed);
  const TShape s{0.0015, 0.09, 0.02};
  AddTone(b, At(at), 820.0 * pitch, {{1.0, 1.0, 0.018}, {2.31, 0.55, 0.009}, {3.9, 0.2, 0.005}}, s, gain);
  AddNoiseBurst(b, At(at), 2400.0 * pitch, 1.8, TShape{0.001, 0.05, 0.015}, 0.008, gain * 2.2, noise);
}

TBuffer MakeButton() {
  TBuffer b = Silence(0.14);
  AddGlide(b, 0, 1500.0, 1100.0, TShape{0.002, 0.12, 0.03}, 0.03, 1.0, {{1.0, 1.0, 0.0}, {2.0, 0.2, 0.015}});
  return b;
}

TBuffer MakeClack() {
  TBuffer b = Silence(0.12);
  AddClack(b, 0.0, 1.0, 1.0, 11);
  return b;
}

// A pair removed: two bell notes a major third apart, the second close behind.
TBuffer MakeMove() {
  TBuffer b = Silence(0.95);
  AddTone(b, 0, MidiFreq(84), Bell(0.32), TShape{0.003, 0.9, 0.15}, 0.8);       // C6
  AddTone(b, At(0.07), MidiFreq(88), Bell(0.36), TShape{0.003, 0.85, 0.15}, 0.7);  // E6
  return b;
}

// Tiles swirling: a swelling band of noise under a scatter of soft clacks.
TBuffer MakeReshuffle() {
  TBuffer b = Silence(0.9);
  TNoise noise(4242);
  const long n = static_cast<long>(b.size());
  TBandPass bp(1300.0, 0.9);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / Rate;
    const double e = std::sin(Pi * t / 0.9);  // zero at both ends
    b[static_cast<std::size_t>(i)] += static_cast<float>(0.5 * e * e * bp.Step(noise.Signed()));
  }
  TNoise when(77);
  for (int k = 0; k < 9; ++k) {
    const double at = 0.06 + k * 0.075 + when.Uniform() * 0.03;
    AddClack(b, at, 0.85 + when.Uniform() * 0.35, 0.35 + 0.2 * std::sin(Pi * k / 8.0), 100 + static_cast<std::uint32_t>(k));
  }
  return b;
}

// The low-time warning: one second of tick and tock that repeats seamlessly
// (both ticks have died away long before the turn, so the end meets the start
// in silence).
TBuffer MakeClock() {
  TBuffer b(static_cast<std::size_t>(Rate), 0.0f);
  const TShape s{0.001, 0.07, 0.02};
  AddTone(b, At(0.005), 2200.0, {{1.0, 1.0, 0.008}, {1.73, 0.5, 0.005}}, s, 1.0);
  AddTone(b, At(0.505), 1650.0, {{1.0, 1.0, 0.009}, {1.73, 0.5, 0.005}}, s, 0.9);
  TNoise noise(5);
  AddNoiseBurst(b, At(0.005), 3500.0, 2.0, TShape{0.001, 0.03, 0.01}, 0.004, 1.2, noise);
  AddNoiseBurst(b, At(0.505), 3000.0, 2.0, TShape{0.001, 0.03, 0.01}, 0.004, 1.1, noise);
  return b;
}

// A lost game: a gentle falling minor figure.
TBuffer MakeLost() {
  TBuffer b = Silence(2.0);
  const int notes[] = {67, 63, 60};  // G4, E flat 4, C4
  const double at[] = {0.0, 0.32, 0.64};
  const double len[] = {0.6, 0.6, 1.3};
  for (int i = 0; i < 3; ++i) AddTone(b, At(at[i]), MidiFreq(notes[i]), Mallet(i == 2 ? 0.7 : 0.35), TShape{0.008, len[i], 0.2}, 0.8);
  AddTone(b, At(0.64), MidiFreq(48), Mallet(0.8), TShape{0.01, 1.3, 0.3}, 0.35);  // C3 beneath
  return b;
}

// A won game: a rising major arpeggio that settles on a chord.
TBuffer MakeSolved() {
  TBuffer b = Silence(1.9);
  const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i)
    AddTone(b, At(i * 0.12), MidiFreq(notes[i]), Bell(i == 3 ? 0.6 : 0.45), TShape{0.004, 1.9 - i * 0.12, 0.3}, 0.55);
  return b;
}

// A new high score: a quicker, higher arpeggio and a shimmering chord.
TBuffer MakeNewHi() {
  TBuffer b = Silence(2.4);
  const int notes[] = {72, 76, 79, 84, 88, 91};  // C5 ... G6
  for (int i = 0; i < 6; ++i)
    AddTone(b, At(i * 0.08), MidiFreq(notes[i]), Bell(0.4), TShape{0.003, 1.0, 0.25}, 0.45);
  for (int n : {84, 88, 91})
    for (int r = 0; r < 4; ++r)  // soft repeated strokes: a shimmer
      AddTone(b, At(0.55 + r * 0.11), MidiFreq(n), Bell(0.5), TShape{0.004, 2.4 - 0.55 - r * 0.11, 0.35}, 0.18 - r * 0.03);
  return b;
}

// A speed match: three quick rising notes.
TBuffer MakeSpeed() {
  TBuffer b = Silence(0.6);
  const int notes[] = {79, 84, 88};  // G5 C6 E6
  for (int i = 0; i < 3; ++i) AddTone(b, At(i * 0.06), MidiFreq(notes[i]), Bell(0.22), TShape{0.003, 0.6 - i * 0.06, 0.12}, 0.6);
  return b;
}

// A super-speed match: a faster, longer run upwards with a sparkle on top.
TBuffer MakeSSpeed() {
  TBuffer b = Silence(0.85);
  const int notes[] = {79, 84, 88, 91, 96};  // G5 C6 E6 G6 C7
  for (int i = 0; i < 5; ++i)
    AddTone(b, At(i * 0.045), MidiFreq(notes[i]), Bell(0.25), TShape{0.002, 0.85 - i * 0.045, 0.15}, 0.5);
  AddTone(b, At(0.27), MidiFreq(100), {{1.0, 1.0, 0.15}}, TShape{0.002, 0.5, 0.15}, 0.25);  // E7
  return b;
}

// A take-back: a soft downward swoop and the tile set back down.
TBuffer MakeTBack() {
  TBuffer b = Silence(0.32);
  AddGlide(b, 0, 950.0, 480.0, TShape{0.006, 0.2, 0.06}, 0.0, 0.7, {{1.0, 1.0, 0.0}, {2.0, 0.15, 0.0}});
  AddClack(b, 0.19, 0.9, 0.7, 23);
  return b;
}

// A hint: a light two-note glint, a fourth upwards.
TBuffer MakeHint() {
  TBuffer b = Silence(0.8);
  AddTone(b, 0, MidiFreq(81), Bell(0.25), TShape{0.003, 0.8, 0.15}, 0.6);          // A5
  AddTone(b, At(0.11), MidiFreq(86), Bell(0.3), TShape{0.003, 0.69, 0.15}, 0.6);   // D6
  return b;
}

// A refused action: a short, low, muted tone.
TBuffer MakeError() {
  TBuffer b = Silence(0.22);
  AddTone(b, 0, 155.0, {{1.0, 1.0, 0.0}, {2.0, 0.35, 0.0}, {3.0, 0.3, 0.0}, {5.0, 0.1, 0.0}},
          TShape{0.006, 0.21, 0.06}, 1.0);
  return b;
}

struct TEffect {
  const char* Stem;
  TBuffer (*Make)();
};

const TEffect Effects[] = {
    {"Button", MakeButton}, {"Clack", MakeClack},   {"Move", MakeMove},   {"Reshuffl", MakeReshuffle},
    {"Clock", MakeClock},   {"Lost", MakeLost},     {"Solved", MakeSolved}, {"NewHi", MakeNewHi},
    {"Speed", MakeSpeed},   {"SSpeed", MakeSSpeed}, {"TBack", MakeTBack}, {"Hint", MakeHint},
    {"Error", MakeError},
};

// Scales to the common loudness, never above the peak limit (less a margin
// for the 16-bit rounding).
void Normalise(TBuffer& b) {
  const TLevels l = Measure(b, 1);
  if (l.PeakDb < -150.0) return;
  const double gainDb = std::min(EffectLoudness - l.ShortLufs, EffectPeakLimit - 0.2 - l.PeakDb);
  const double g = FromDb(gainDb);
  for (float& v : b) v = static_cast<float>(v * g);
}

// ---- Music ------------------------------------------------------------------

struct TPiece {
  const char* Name;
  double Bpm;
  int BeatsPerBar;
  std::vector<std::vector<int>> Chords;  // MIDI notes; one chord per ChordBars bars
  int ChordBars;
  std::vector<int> Scale;                // the notes the melody may use
  const char* Form;                      // one letter per four-bar phrase
  std::uint32_t Seed;
  double MelodyDecay;
};

// Rhythms of one bar, in beats; a negative length is a rest.
const std::vector<std::vector<double>> Rhythms4 = {
    {2, 1, 1}, {1, 1, 2}, {3, 1}, {1, 0.5, 0.5, 2}, {1.5, 0.5, 2}, {2, -1, 1}, {1, 1, 1, 1}, {4}};
const std::vector<std::vector<double>> Rhythms3 = {{2, 1}, {1, 1, 1}, {1, 2}, {3}, {1.5, 0.5, 1}, {1, -1, 1}};

struct TNote {
  double Beat;
  double Beats;
  int Midi;
  double Velocity;
};

bool InChord(int midi, const std::vector<int>& chord) {
  for (int c : chord)
    if ((midi - c) % 12 == 0) return true;
  return false;
}

// A phrase of four bars: a random walk over the scale, landing on chord tones
// at the start of each bar and holding the phrase's last note.
std::vector<TNote> MakePhrase(const TPiece& p, int firstBar, std::uint32_t seed) {
  TNoise r(seed);
  const auto& rhythms = p.BeatsPerBar == 3 ? Rhythms3 : Rhythms4;
  std::vector<TNote> notes;
  int idx = static_cast<int>(p.Scale.size()) / 2;
  for (int bar = 0; bar < 4; ++bar) {
    const auto& chord = p.Chords[static_cast<std::size_t>(((firstBar + bar) / p.ChordBars) % static_cast<int>(p.Chords.size()))];
    std::vector<double> rhythm = rhythms[static_cast<std::size_t>(r.Below(static_cast<int>(rhythms.size())))];
    if (bar == 3) rhythm = p.BeatsPerBar == 3 ? std::vector<double>{1, 2} : std::vector<double>{1, 3};
    double beat = 0.0;
    for (std::size_t k = 0; k < rhythm.size(); ++k) {
      const double len = rhythm[k];
      if (len < 0) {
        beat += -len;
        continue;
      }
      static const int steps[] = {-2, -1, -1, 0, 1, 1, 2};
      idx = std::clamp(idx + steps[r.Below(7)], 0, static_cast<int>(p.Scale.size()) - 1);
      if (k == 0 || len >= 2) {  // strong places: the nearest chord tone
        for (int d = 0; d < static_cast<int>(p.Scale.size()); ++d) {
          if (idx + d < static_cast<int>(p.Scale.size()) && InChord(p.Scale[static_cast<std::size_t>(idx + d)], chord)) {
            idx += d;
            break;
          }
          if (idx - d >= 0 && InChord(p.Scale[static_cast<std::size_t>(idx - d)], chord)) {
            idx -= d;
            break;
          }
        }
      }
      // No note three times running: the tune moves on to a neighbour.
      const std::size_t had = notes.size();
      if (had >= 2 && notes[had - 1].Midi == p.Scale[static_cast<std::size_t>(idx)] &&
          notes[had - 2].Midi == notes[had - 1].Midi)
        idx += idx + 1 < static_cast<int>(p.Scale.size()) ? 1 : -1;
      notes.push_back({(firstBar + bar) * p.BeatsPerBar + beat, len, p.Scale[static_cast<std::size_t>(idx)],
                       0.8 + 0.2 * r.Uniform() + (k == 0 ? 0.1 : 0.0)});
      beat += len;
    }
  }
  return notes;
}

// Equal-power panning, -1 left ... 1 right.
void AddPanned(std::vector<float>& stereo, const TBuffer& mono, long at, double gain, double pan) {
  const double th = (pan + 1.0) * Pi / 4.0, gl = std::cos(th) * gain, gr = std::sin(th) * gain;
  const long frames = static_cast<long>(stereo.size() / 2);
  for (long i = 0; i < static_cast<long>(mono.size()); ++i) {
    long j = (at + i) % frames;
    if (j < 0) j += frames;
    stereo[static_cast<std::size_t>(2 * j)] += static_cast<float>(mono[static_cast<std::size_t>(i)] * gl);
    stereo[static_cast<std::size_t>(2 * j + 1)] += static_cast<float>(mono[static_cast<std::size_t>(i)] * gr);
  }
}

// Renders one turn of the piece. Every note is placed modulo the piece's
// length, so tails that pass the end sound at the start: the loop is seamless.
std::vector<float> RenderPiece(const TPiece& p) {
  const double beat = 60.0 / p.Bpm;
  const int bars = static_cast<int>(std::strlen(p.Form)) * 4;
  const long frames = At(bars * p.BeatsPerBar * beat);
  std::vector<float> out(static_cast<std::size_t>(frames * 2), 0.0f);
  TBuffer left(static_cast<std::size_t>(frames), 0.0f), right(static_cast<std::size_t>(frames), 0.0f);

  // Pad: every chord held over its bars, slow swells that overlap at the turns;
  // two slightly detuned voices, one each side.
  const double chordLen = p.ChordBars * p.BeatsPerBar * beat;
  const int chordCount = bars / p.ChordBars;
  for (int c = 0; c < chordCount; ++c) {
    const auto& chord = p.Chords[static_cast<std::size_t>(c % static_cast<int>(p.Chords.size()))];
    for (int m : chord) {
      const TShape s{1.4, chordLen + 1.6, 1.8};
      AddHarmonicTone(left, At(c * chordLen), MidiFreq(m) * 0.9985, 1.0, 0.3, 0.12, s, 0.055, true);
      AddHarmonicTone(right, At(c * chordLen), MidiFreq(m) * 1.0015, 1.0, 0.3, 0.12, s, 0.055, true);
    }
  }
  // Bass: the chord's root at the start of every bar.
  for (int bar = 0; bar < bars; ++bar) {
    const auto& chord = p.Chords[static_cast<std::size_t>((bar / p.ChordBars) % static_cast<int>(p.Chords.size()))];
    int root = chord[0];
    while (root > 50) root -= 12;
    TBuffer tone(static_cast<std::size_t>(At(p.BeatsPerBar * beat + 0.8)), 0.0f);
    AddTone(tone, 0, MidiFreq(root), {{1.0, 1.0, 1.6}, {2.0, 0.25, 0.6}}, TShape{0.03, p.BeatsPerBar * beat + 0.8, 0.5}, 0.22);
    for (std::size_t i = 0; i < tone.size(); ++i) {
      const long j = (At(bar * p.BeatsPerBar * beat) + static_cast<long>(i)) % frames;
      left[static_cast<std::size_t>(j)] += tone[i];
      right[static_cast<std::size_t>(j)] += tone[i];
    }
  }
  for (long i = 0; i < frames; ++i) {
    out[static_cast<std::size_t>(2 * i)] = left[static_cast<std::size_t>(i)];
    out[static_cast<std::size_t>(2 * i + 1)] = right[static_cast<std::size_t>(i)];
  }
  // Melody in four-bar phrases after the piece's form ("ABAC": A comes back),
  // with a soft echo that answers from alternate sides.
  std::vector<TNote> melody;
  for (int ph = 0; p.Form[ph] != 0; ++ph) {
    const std::uint32_t seed = p.Seed * 31u + static_cast<std::uint32_t>(p.Form[ph]);
    auto notes = MakePhrase(p, ph * 4, seed);
    melody.insert(melody.end(), notes.begin(), notes.end());
  }
  const double echoDelay = 0.75 * beat;
  const double echoGain[] = {0.3, 0.12, 0.05};
  for (const TNote& n : melody) {
    const double len = std::min(3.0, n.Beats * beat + p.MelodyDecay * 1.5);
    TBuffer tone(static_cast<std::size_t>(At(len)), 0.0f);
    AddTone(tone, 0, MidiFreq(n.Midi), Bell(p.MelodyDecay), TShape{0.006, len, std::min(0.4, len * 0.4)}, 0.3 * n.Velocity);
    const long at = At(n.Beat * beat);
    AddPanned(out, tone, at, 1.0, -0.1);
    for (int e = 0; e < 3; ++e) AddPanned(out, tone, at + At(echoDelay * (e + 1)), echoGain[e], e % 2 == 0 ? 0.6 : -0.6);
  }
  return out;
}

const TPiece Pieces[] = {
    // Autumn: D minor, unhurried; the fallback music.
    {"Autumn", 60.0, 4,
     {{50, 57, 60, 65}, {46, 53, 57, 62}, {41, 57, 60, 64}, {48, 55, 62, 64}},
     2, {62, 65, 67, 69, 72, 74, 77, 79, 81}, "ABAC", 1703u, 0.9},
    // Lanterns: C major in three, light and slow.
    {"Lanterns", 66.0, 3,
     {{48, 55, 59, 64}, {45, 55, 60, 64}, {41, 57, 60, 64}, {43, 55, 59, 62}},
     2, {64, 67, 69, 72, 74, 76, 79, 81, 84}, "ABACBA", 2111u, 0.8},
    // Riverbank: G major, flowing.
    {"Riverbank", 58.0, 4,
     {{43, 59, 62, 66}, {40, 55, 59, 62}, {48, 55, 59, 64}, {50, 57, 62, 66}},
     2, {62, 64, 67, 69, 71, 74, 76, 79, 81}, "AABA", 3307u, 1.0},
};

// ---- Ogg Vorbis -------------------------------------------------------------

bool EncodeVorbis(const std::vector<float>& stereo, const char* title, std::vector<std::uint8_t>& out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, Rate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x51554c4c);
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  auto put = [&](const ogg_page& pg) {
    out.insert(out.end(), pg.header, pg.header + pg.header_len);
    out.insert(out.end(), pg.body, pg.body + pg.body_len);
  };
  while (ogg_stream_flush(&os, &og) != 0) put(og);
  const std::size_t frames = stereo.size() / 2;
  std::size_t pos = 0;
  bool eos = false;
  while (!eos) {
    const std::size_t n = std::min<std::size_t>(1024, frames - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        buf[0][i] = stereo[2 * (pos + i)];
        buf[1][i] = stereo[2 * (pos + i) + 1];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

struct TMemReader {
  const std::vector<std::uint8_t>* Bytes;
  std::size_t Pos = 0;
};

std::size_t MemRead(void* ptr, std::size_t size, std::size_t n, void* src) {
  auto* m = static_cast<TMemReader*>(src);
  const std::size_t want = size * n, left = m->Bytes->size() - m->Pos, got = std::min(want, left);
  std::memcpy(ptr, m->Bytes->data() + m->Pos, got);
  m->Pos += got;
  return size ? got / size : 0;
}

// Decodes the whole file back to interleaved stereo floats.
bool DecodeVorbis(const std::vector<std::uint8_t>& bytes, std::vector<float>& out, long& rate, int& channels) {
  TMemReader m{&bytes};
  OggVorbis_File vf;
  ov_callbacks cb{MemRead, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return false;
  const vorbis_info* vi = ov_info(&vf, -1);
  rate = vi->rate;
  channels = vi->channels;
  out.clear();
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 1024, &section);
    if (n < 0) {
      ov_clear(&vf);
      return false;
    }
    if (n == 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) out.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return true;
}

// One piece made, encoded and decoded back, with what the checks need.
struct TMadePiece {
  std::vector<std::uint8_t> Ogg;
  TLevels Levels;
  double Seconds = 0.0;
  double Turn = 0.0;         // the jump from the last frame to the first
  double TypicalStep = 0.0;  // 99.5th percentile of the steps between neighbouring frames
  std::string Error;
};

TMadePiece MakePiece(const TPiece& p) {
  TMadePiece m;
  std::vector<float> music = RenderPiece(p);
  const TLevels plan = Measure(music, 2);
  double g = FromDb(MusicLoudness - plan.Lufs);
  g = std::min(g, FromDb(MusicPeakLimit - 1.0 - plan.PeakDb));
  for (float& v : music) v = static_cast<float>(v * g);
  if (!EncodeVorbis(music, p.Name, m.Ogg)) {
    m.Error = "the Vorbis encoder did not start";
    return m;
  }
  std::vector<float> back;
  long rate = 0;
  int channels = 0;
  if (!DecodeVorbis(m.Ogg, back, rate, channels) || channels != 2 || rate != Rate || back.size() < 4) {
    m.Error = "what was encoded does not decode";
    return m;
  }
  m.Levels = Measure(back, 2);
  m.Seconds = static_cast<double>(back.size() / 2) / Rate;
  // The loop's turn must be an ordinary step of the piece; a click would stand far out.
  std::vector<float> steps;
  steps.reserve(back.size() / 2);
  for (std::size_t i = 2; i + 1 < back.size(); i += 2)
    steps.push_back(std::max(std::fabs(back[i] - back[i - 2]), std::fabs(back[i + 1] - back[i - 1])));
  const std::size_t rank = steps.size() * 995 / 1000;
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(rank), steps.end());
  m.TypicalStep = steps[rank];
  m.Turn = std::max(std::fabs(back[0] - back[back.size() - 2]), std::fabs(back[1] - back[back.size() - 1]));
  return m;
}

}  // namespace

void BuildSounds(TBuildContext& ctx) {
  const auto started = std::chrono::steady_clock::now();
  double quietestEffect = 0.0;
  for (const TEffect& e : Effects) {
    TBuffer b = e.Make();
    Normalise(b);
    std::vector<std::uint8_t> wav = MakeWav(b);
    std::vector<float> back;
    const std::string name = std::string("Sounds\\Default_") + e.Stem + ".KQV";
    if (!ReadWav(wav, back)) {
      ctx.Fail(name + ": the WAV written does not read back");
      continue;
    }
    const TLevels l = Measure(back, 1);
    quietestEffect = std::min(quietestEffect, l.ShortLufs);
    ctx.Note(name + ": peak " + Db(l.PeakDb) + " dBFS, short loudness " + Db(l.ShortLufs) + " LUFS (50 ms), whole " +
             Db(l.Lufs) + " LUFS, RMS " + Db(l.RmsDb) + " dBFS");
    if (l.PeakDb > EffectPeakLimit) ctx.Fail(name + ": peak " + Db(l.PeakDb) + " dBFS is above " + Db(EffectPeakLimit));
    if (std::fabs(l.ShortLufs - EffectLoudness) > EffectTolerance)
      ctx.Fail(name + ": loudness " + Db(l.ShortLufs) + " LUFS is off the common " + Db(EffectLoudness));
    if (std::fabs(back.front()) > 0.002 || std::fabs(back.back()) > 0.002)
      ctx.Fail(name + ": does not start and end in silence (a click)");
    ctx.WriteDataFile(name, std::move(wav));
  }

  // The pieces are made side by side (each on a thread of its own, touching
  // nothing shared), then checked and written in order.
  std::vector<std::future<TMadePiece>> made;
  for (const TPiece& p : Pieces) made.push_back(std::async(std::launch::async, MakePiece, std::cref(p)));
  for (std::size_t k = 0; k < made.size(); ++k) {
    TMadePiece m = made[k].get();
    const std::string name = std::string("Music\\") + Pieces[k].Name + ".ogg";
    if (!m.Error.empty()) {
      ctx.Fail(name + ": " + m.Error);
      continue;
    }
    const TLevels& l = m.Levels;
    char extra[128];
    std::snprintf(extra, sizeof extra, ", %.1f s, loop turn step %.4f (99.5%% of steps below %.4f)", m.Seconds,
                  m.Turn, m.TypicalStep);
    ctx.Note(name + ": peak " + Db(l.PeakDb) + " dBFS, loudness " + Db(l.Lufs) + " LUFS, short " + Db(l.ShortLufs) +
             " LUFS (50 ms), RMS " + Db(l.RmsDb) + " dBFS, " + std::to_string(m.Ogg.size() / 1024) + " KiB" + extra);
    if (l.PeakDb > MusicPeakLimit) ctx.Fail(name + ": peak " + Db(l.PeakDb) + " dBFS is above " + Db(MusicPeakLimit));
    if (l.Lufs > EffectLoudness - MusicBelowEffects)
      ctx.Fail(name + ": loudness " + Db(l.Lufs) + " LUFS is not " + Db(MusicBelowEffects) + " LU below the effects");
    if (l.ShortLufs >= quietestEffect) ctx.Fail(name + ": its loudest moment is as loud as the quietest effect");
    if (m.Seconds < 60.0) ctx.Fail(name + ": shorter than a minute");
    if (m.Turn > m.TypicalStep) ctx.Fail(name + ": the loop's turn clicks");
    ctx.WriteDataFile(name, std::move(m.Ogg));
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ctx.Note("sounds and music made in " + std::to_string(ms.count()) + " ms");
}

}  // namespace qc
