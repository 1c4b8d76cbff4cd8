// A sound library for tests: records every call and plays nothing. Samples and
// streams get handles 1, 2, ...; every playback a new channel number.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/SoundLib.h"

namespace qt {

// While an instance lives it is the library that q::SetSoundLibrary installed, so code under test
// reaches it without being handed it. Calls keeps the order of the logged calls as plain text, and
// tests compare those strings, so their wording matters. Loads draw handles from one counter, and
// a play call ties a new channel to its handle in Playing until StopSound removes it.
class TFakeSoundLibrary : public q::ISoundLibrary {
 public:
  float Version = 3.74f;
  bool InitResult = true;
  bool FailLoads = false;
  std::vector<std::string> Calls;
  std::map<std::uint32_t, std::vector<std::uint8_t>> SampleBytes;  // a copy, as the library keeps
  std::map<std::uint32_t, bool> SampleLoops;
  std::map<std::int32_t, std::uint32_t> Playing;  // channel -> sample or stream

  TFakeSoundLibrary() { q::SetSoundLibrary(this); }
  // Clears the registration without checking whose it is, so two instances must not overlap.
  ~TFakeSoundLibrary() override { q::SetSoundLibrary(nullptr); }

  float GetVersion() override { return Log("GetVersion"), Version; }
  bool Init(std::uint16_t rate, std::uint8_t ch, std::uint8_t flags) override {
    Log("Init " + std::to_string(rate) + " " + std::to_string(ch) + " " + std::to_string(flags));
    return InitResult;
  }
  std::uint32_t SampleLoad(const std::uint8_t* data, std::size_t size) override {
    // A refused load returns 0 before next_ moves, so it uses up no handle.
    if (FailLoads) return Log("SampleLoad failed"), 0;
    const std::uint32_t h = next_++;
    SampleBytes[h].assign(data, data + size);
    Log("SampleLoad " + std::to_string(h));
    return h;
  }
  void SampleSetLoop(std::uint32_t s) override {
    // Handle 0 is logged but gets no entry in SampleLoops.
    if (s) SampleLoops[s] = true;
    Log("SampleSetLoop " + std::to_string(s));
  }
  void SampleFree(std::uint32_t s) override { Log("SampleFree " + std::to_string(s)); }
  std::uint32_t StreamOpen(const std::uint8_t* data, std::size_t size) override {
    if (FailLoads) return Log("StreamOpen failed"), 0;
    const std::uint32_t h = next_++;
    // Only the pointer is kept, unlike the copy in SampleLoad, and the next StreamOpen replaces
    // it.
    StreamData = data;
    StreamSize = size;
    Log("StreamOpen " + std::to_string(h));
    return h;
  }
  void StreamSetLoop(std::uint32_t s) override { Log("StreamSetLoop " + std::to_string(s)); }
  std::int32_t PlaySound(std::uint32_t s) override {
    // Handle 0 takes no channel. Otherwise a first playback of sample 3 logs "PlaySound 3 -> 0".
    if (!s) return Log("PlaySound 0"), -1;
    const std::int32_t c = channel_++;
    Playing[c] = s;
    Log("PlaySound " + std::to_string(s) + " -> " + std::to_string(c));
    return c;
  }
  std::int32_t StreamPlay(std::uint32_t s) override {
    if (!s) return Log("StreamPlay 0"), -1;
    // Shares the counter with PlaySound, so a channel number identifies one playback of either
    // kind.
    const std::int32_t c = channel_++;
    Playing[c] = s;
    Log("StreamPlay " + std::to_string(s) + " -> " + std::to_string(c));
    return c;
  }
  void StopSound(std::int32_t c) override {
    Playing.erase(c);
    Log("StopSound " + std::to_string(c));
  }
  void StreamStop(std::uint32_t s) override { Log("StreamStop " + std::to_string(s)); }
  void StreamClose(std::uint32_t s) override { Log("StreamClose " + std::to_string(s)); }
  // Not logged, so polling leaves Calls unchanged.
  bool IsPlaying(std::int32_t c) override { return Playing.count(c) > 0; }
  void SetVolume(std::int32_t c, std::uint8_t v) override {
    Log("SetVolume " + std::to_string(c) + " " + std::to_string(v));
  }
  void Close() override { Log("Close"); }

  const std::uint8_t* StreamData = nullptr;
  std::size_t StreamSize = 0;

 private:
  void Log(const std::string& s) { Calls.push_back(s); }
  // Starts at 1 because 0 reports a failed load.
  std::uint32_t next_ = 1;
  std::int32_t channel_ = 0;
};

}  // namespace qt
