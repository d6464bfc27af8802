#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "launcher/launcher_settings.h"
#include "launcher/stored_text.h"

namespace kestrune {

// Empty when the program was started, otherwise the system's message for the failure.
using LaunchResult = std::string;

inline constexpr std::string_view kGameFileName = "quake3.exe";
inline constexpr std::string_view kVoiceClientFileName = "TeamSpeak.exe";
// The launch result of TeamSpeak 2 for an IPv6 voice server, which it cannot join.
inline constexpr std::string_view kTeamSpeak2NoIpv6 = "TeamSpeak 2 cannot join an IPv6 server";

// Starts file (found in directory; with an empty directory in the current directory, then
// PATH) with the parameter text split into arguments as a Windows program would split its
// command line, in directory, detached. Never through a shell. Where no such file is found,
// chosenExecutable (the player's choice, in that folder) is started instead; a Windows program
// is started through Wine.
LaunchResult RunProgram(std::string_view file, std::string_view parameters,
                        std::string_view directory, std::string_view chosenExecutable = {});

// How LaunchGame and LaunchTeamSpeak start their program: RunProgram, or a stand-in in tests.
using ProgramRunner =
    std::function<LaunchResult(std::string_view file, std::string_view parameters,
                               std::string_view directory, std::string_view chosenExecutable)>;

// The record's texts as the started programs get them, each through SystemText: on Windows the
// texts the player sees, in UTF-8, whatever each was stored in; elsewhere the stored bytes. Every
// launch builds its parameters and finds its folder from these.
LauncherSettings SystemTexts(const LauncherSettings& settings);

// "+connect server:port +password pw" and, for "Q3 Mods", " +set fs_game mod". An IPv6 server
// is written "[addr]:port"; a port typed in the server field wins over the port field.
std::string GameParameters(const LauncherSettings& settings, std::string_view modText);

// "teamspeak://server:port/nickname=n?loginname=l?password=p", nothing escaped.
std::string TeamSpeakAddress(const LauncherSettings& settings);

// The voice clients the launcher starts, each of which reads an address of its own.
enum class VoiceClient { TeamSpeak2, Mumble, TeamSpeak3 };

// The client a program is, told by its file name with case and a trailing ".exe" ignored:
// "mumble" is Mumble, "ts3client" with any suffix ("ts3client_win64") is TeamSpeak 3, and any
// other name TeamSpeak 2.
VoiceClient VoiceClientNamed(std::string_view executablePath);

// The addresses of the newer clients. The nick and the password are percent-encoded as the UTF-8
// of the texts the player sees; the server and the port are taken as they are; the login name is
// not used. Parts whose field is empty are left out. An IPv6 server is written in brackets.
// "mumble://nick:password@server:port/?version=1.2.0"
std::string MumbleAddress(const LauncherSettings& settings);
// "ts3server://server?port=p&nickname=n&password=pw"
std::string TeamSpeak3Address(const LauncherSettings& settings);

// The folder of a configured executable path: everything before its last separator ("/"; on
// Windows "\" or ":"), which is kept when it is the first character, follows another
// separator or is a drive's ":" (so a file in the root gives "/" or "C:\", one on a drive
// "C:"), or "" when the path has none.
std::string DirectoryPart(std::string_view path);

// Starts "quake3.exe" (or, where the folder has none, Q3Executable) in the folder of
// Q3Executable with GameParameters.
LaunchResult LaunchGame(const LauncherSettings& settings, std::string_view modText,
                        const ProgramRunner& run = RunProgram);

// The client that starting TSExecutable runs: the one its name tells, except that a folder
// holding "TeamSpeak.exe" always starts that one.
VoiceClient VoiceClientToStart(const LauncherSettings& settings);

// Starts the client with the voice server's address, as one argument. TeamSpeak 2 is
// "TeamSpeak.exe" (or, where the folder has none, TSExecutable) in the folder of TSExecutable;
// the others are TSExecutable itself. TeamSpeak 2 is not started for an IPv6 server: the result
// is then kTeamSpeak2NoIpv6.
LaunchResult LaunchTeamSpeak(const LauncherSettings& settings, VoiceClient client,
                             const ProgramRunner& run = RunProgram);
// The same for the client VoiceClientToStart gives.
LaunchResult LaunchTeamSpeak(const LauncherSettings& settings,
                             const ProgramRunner& run = RunProgram);

}  // namespace kestrune
