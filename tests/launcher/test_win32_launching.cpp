// Starting the game and the voice client on Windows, through the shell, with a recording
// stand-in named like the real programs.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "launcher/program_launching.h"
#include "platform/executable_path.h"
#include "platform/system_error.h"
#include "tests/support/files.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

struct Record {
    std::wstring commandLine;
    std::wstring folder;
};

// The record the stand-in leaves beside itself, waited for a bounded time. A record found but not
// read whole (under Wine, twice in whole runs, at once after it appeared) is read again.
std::optional<Record> WaitForRecord(const fs::path& program) {
    const fs::path path = program.wstring() + L".record";
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (fs::exists(path)) {
            const std::string bytes = test_support::ReadFile(path);
            std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
            std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
            const size_t newline = text.find(L'\n');
            if (newline != std::wstring::npos) {
                return Record{text.substr(0, newline), text.substr(newline + 1)};
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

class Win32Launching : public ::testing::Test {
protected:
    // Puts the stand-in into the folder under the given name.
    fs::path Install(const std::wstring& name) {
        const fs::path executable = ExecutablePath();
        const fs::path program = folder_.path() / name;
        fs::copy_file(executable.parent_path() / "win32_recording_program.exe", program);
        return program;
    }

    // The command line a program gets is its own quoted path, a blank and the parameters.
    static void ExpectParameters(const Record& record, const std::wstring& parameters) {
        EXPECT_TRUE(record.commandLine.ends_with(L" " + parameters))
            << fs::path(record.commandLine).string();
    }

    TempFolder folder_;
};

TEST_F(Win32Launching, TheParameterTextReachesTheProgramVerbatimInItsFolder) {
    const fs::path game = Install(L"quake3.exe");
    LauncherSettings settings;
    settings.Q3Executable = (folder_.path() / "quake3.exe").string();
    settings.Q3Server = "\"a b\"\\";
    settings.Q3Port = "27960  \t";
    settings.Q3Password = "p\\\"w \"\"";
    settings.Q3Game = 1;
    ASSERT_EQ(LaunchGame(settings, "my mod"), "");
    const auto record = WaitForRecord(game);
    ASSERT_TRUE(record);
    ExpectParameters(*record,
                     L"+connect \"a b\"\\:27960  \t +password p\\\"w \"\" +set fs_game my mod");
    EXPECT_EQ(fs::path(record->folder), folder_.path());
}

TEST_F(Win32Launching, TheVoiceAddressIsOneParameterTextWithItsAnsiBytes) {
    const fs::path voice = Install(L"TeamSpeak.exe");
    LauncherSettings settings;
    settings.TSExecutable = (folder_.path() / "TeamSpeak.exe").string();
    settings.TSServer = "voice.example.invalid";
    settings.TSPort = "8767";
    settings.TSNick = "J\xE9r\xF4me";  // Windows-1252
    settings.TSLogin = "log in";
    settings.TSPassword = "\"pw\"";
    if (::GetACP() != 1252) {
        settings.TSNick = "Jerome";
    }
    ASSERT_EQ(LaunchTeamSpeak(settings), "");
    const auto record = WaitForRecord(voice);
    ASSERT_TRUE(record);
    const std::wstring nick = ::GetACP() == 1252 ? L"J\u00E9r\u00F4me" : L"Jerome";
    ExpectParameters(*record, L"teamspeak://voice.example.invalid:8767/nickname=" + nick +
                                  L"?loginname=log in?password=\"pw\"");
    EXPECT_EQ(fs::path(record->folder), folder_.path());
}

TEST_F(Win32Launching, MumbleAndTeamSpeak3GetTheirAddressAsTheOneParameter) {
    LauncherSettings settings;
    settings.TSServer = "127.0.0.1";
    settings.TSNick = "J\xC3\xA9r\xC3\xB4me";  // UTF-8: the same text in every code page
    settings.TSPassword = "a b\"c";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"mumble.exe", L"mumble://J%C3%A9r%C3%B4me:a%20b%22c@127.0.0.1/?version=1.2.0"},
        {L"ts3client_win64.exe",
         L"ts3server://127.0.0.1?nickname=J%C3%A9r%C3%B4me&password=a%20b%22c"},
    };
    for (const auto& [name, address] : cases) {
        const fs::path client = Install(name);
        settings.TSExecutable = client.string();
        ASSERT_EQ(LaunchTeamSpeak(settings), "");
        const auto record = WaitForRecord(client);
        ASSERT_TRUE(record);
        ExpectParameters(*record, address);
    }
}

TEST_F(Win32Launching, FailedStartsGiveTheSystemsMessage) {
    LauncherSettings settings;
    settings.Q3Executable = (folder_.path() / "quake3.exe").string();
    const LaunchResult missing = LaunchGame(settings, "");
    EXPECT_EQ(missing, SystemErrorMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(missing.ends_with("\r\n")) << missing;

    settings.TSExecutable = (folder_.path() / "no folder" / "TeamSpeak.exe").string();
    const LaunchResult noFolder = LaunchTeamSpeak(settings);
    EXPECT_FALSE(noFolder.empty());
    EXPECT_EQ(RunProgram("", "", ""), SystemErrorMessage(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace kestrune
