#pragma once

// Small POSIX helpers shared by the tag writes and their journal.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "platform/win/whole_file.h"

namespace platform::tags::io {

// A file descriptor closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes and reports the close's own failure (a delayed write error shows there).
    int close() {
        const int fd = release();
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd;
};

// Bytes [offset, offset + size) of a file; fewer at its end.
inline QByteArray readAt(int fd, qint64 offset, qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, out.data() + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += n;
    }
    out.resize(done);
    return out;
}

// All of `size` bytes at `offset`; false (errno set) on the first failure.
inline bool writeAt(int fd, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

inline void syncFolder(const QByteArray& folder) {
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

// The same, false (errno set) when the folder cannot be opened or synced.
inline bool syncFolderChecked(const QByteArray& folder) {
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

inline void syncFolderOf(const QByteArray& file) {
    syncFolder(QFile::encodeName(QFileInfo(QString::fromLocal8Bit(file)).path()));
}

inline void putU64(QByteArray& out, quint64 v) {
    for (int i = 0; i < 8; ++i) {
        out.append(static_cast<char>(v >> (8 * i)));
    }
}

inline quint64 getU64(const QByteArray& in, qsizetype at) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    }
    return v;
}

// FNV-1a over the bytes: a record cut short or torn never reads as whole.
inline quint64 checksum(const char* data, qsizetype size) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (qsizetype i = 0; i < size; ++i) {
        h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ULL;
    }
    return h;
}

// When this process started, by the wall clock: a file last written before then is no write of
// this process.
timespec processStart();

inline bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The program's own temporary files are named as the whole-file writer names its own, and the
// same rule tells them from every other file (platform::win::isTemporaryNameOf).
using platform::win::kTemporaryMark;
inline constexpr qsizetype kTemporaryRandom = platform::win::kTemporaryRandomLength;

} // namespace platform::tags::io
