#include "platform/btrieve/wal_watch.h"

#include <QFile>
#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::btrieve {

namespace {

// The index header is kept twice, one copy after the other; a writer rewrites the second copy,
// then the first.
constexpr std::size_t kHeaderCopies = 2;
constexpr std::size_t kMapped = kHeaderCopies * sizeof(WalWatch::Header);
// Byte 12 of a copy is set once the index was built from the log.
constexpr std::size_t kIsInit = 12;

} // namespace

WalWatch::~WalWatch() {
    stop();
}

void WalWatch::stop() {
    if (m_map != nullptr) {
        ::munmap(m_map, m_size);
    }
    m_map = nullptr;
    m_size = 0;
}

bool WalWatch::watch(const QString& nativePath) {
    stop();
    const QByteArray path = QFile::encodeName(nativePath + QStringLiteral("-shm"));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    void* map = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= kMapped) {
        map = ::mmap(nullptr, kMapped, PROT_READ, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    if (map == MAP_FAILED) {
        return false;
    }
    m_map = map;
    m_size = kMapped;
    return true;
}

bool WalWatch::read(Header& header) const {
    if (m_map == nullptr) {
        return false;
    }
    // Read as SQLite's own readers do: the first copy, then the second; equal copies were not
    // being rewritten meanwhile.
    const auto* bytes = static_cast<const unsigned char*>(m_map);
    Header second{};
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(header.data(), bytes, header.size());
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(second.data(), bytes + header.size(), second.size());
    std::atomic_thread_fence(std::memory_order_acquire);
    return header[kIsInit] != 0 && header == second;
}

} // namespace platform::btrieve
