// Where tests meet the operating system differently on POSIX and Windows: the
// process's time zone, a fresh folder of their own and the count of the
// files the process holds open. Everything else in
// the shared tests is the same on both (a file that opens only for reading
// is one of the in-memory volume, memory_volume.h, for every user).
#pragma once

#include <filesystem>
#include <string>

// Sets TZ and makes the C library read it again. Fixed offsets and the
// Windows C runtime's form "tzn[+|-]hh[:mm[:ss]][dzn]" (a daylight name
// brings that runtime's built-in switch rules) are read on both platforms:
// UseZone("ABC-3") is UTC+3 everywhere. The first call remembers the zone the
// process started with.
void UseZone(const char* tz);
// A zone POSIX names in its own way (an IANA name with the zone's history,
// explicit switch rules) and its form for the Windows C runtime, or null
// where that form cannot state the zone's rules. Answers false, setting
// nothing, when this platform has no form of the zone.
bool UseZone(const char* posix, const char* windows);
// The zone the process started with, again (a no-op before any UseZone).
void RestoreZone();

// A new empty folder under the system's temporary folder, named by label and
// the process id (suites of several builds and people run side by side). The
// one maker of test folders: every fixture takes its folder from here.
std::filesystem::path FreshFolder(const std::string& label);
// FreshFolder for the running test: "tabulor-<kind>-<suite>.<test>", the
// slash of a parameterised test's name made an underscore.
std::filesystem::path TestFolder(const std::string& kind);

// The files (descriptors) the process holds open, for telling that a run
// left none behind; 0 where the system does not tell (Windows).
int OpenFileCount();
