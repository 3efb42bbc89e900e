#pragma once
// A named pipe nobody writes to. Opening it for reading waits for a writer
// for ever, so the code under test must never open it. A watchdog thread
// notices any reader at once (an open for writing without blocking succeeds
// only while somebody has the pipe open for reading), records it and lets
// the reader go on (it then reads the end of the file): the test fails on
// wasOpened() instead of hanging. Once the pipe is moved away or replaced
// (the code under test may put it aside and write a file in its place),
// what is found at the path is not counted.
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class UnwrittenFifo
{
public:
    explicit UnwrittenFifo (const juce::File& path) : file (path)
    {
        made = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
        struct stat st {};
        made = made && ::stat (file.getFullPathName().toRawUTF8(), &st) == 0;
        if (made)
        {
            device = st.st_dev;
            inode = st.st_ino;
        }
        if (made)
            watchdog = std::thread ([this] { watch(); });
    }
    ~UnwrittenFifo()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        if (watchdog.joinable())
            watchdog.join();
        if (made)
            ::unlink (file.getFullPathName().toRawUTF8());
    }
    UnwrittenFifo (const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator= (const UnwrittenFifo&) = delete;

    bool isReady() const { return made; }
    // True once anything opened the pipe for reading.
    bool wasOpened() const { return opened.load(); }

    const juce::File file;

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! stopping)
        {
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
            {
                struct stat st {};
                if (::fstat (fd, &st) == 0 && S_ISFIFO (st.st_mode) && st.st_dev == device && st.st_ino == inode)
                    opened.store (true);
                ::close (fd);
            }
            wake.wait_for (lock, std::chrono::milliseconds (10));
        }
    }

    bool made = false;
    dev_t device {};
    ino_t inode {};
    std::atomic<bool> opened { false };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watchdog;
};
