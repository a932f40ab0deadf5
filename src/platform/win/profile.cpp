#include "platform/win/profile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/ansi.h"
#include "platform/win/file_lock.h"
#include "platform/win/paths.h"
#include "platform/win/whole_file.h"

using namespace Qt::StringLiterals;

namespace platform::win::profile {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The byte range [from, to) without the blanks at both ends.
void trimRange(const QByteArray& bytes, qsizetype& from, qsizetype& to) {
    while (from < to && isBlank(bytes.at(from))) {
        ++from;
    }
    while (to > from && isBlank(bytes.at(to - 1))) {
        --to;
    }
}

QString oneLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString stripQuotes(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniDocument::IniDocument(QByteArray bytes)
    : m_bytes(std::move(bytes)) {
    parse();
}

void IniDocument::parse() {
    m_lines.clear();
    m_sections.clear();
    m_sectionsByName.clear();
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    int current = -1;
    qsizetype i = 0;
    while (i < size) {
        Line line;
        line.start = i;
        while (i < size && data[i] != '\n' && data[i] != '\r') {
            ++i;
        }
        line.length = i - line.start;
        if (i < size) {
            line.endLength = (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
        }
        i += line.endLength;

        const int lineIndex = static_cast<int>(m_lines.size());
        qsizetype from = line.start;
        qsizetype to = line.start + line.length;
        trimRange(m_bytes, from, to);
        if (from < to && data[from] == '[') {
            qsizetype close = from + 1;
            while (close < to && data[close] != ']') {
                ++close;
            }
            qsizetype nameFrom = from + 1;
            qsizetype nameTo = close;
            trimRange(m_bytes, nameFrom, nameTo);
            const QString name = fromAnsi(data + nameFrom, nameTo - nameFrom).toCaseFolded();
            current = static_cast<int>(m_sections.size());
            m_sections.push_back(
                {.headerLine = lineIndex, .lastContentLine = lineIndex, .keys = {}});
            m_sectionsByName[name].push_back(current);
            line.kind = Kind::Section;
        } else if (current >= 0 && from < to) {
            m_sections[static_cast<size_t>(current)].lastContentLine = lineIndex;
            // The search for "=" stays inside the line: parsing is linear in the file's size.
            const auto* eq = data[from] == ';'
                                 ? nullptr
                                 : static_cast<const char*>(std::memchr(
                                       data + from, '=', static_cast<size_t>(to - from)));
            if (eq != nullptr) {
                qsizetype keyTo = eq - data;
                qsizetype keyFrom = from;
                trimRange(m_bytes, keyFrom, keyTo);
                const QString key = fromAnsi(data + keyFrom, keyTo - keyFrom).toCaseFolded();
                // A key repeated in one section is read and written at its first line, as
                // Windows does for the other programs sharing these files.
                auto& keys = m_sections[static_cast<size_t>(current)].keys;
                if (!keys.contains(key)) {
                    keys.insert(key, lineIndex);
                }
                line.kind = Kind::Key;
                line.valueStart = (eq - data) + 1;
            }
        }
        line.sectionIndex = current;
        m_lines.push_back(line);
    }
}

bool IniDocument::hasSection(const QString& section) const {
    return m_sectionsByName.contains(section.trimmed().toCaseFolded());
}

std::optional<int> IniDocument::findKeyLine(const QString& section, const QString& key) const {
    const auto sections = m_sectionsByName.constFind(section.trimmed().toCaseFolded());
    if (sections == m_sectionsByName.cend()) {
        return std::nullopt;
    }
    const QString folded = key.trimmed().toCaseFolded();
    for (int s : *sections) {
        const auto& keys = m_sections[static_cast<size_t>(s)].keys;
        const auto it = keys.constFind(folded);
        if (it != keys.cend()) {
            return *it;
        }
    }
    return std::nullopt;
}

std::optional<QString> IniDocument::rawValue(const QString& section, const QString& key) const {
    const std::optional<int> index = findKeyLine(section, key);
    if (!index) {
        return std::nullopt;
    }
    const Line& line = m_lines[static_cast<size_t>(*index)];
    qsizetype from = line.valueStart;
    qsizetype to = line.start + line.length;
    trimRange(m_bytes, from, to);
    return fromAnsi(m_bytes.constData() + from, to - from);
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    std::optional<QString> raw = rawValue(section, key);
    if (raw) {
        *raw = stripQuotes(*raw);
    }
    return raw;
}

std::vector<ProfileEntry> IniDocument::section(const QString& section) const {
    std::vector<ProfileEntry> entries;
    const auto sections = m_sectionsByName.constFind(section.trimmed().toCaseFolded());
    if (sections == m_sectionsByName.cend()) {
        return entries;
    }
    for (int s : *sections) {
        for (size_t l = static_cast<size_t>(m_sections[static_cast<size_t>(s)].headerLine) + 1;
             l < m_lines.size() && m_lines[l].sectionIndex == s; ++l) {
            const Line& line = m_lines[l];
            if (line.kind != Kind::Key) {
                continue;
            }
            qsizetype keyFrom = line.start;
            qsizetype keyTo = line.valueStart - 1;
            trimRange(m_bytes, keyFrom, keyTo);
            qsizetype valueFrom = line.valueStart;
            qsizetype valueTo = line.start + line.length;
            trimRange(m_bytes, valueFrom, valueTo);
            entries.push_back({.key = fromAnsi(m_bytes.constData() + keyFrom, keyTo - keyFrom),
                               .value = stripQuotes(fromAnsi(m_bytes.constData() + valueFrom,
                                                             valueTo - valueFrom))});
        }
    }
    return entries;
}

void IniDocument::insertAt(qsizetype position, const QByteArray& text) {
    m_bytes.insert(position, text);
    parse();
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray valueBytes = toAnsi(oneLine(value));
    if (const std::optional<int> index = findKeyLine(section, key)) {
        const Line& line = m_lines[static_cast<size_t>(*index)];
        m_bytes.replace(line.valueStart, line.start + line.length - line.valueStart, valueBytes);
        parse();
        return;
    }
    const QByteArray keyLine = toAnsi(oneLine(key.trimmed())) + '=' + valueBytes + "\r\n";
    const auto sections = m_sectionsByName.constFind(section.trimmed().toCaseFolded());
    if (sections == m_sectionsByName.cend()) {
        ensureSection(section);
        insertAt(m_bytes.size(), keyLine);
        return;
    }
    const Section& first = m_sections[static_cast<size_t>(sections->front())];
    const Line& last = m_lines[static_cast<size_t>(first.lastContentLine)];
    const qsizetype end = last.start + last.length + last.endLength;
    insertAt(end, last.endLength == 0 ? "\r\n" + keyLine : keyLine);
}

void IniDocument::ensureSection(const QString& section) {
    if (hasSection(section)) {
        return;
    }
    QByteArray text;
    if (!m_lines.empty()) {
        const Line& last = m_lines.back();
        if (last.endLength == 0) {
            text += "\r\n";
        }
        qsizetype from = last.start;
        qsizetype to = last.start + last.length;
        trimRange(m_bytes, from, to);
        if (from < to) {
            text += "\r\n";
        }
    }
    text += '[' + toAnsi(oneLine(section.trimmed())) + "]\r\n";
    insertAt(m_bytes.size(), text);
}

// The cache of parsed files. An entry is trusted while the file keeps its identity, size and
// times; file times are coarse (a few milliseconds), so a file changed in the last two seconds
// is read again on every call and its bytes compared, which catches a rewrite of the same size
// within the same clock tick by another process.
namespace {

struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct CacheEntry {
    Stamp stamp;
    IniDocument document;
};

constexpr qsizetype kMaxCachedFiles = 64;
constexpr time_t kRacySeconds = 2;

QHash<QString, CacheEntry>& cache() {
    static QHash<QString, CacheEntry> entries;
    return entries;
}

std::optional<Stamp> stampOf(const QString& nativePath) {
    struct stat st {};
    if (::stat(QFile::encodeName(nativePath).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return Stamp{.device = st.st_dev,
                 .inode = st.st_ino,
                 .size = st.st_size,
                 .modified = st.st_mtim,
                 .changed = st.st_ctim};
}

bool isRacy(const Stamp& stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t newest = std::max(stamp.modified.tv_sec, stamp.changed.tv_sec);
    return now.tv_sec - newest < kRacySeconds;
}

void remember(const QString& nativePath, const Stamp& stamp, const IniDocument& document) {
    QHash<QString, CacheEntry>& entries = cache();
    if (!entries.contains(nativePath) && entries.size() >= kMaxCachedFiles) {
        entries.clear();
    }
    entries.insert(nativePath, {.stamp = stamp, .document = document});
}

const IniDocument* cachedDocument(const QString& nativePath) {
    QHash<QString, CacheEntry>& entries = cache();
    const std::optional<Stamp> stamp = stampOf(nativePath);
    if (!stamp) {
        entries.remove(nativePath);
        return nullptr;
    }
    auto it = entries.find(nativePath);
    if (it != entries.end() && it->stamp == *stamp && !isRacy(*stamp)) {
        return &it->document;
    }
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        entries.remove(nativePath);
        return nullptr;
    }
    QByteArray bytes = file.readAll();
    if (it != entries.end() && it->document.bytes() == bytes) {
        it->stamp = *stamp;
        return &it->document;
    }
    remember(nativePath, *stamp, IniDocument(std::move(bytes)));
    return &cache().find(nativePath)->document;
}

// Where each drive-letter file name was last found: mapping a name walks its folders, one system
// call per level, which a settings load of hundreds of keys would pay for every key. An entry is
// used only while its file is still there; the drive's folder is part of the key, so a changed
// drive map never reaches a stale entry.
QHash<QString, QString>& resolvedNames() {
    static QHash<QString, QString> names;
    return names;
}

const IniDocument* cachedProfile(const QString& file) {
    const QString name = file.trimmed();
    if (name.size() < 3 || name.at(1) != u':' || name.at(2) != u'\\') {
        return cachedDocument(nativeProfilePath(name));
    }
    const QString key = driveFolder(name.at(0)) + u'|' + name;
    QHash<QString, QString>& names = resolvedNames();
    if (const auto it = names.constFind(key); it != names.cend()) {
        if (const IniDocument* document = cachedDocument(*it)) {
            return document;
        }
        names.remove(key);
    }
    const QString native = nativeProfilePath(name);
    const IniDocument* document = cachedDocument(native);
    if (document != nullptr) {
        if (names.size() >= kMaxCachedFiles) {
            names.clear();
        }
        names.insert(key, native);
    }
    return document;
}

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(u' ')) {
        text.chop(1);
    }
    return text;
}

} // namespace

QString nativeProfilePath(const QString& file) {
    const QString name = file.trimmed();
    if (!name.contains(u'\\') && !name.contains(u'/')) {
        return toNativePath(QStringLiteral("C:\\Windows\\") + name);
    }
    return toNativePath(name);
}

std::optional<IniDocument> load(const QString& nativePath) {
    const IniDocument* document = cachedDocument(nativePath);
    if (document == nullptr) {
        return std::nullopt;
    }
    return *document;
}

namespace {

// A file descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

// Opens the file, creating it empty when it is missing, and takes its exclusive lock. A writer
// that renamed a new file over this one while we waited leaves us the lock of a file that is
// gone from its name: then the new one is opened and locked in turn. A file system without locks,
// or one that cannot lock a file this process may only read, writes unlocked, as before there
// were locks.
bool lockFile(const QByteArray& path, Descriptor& held, bool& created, int& error) {
    for (;;) {
        FileLock lock;
        // A new file is for the site's group, as the day file: read and write for it whatever
        // the mask, which still gives the others' reading.
        if (!lock.open(QFile::decodeName(path), {.create = true,
                                                 .groupOf = {},
                                                 .forGroup = false,
                                                 .mode = 0666,
                                                 .followLinks = true})) {
            error = lock.errorNumber();
            return false;
        }
        created = lock.created();
        if (created) {
            shareWithGroup(lock.fd(), QFileInfo(QFile::decodeName(path)).absolutePath());
        }
        const FileLock::State state = lock.lock();
        if (state == FileLock::State::Failed) {
            error = lock.errorNumber();
            return false;
        }
        if (state != FileLock::State::Taken || lock.stillNamed()) {
            held.reset(lock.release());
            return true;
        }
    }
}

std::optional<QByteArray> readAll(int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// 0 once every byte is written and the file cut to their length, else the system's error.
int writeAt(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : ENOSPC;
        }
        done += n;
    }
    return ::ftruncate(fd, bytes.size()) == 0 ? 0 : errno;
}

// Rewrites the file where it stands, as Windows does when no file can be made beside it (a
// folder the user may not write in holding a file he may, or a file whose group this user may
// not give a new file). A write that fails half-way puts the previous bytes back. 0, or the
// system's error.
int saveInPlace(const QString& target, const QByteArray& bytes, const QByteArray& previous) {
    const Descriptor file(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return errno;
    }
    const int error = writeAt(file.get(), bytes);
    if (error != 0) {
        static_cast<void>(writeAt(file.get(), previous));
    }
    return error;
}

// Writes the whole file at once: a reader never sees half of it. Fails, as Windows does, when
// the file is read-only or its folder is missing. 0, or the system's error.
int save(const QString& nativePath, const IniDocument& document, const QByteArray& previous) {
    const QByteArray encoded = QFile::encodeName(nativePath);
    struct stat st {};
    if (::stat(encoded.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return EISDIR;
        }
        // The read-only attribute is the owner's write bit, whoever runs the program.
        if ((st.st_mode & S_IWUSR) == 0 || ::access(encoded.constData(), W_OK) != 0) {
            return EACCES;
        }
    }
    // Written beside the file, then renamed over it: a reader sees the old file or the new one,
    // never half of it. No flush to the disk on each write, as Windows' profile functions do
    // not: a settings save writes hundreds of keys one by one.
    const QFileInfo info(nativePath);
    const QString target = info.isSymLink() ? info.symLinkTarget() : nativePath;
    WholeFile file(target, WholeFile::Options{.durable = false, .refuseReadOnly = false});
    if (!file.open()) {
        if (const int error = saveInPlace(target, document.bytes(), previous); error != 0) {
            return error;
        }
    } else if (!file.write(document.bytes()) || !file.commit()) {
        return file.failure() ? file.failure()->errorNumber : EIO;
    }
    if (const std::optional<Stamp> stamp = stampOf(nativePath)) {
        remember(nativePath, *stamp, document);
    }
    return 0;
}

} // namespace

Written update(const QString& nativePath, const std::function<void(IniDocument&)>& change) {
    const QByteArray encoded = QFile::encodeName(nativePath);
    Descriptor lock;
    bool created = false;
    int error = 0;
    if (!lockFile(encoded, lock, created, error)) {
        return {.errorNumber = error != 0 ? error : EIO};
    }
    // Read again under the lock: what another process wrote a moment ago is kept.
    const std::optional<QByteArray> bytes = readAll(lock.get());
    if (!bytes) {
        return {.errorNumber = EIO};
    }
    IniDocument document(*bytes);
    change(document);
    if (!created && document.bytes() == *bytes) {
        return {};
    }
    error = save(nativePath, document, *bytes);
    if (error != 0 && created) {
        // The empty file made for the lock goes again: a failed write leaves no file behind.
        ::unlink(encoded.constData());
    }
    return {.errorNumber = error};
}

QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const IniDocument* document = cachedProfile(file);
    if (document != nullptr) {
        if (std::optional<QString> found = document->value(section, key)) {
            return *std::move(found);
        }
    }
    return withoutTrailingBlanks(defaultValue);
}

std::vector<ProfileEntry> readSection(const QString& file, const QString& section) {
    const IniDocument* document = cachedProfile(file);
    return document != nullptr ? document->section(section) : std::vector<ProfileEntry>{};
}

Written writeString(const QString& file, const QString& section, const QString& key,
                    const QString& value) {
    return writeStrings(file, section, {{.key = key, .value = value}});
}

Written writeStrings(const QString& file, const QString& section,
                     const std::vector<ProfileEntry>& entries) {
    return update(nativeProfilePath(file), [&](IniDocument& document) {
        for (const ProfileEntry& entry : entries) {
            document.setValue(section, entry.key, entry.value);
        }
    });
}

void resetCache() {
    cache().clear();
    resolvedNames().clear();
}

} // namespace platform::win::profile
