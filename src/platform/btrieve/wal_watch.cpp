#include "platform/btrieve/wal_watch.h"

#include <atomic>
#include <cstring>

#include <sqlite3.h>

namespace platform::btrieve {

namespace {

// Byte 12 of a copy is set once the index was built from the log.
constexpr std::size_t kIsInit = 12;
// The size of a region of the shared index, as SQLite maps it.
constexpr int kRegionBytes = 32768;

} // namespace

WalWatch::~WalWatch() {
    stop();
}

void WalWatch::stop() {
    m_map = nullptr;
}

bool WalWatch::watch(sqlite3* connection) {
    stop();
    sqlite3_file* file = nullptr;
    if (connection == nullptr ||
        sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2 ||
        file->pMethods->xShmMap == nullptr) {
        return false;
    }
    // The region SQLite mapped for its own readers; never made here (no extension).
    volatile void* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kRegionBytes, 0, &region) != SQLITE_OK ||
        region == nullptr) {
        return false;
    }
    m_map = region;
    return true;
}

bool WalWatch::read(Header& header) const {
    if (m_map == nullptr) {
        return false;
    }
    // Read as SQLite's own readers do: the first copy, then the second; equal copies were not
    // being rewritten meanwhile. The index header is kept twice, one copy after the other; a
    // writer rewrites the second copy, then the first.
    // SQLite's pointer is volatile; the fences keep the two copies' reads in their order.
    const auto* bytes = static_cast<const unsigned char*>(const_cast<const void*>(m_map));
    Header second{};
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(header.data(), bytes, header.size());
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(second.data(), bytes + header.size(), second.size());
    std::atomic_thread_fence(std::memory_order_acquire);
    return header[kIsInit] != 0 && header == second;
}

} // namespace platform::btrieve
