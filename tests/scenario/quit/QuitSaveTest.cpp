// The window build quitting (SIGTERM becomes SDL's quit event) while the save file cannot be
// written: the game runs as a child process on the offscreen driver, and must log the failed save
// and exit normally, leaving the player's file as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    int status = -1;
    std::string output;
};

// Starts the game windowed in `data`, waits until its window is up, asks it to quit as a desktop or a phone
// OS would, and collects everything it printed.
ChildRun StartAndQuit(const std::string& data) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(DISCRAIL_APP, DISCRAIL_APP, "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    ChildRun run;
    bool asked = false;
    char buf[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // Generous: only a hang reaches it, and a hang is the fault this test is for.
        if (::poll(&p, 1, 60000) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.output.append(buf, static_cast<size_t>(n));
        // The window is up, so SDL turns SIGTERM into its quit event; the game is built before the
        // first pump sees it.
        if (!asked && run.output.find("window: vsync") != std::string::npos) {
            ::kill(pid, SIGTERM);
            asked = true;
        }
    }
    ::close(fds[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(QuitSave, AFailedSaveOnQuitIsLoggedAndTheGameExitsNormallyLeavingTheFileAsItWas) {
    struct Case {
        const char* name;
        bool folderInThePlace; // else a file whose write counter is not a number
    };
    for (Case c : {Case{"SaveData is a folder", true}, Case{"a stored _v that is not a number", false}}) {
        SCOPED_TRACE(c.name);
        ::Test::TempDir data;
        const fs::path save = fs::path(data.path()) / "SaveData";
        const std::string bytes = R"({"HAPTICS_ON":"false","_v":"seven"})";
        if (c.folderInThePlace)
            fs::create_directories(save / "inside");
        else
            std::ofstream(save, std::ios::binary) << bytes;

        ChildRun run = StartAndQuit(data.path());
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n"
                                           << run.output;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
        EXPECT_NE(run.output.find("the save on leaving the game failed"), std::string::npos) << run.output;
        if (c.folderInThePlace)
            EXPECT_TRUE(fs::is_directory(save / "inside"));
        else
            EXPECT_EQ(ReadFile(save), bytes);
    }
}

// The save on quitting is written on the save writer's thread; the game waits for it before it
// exits, so the file holds it.
TEST(QuitSave, TheSaveOnQuitIsOnDiskWhenTheGameHasExited) {
    ::Test::TempDir data;
    ChildRun run = StartAndQuit(data.path());
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_NE(run.output.find("discrail: saved for the background"), std::string::npos) << run.output;
    const std::string bytes = ReadFile(fs::path(data.path()) / "SaveData");
    EXPECT_NE(bytes.find(R"("_v":)"), std::string::npos) << bytes;
}

} // namespace
