#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/persistence/SaveSystemJson.h"
#include "support/TestWorld.h"

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::string& program, const std::string& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(program.c_str(), program.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Blocks until the child has reported its first finished number (or died).
void WaitForFirstLine(int fd, std::string& all) {
    char buf[256];
    while (all.find('\n') == std::string::npos) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        all.append(buf, static_cast<size_t>(n));
    }
}

// The last number the child finished writing to every store, or -1 when it finished none.
int LastAcknowledged(int fd, std::string all) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        all.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    size_t end = all.rfind('\n');
    if (end == std::string::npos) return -1;
    size_t begin = all.rfind('\n', end - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return std::stoi(all.substr(begin, end - begin));
}

bool OneOf(int value, int a, int b) { return value == a || value == b; }

// A writer killed at random moments leaves each store readable with the value it held before
// the write in flight, or the value that write carried: never a torn file or a lost store.
TEST(CrashSafety, KilledWritersLeaveTheOldOrTheNewValueInEveryStore) {
#ifndef DISCRAIL_PERSIST_WRITER
    GTEST_SKIP() << "the writer helper is not built";
#else
    Engine::Log::SetConsole(false);
    ::Test::TempDir dir;
    const std::filesystem::path folder = dir.path();
    std::mt19937 rng(20240611);
    // A quarter of the kills land anywhere from start-up on (opening, recovery, first writes); the
    // rest land at a random point of the write cycle once the writer is running.
    std::uniform_int_distribution<int> anyTimeUs(0, 30000), busyUs(0, 6000), pick(0, 3);

    int prefs = 0, kv = 0, save = 0; // what each store held after the previous kill
    int killsAfterSomeWrite = 0;
    for (int round = 0; round < 300; ++round) {
        const int start = std::max(prefs, save);
        Child child = Spawn(DISCRAIL_PERSIST_WRITER, folder.string());
        ASSERT_GT(child.pid, 0);
        std::string output;
        if (pick(rng) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(anyTimeUs(rng)));
        } else {
            WaitForFirstLine(child.out, output);
            std::this_thread::sleep_for(std::chrono::microseconds(busyUs(rng)));
        }
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer exited by itself";
        const int ack = LastAcknowledged(child.out, std::move(output));
        if (ack > start) ++killsAfterSomeWrite;

        // Acknowledged numbers are in every store; only the number after them may be in flight.
        const int inFlight = (ack > 0 ? ack : start) + 1;
        const int oldPrefs = ack > 0 ? ack : prefs, oldKv = ack > 0 ? ack : kv,
                  oldSave = ack > 0 ? ack : save;

        Engine::PrefsStore prefsStore(folder / "prefs.db");
        Engine::KeyValueStore kvStore(folder / "prefs.db");
        Quillon::Lite::SaveSystemJson::Options options;
        options.folder = folder;
        options.useHash = false;
        Quillon::Lite::SaveSystemJson saveFile(options);

        const int p = prefsStore.GetInt("counter", 0);
        const int k = kvStore.Load("counter", 0);
        const int s = saveFile.GetValue("counter", 0);
        ASSERT_TRUE(OneOf(p, oldPrefs, inFlight)) << "round " << round << ": prefs " << p;
        ASSERT_TRUE(OneOf(k, oldKv, inFlight)) << "round " << round << ": key-value " << k;
        ASSERT_TRUE(OneOf(s, oldSave, inFlight)) << "round " << round << ": save file " << s;
        if (s > 0) {
            ASSERT_TRUE(saveFile.HasKey("_v")) << "round " << round << ": the save file is whole";
        }
        prefs = p;
        kv = k;
        save = s;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".malformed"), std::string::npos) << name;
        EXPECT_EQ(name.find(".corrupt"), std::string::npos) << name;
    }
    EXPECT_GT(save, 300) << "the writers got real work done";
    EXPECT_GT(killsAfterSomeWrite, 150) << "most kills landed while the writer was busy";
#endif
}

} // namespace
