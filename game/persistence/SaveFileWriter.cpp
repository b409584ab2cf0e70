#include "game/persistence/SaveFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "engine/core/Log.h"

namespace Quillon::Lite {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowIo(const std::string& what, const fs::path& path) {
    throw std::runtime_error("QUILLON LITE: " + what + " " + path.string() + ": " + std::strerror(errno));
}

bool WriteAll(const SaveFileWriter::File& file) {
    try {
        std::error_code ec;
        if (file.path.has_parent_path()) fs::create_directories(file.path.parent_path(), ec);
        WriteFileAtomically(file.path, file.bytes);
        return true;
    } catch (const std::exception& e) {
        Engine::Log::ErrorF("QUILLON LITE: the save could not be written: {}; the data stays in memory "
                            "and the next save tries again",
                            e.what());
        return false;
    }
}

// The files of one save depend on each other (a file and its digest): the rest is not written
// once one fails, so what is on disk stays a matching pair.
bool WriteJob(const std::vector<SaveFileWriter::File>& files) {
    for (const auto& f : files)
        if (!WriteAll(f)) return false;
    return true;
}

} // namespace

// Replaces `path` with `bytes` so that a crash at any point leaves either the old file or the
// new one: write a sibling temporary, push it to the disk, rename it over, then sync the folder.
void WriteFileAtomically(const fs::path& path, const std::string& bytes) {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowIo("cannot create", tmp);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = err;
            ThrowIo("cannot write", tmp);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        ThrowIo("cannot flush", tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        ThrowIo("cannot replace", path);
    }
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

SaveFileWriter& SaveFileWriter::Shared() {
    // Never destroyed, so a store that is itself destroyed late in the exit can still ask it; the
    // exit handler writes out what is queued and stops the thread.
    static SaveFileWriter* writer = [] {
        auto* w = new SaveFileWriter();
        std::atexit([] { Shared().Stop(); });
        return w;
    }();
    return *writer;
}

void SaveFileWriter::Stop() {
    std::thread thread;
    {
        std::lock_guard lock(_mutex);
        _stop = true;
        thread = std::move(_thread);
    }
    _queued.notify_all();
    if (thread.joinable()) thread.join();
}

uint64_t SaveFileWriter::Posted() const {
    std::lock_guard lock(_mutex);
    return _posted;
}

uint64_t SaveFileWriter::Post(std::vector<File> files, Done done) {
    std::unique_lock lock(_mutex);
    const uint64_t ticket = ++_posted;
    for (const File& f : files)
        _lastTicketOfFile[f.path.lexically_normal().string()] = ticket;
    if (_stop) {
        // Past the exit's drain: the save is written here and now, after what the thread still
        // holds, so the order of saves is kept.
        _written.wait(lock, [&] { return _writtenCount + 1 >= ticket; });
        lock.unlock();
        const bool ok = WriteJob(files);
        if (done) done(ok);
        lock.lock();
        _writtenCount = ticket;
        _written.notify_all();
        return ticket;
    }
    _pending.push_back(Job{std::move(files), std::move(done)});
    if (!_thread.joinable()) _thread = std::thread([this] { Loop(); });
    lock.unlock();
    _queued.notify_one();
    return ticket;
}

void SaveFileWriter::WaitFor(uint64_t ticket) {
    std::unique_lock lock(_mutex);
    _written.wait(lock, [&] { return _writtenCount >= ticket; });
}

void SaveFileWriter::WaitForFile(const std::filesystem::path& path) {
    std::unique_lock lock(_mutex);
    auto it = _lastTicketOfFile.find(path.lexically_normal().string());
    if (it == _lastTicketOfFile.end()) return;
    const uint64_t ticket = it->second;
    _written.wait(lock, [&] { return _writtenCount >= ticket; });
}

void SaveFileWriter::Loop() {
    std::vector<Job> batch;
    std::unique_lock lock(_mutex);
    for (;;) {
        _queued.wait(lock, [&] { return _stop || !_pending.empty(); });
        if (_pending.empty()) return; // stopped, and everything queued is written
        batch.swap(_pending);
        lock.unlock();
        for (Job& job : batch) {
            const bool ok = WriteJob(job.files);
            if (job.done) job.done(ok);
            lock.lock();
            ++_writtenCount;
            lock.unlock();
            _written.notify_all();
        }
        batch.clear();
        lock.lock();
    }
}

} // namespace Quillon::Lite
