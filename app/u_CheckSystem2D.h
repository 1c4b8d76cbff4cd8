// The small system queries of the start-up and of the main window's
// creation: the version class, the installation check against FILELIST.TXT,
// the per-user base folder, the system language, the sound device, the
// display's colour depth and the test for a display mode of a given size.
// Module routines without state of their own (the sound-device probe is a
// replaceable function, so tests and the start-up can choose it).
#pragma once

#include <cstdint>
#include <string>

namespace q {

// The version class of the system. It has no meaning on Linux: always -1, so
// the second cursor is never chosen by default.
std::int8_t GetWinVersionCode();

// The installation is complete: "FILELIST.TXT" in the current (data) folder,
// read scrambled, holds a count N on its first line (a line that is no number
// counts as 999999) and N further lines, each naming a regular file relative
// to the data folder (matched without regard to letter case). Every listed
// line is checked; a missing, empty or unreadable list fails.
bool CheckFileList();

// The per-user base folder: $XDG_DATA_HOME when it is set and absolute, else
// $HOME/.local/share when HOME is set and absolute, else empty (no folder).
// Trailing slashes are removed (except for the root itself).
std::string GetAppDataFolder();

// AsCode false: the English name of the system language ("German",
// "English", "French", ...; the language code itself when it is not in the
// game's small table; "English" for the C/POSIX locale or none at all).
// AsCode true: "1" when that name is German, else "0". The language is that
// of the first non-empty of LC_ALL, LC_MESSAGES and LANG; German exactly when
// it starts with "de".
std::string GetSystemLanguage(bool AsCode);

// A sound output device is present: the probe's answer, by default the SDL
// layer's AudioOutputPresent (SDL audio starts with at least one output);
// false when the probe is null or fails.
bool SoundDevicePresent();
using TSoundDeviceProbe = bool (*)();
// Replaces the probe SoundDevicePresent asks (tests install a fake); null
// means "no device".
void SetSoundDeviceProbe(TSoundDeviceProbe Probe);
TSoundDeviceProbe GetSoundDeviceProbe();

// Bits per pixel of the desktop through the display interface, 0..255; 0 when
// no display is installed or it cannot answer.
std::uint8_t GetColorDepth();

// The desktop can show Width x Height (through the display interface); false
// when no display is installed or the query fails.
bool DisplayModeExists(std::int32_t Width, std::int32_t Height);

}  // namespace q
