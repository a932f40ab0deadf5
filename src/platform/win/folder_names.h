#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The names in a folder, read from the disk once per request. A request looks into the same
// folder many times (its own working files beside thousands of sounds): while a
// `RequestListings` lives, a folder is read at the first look and its names kept until the last
// scope ends, whatever is written there meanwhile. What reads them must see the request's own
// writes by other means: a name it looks for under its own spelling, a file it opens by name.
namespace platform::win {

using FolderNames = std::vector<QByteArray>;

class RequestListings {
public:
    RequestListings();
    ~RequestListings();
    RequestListings(const RequestListings&) = delete;
    RequestListings& operator=(const RequestListings&) = delete;
};

// The entries of `folder` (a native path), "." and ".." left out, as file names in the system's
// encoding; kept for the request while one lives, else read now. Empty when it cannot be read.
[[nodiscard]] std::shared_ptr<const FolderNames> folderNames(const QString& folder);

// The entries of `folder` read now, whatever a request keeps.
[[nodiscard]] FolderNames readFolderNames(const QString& folder);

// True while a request keeps its listings; the number of the request, which changes with each
// new outermost scope, for those that keep something derived from them.
[[nodiscard]] bool requestListingsOpen();
[[nodiscard]] quint64 requestListingsGeneration();

// How many times `folder` was read from the disk since the program started: what a request
// costs in listings, for tests and benchmarks.
[[nodiscard]] int folderReads(const QString& folder);

} // namespace platform::win
