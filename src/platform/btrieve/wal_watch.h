#pragma once

#include <QString>
#include <array>
#include <cstddef>

namespace platform::btrieve {

// Watches the commits of every process on one database in write-ahead-log mode, without a read
// of the database: the log's shared index begins with a header that each commit rewrites (its
// change counter, last frame, salts and checksums), so an unchanged header means nothing was
// committed in between. The header is read from a read-only mapping of the "-shm" file.
class WalWatch {
public:
    using Header = std::array<unsigned char, 48>;

    WalWatch() = default;
    ~WalWatch();
    WalWatch(const WalWatch&) = delete;
    WalWatch& operator=(const WalWatch&) = delete;

    // Maps the shared index of the database at `nativePath`; false when it cannot be watched.
    // The caller keeps a connection to the database open while it watches, so the file stays.
    bool watch(const QString& nativePath);
    bool watching() const { return m_map != nullptr; }
    void stop();
    // The header as it stands; false while a writer is rewriting it or when not watching.
    [[nodiscard]] bool read(Header& header) const;

private:
    void* m_map = nullptr;
    std::size_t m_size = 0;
};

} // namespace platform::btrieve
