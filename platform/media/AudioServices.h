#pragma once
// Short sounds of the app package, in the platform's C form. One id per file: creating an id
// for a file that already has one gives that id again, until it is disposed. Each play starts
// the sound afresh, also while an earlier play of it still sounds.
#include <cstdint>
#include <string>

using SystemSoundID = std::uint32_t;
using OSStatus = std::int32_t;

inline constexpr OSStatus kAudioServicesNoError = 0;
inline constexpr OSStatus kAudioServicesBadSpecifierSizeError = -50;
inline constexpr OSStatus kAudioFileFileNotFoundError = -43;
inline constexpr OSStatus kAudioServicesBadPropertySizeError = 561211770;

// `url` is a path or a file:// URL. On success *outSoundID is set (never 0).
OSStatus AudioServicesCreateSystemSoundID(const std::string& url, SystemSoundID* outSoundID);
void AudioServicesPlaySystemSound(SystemSoundID soundID);
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID);
// The file of a live id ("" when none), and how many ids are live (tests).
std::string AudioServicesSystemSoundPath(SystemSoundID soundID);
std::size_t AudioServicesSystemSoundCount();
