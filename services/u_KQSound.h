// All sound goes through this module: starting the sound library, loading the
// scrambled sound and music files from memory, playing samples and the one
// music stream on channels, testing, stopping, freeing and shutting down.
// Handles are 32-bit, 0 meaning none; channels are signed, -1 meaning none.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"

namespace q {

using TSampleHandle = std::uint32_t;
using TStreamHandle = std::uint32_t;
using TChannel = std::int32_t;

// The oldest library version the game works with.
constexpr float MinSoundLibraryVersion = 3.74f;

// 0 started, 1 library older than 3.74, 2 start failed.
std::uint8_t StartSoundLibrary(std::uint16_t MixRate, std::uint8_t MaxChannels, std::uint8_t Flags);
// Loads and unscrambles the file (when BaseKey is not 0) and makes a sample of it.
bool LoadSampleFile(const std::string& Name, TSampleHandle& Sample, std::int32_t BaseKey);
// Loads and unscrambles the file into Data and opens a stream reading from it;
// true when the stream is open and Data is not empty. Data must stay unchanged
// until the stream is closed.
bool OpenStreamFile(const std::string& Name, TMemoryStream& Data, TStreamHandle& Stream, std::int32_t BaseKey);
void SetSampleLoop(TSampleHandle& Sample);
void SetStreamLoop(TStreamHandle& Stream);
void PlaySample(TChannel& Channel, TSampleHandle& Sample);
void PlayStream(TChannel& Channel, TStreamHandle& Stream);
void StopChannel(TChannel& Channel);
void StopStream(TStreamHandle& Stream);
void FreeSample(TSampleHandle& Sample);   // the variable keeps its value
void CloseStream(TStreamHandle& Stream);  // the variable keeps its value
bool ChannelPlaying(TChannel& Channel);
void SetChannelVolume(TChannel& Channel, std::uint8_t Volume);
void StopSoundLibrary();

}  // namespace q
