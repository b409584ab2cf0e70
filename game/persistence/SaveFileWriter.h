#pragma once
// The thread that puts the JSON save files on disk, so that a save never holds up a frame for the
// disk's sync. Writes run one at a time in the order they were posted, each replacing its file
// atomically (temporary file, flush to disk, rename, folder sync): a crash leaves every file old
// or new. Posting returns at once; Flush waits for everything posted before it, which is the
// moment a save may be called durable. The writer drains what it holds before the process ends.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Quillon::Lite {

// Replaces `path` with `bytes` (temporary, fsync, rename, folder fsync); throws std::runtime_error
// naming the file and the reason when the disk refuses.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

class SaveFileWriter {
public:
    // One file's new content. The folder is made first when it is missing.
    struct File {
        std::filesystem::path path;
        std::string bytes;
    };
    // Told on the writer thread whether every file of the write reached the disk.
    using Done = std::function<void(bool)>;

    // The process's writer, started on first use; it outlives every store and is drained at exit.
    static SaveFileWriter& Shared();

    SaveFileWriter() = default;
    SaveFileWriter(const SaveFileWriter&) = delete;
    SaveFileWriter& operator=(const SaveFileWriter&) = delete;
    // Writes what is still queued, then stops; later saves are written on the caller's thread.
    ~SaveFileWriter() { Stop(); }
    void Stop();

    // Queues the files of one save, written in this order (the rest are left as they were once one
    // fails); returns the save's ticket.
    uint64_t Post(std::vector<File> files, Done done = {});
    // Waits until the save with `ticket` (and every one before it) has been written or has failed.
    void WaitFor(uint64_t ticket);
    // Waits for everything posted so far.
    void Flush() { WaitFor(Posted()); }
    // Waits for the saves posted so far that write `path`.
    void WaitForFile(const std::filesystem::path& path);
    uint64_t Posted() const;

private:
    struct Job {
        std::vector<File> files;
        Done done;
    };
    void Loop();

    mutable std::mutex _mutex;
    std::condition_variable _queued;
    std::condition_variable _written;
    std::vector<Job> _pending;
    std::unordered_map<std::string, uint64_t> _lastTicketOfFile;
    uint64_t _posted = 0;
    uint64_t _writtenCount = 0;
    bool _stop = false;
    std::thread _thread;
};

} // namespace Quillon::Lite
