#pragma once

#include <array>
#include <cstddef>

struct sqlite3;

namespace platform::btrieve {

// Watches the commits of every process on one database in write-ahead-log mode, without a read
// of the database: the log's shared index begins with a header that each commit rewrites (its
// change counter, last frame, salts and checksums), so an unchanged header means nothing was
// committed in between. The header is read where the connection's own SQLite maps the "-shm"
// file: a descriptor of our own on that file would, once closed, drop the locks SQLite holds on
// it for the whole process (POSIX locks go with any close), and another process would then
// take the shared index for unused and rebuild it under the running one.
class WalWatch {
public:
    using Header = std::array<unsigned char, 48>;

    WalWatch() = default;
    ~WalWatch();
    WalWatch(const WalWatch&) = delete;
    WalWatch& operator=(const WalWatch&) = delete;

    // Watches the shared index of the connection's database, once the connection has read it;
    // false when it cannot be watched. Valid while the connection stays open: stop() before
    // closing it.
    bool watch(sqlite3* connection);
    bool watching() const { return m_map != nullptr; }
    void stop();
    // The header as it stands; false while a writer is rewriting it or when not watching.
    [[nodiscard]] bool read(Header& header) const;

private:
    const volatile void* m_map = nullptr;
};

} // namespace platform::btrieve
