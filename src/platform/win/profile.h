#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform::win::profile {

// One key of a section, its value as the profile read gives it.
struct ProfileEntry {
    QString key;
    QString value;
};

// An INI file held as its bytes (Windows-1252) with an index of its sections and keys. Edits
// touch only the line of the key they change or the lines they add: every other byte, comment
// and line end stays as it stood.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(QByteArray bytes);

    const QByteArray& bytes() const { return m_bytes; }
    bool hasSection(const QString& section) const;
    // The value of the key (blanks around it and one pair of enclosing quotes dropped); section
    // and key compare without regard to case; the first occurrence wins.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The same value without quote stripping: the text after "=", trimmed.
    std::optional<QString> rawValue(const QString& section, const QString& key) const;
    // Every key of every section of that name, in file order.
    std::vector<ProfileEntry> section(const QString& section) const;

    // Sets the key, adding the section at the end and the key at the end of its section as
    // needed. Line breaks in the value become blanks: a value is one line.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Adds an empty section when there is none of that name.
    void ensureSection(const QString& section);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;    // without the line end
        qsizetype endLength = 0; // 0, 1 ("\n" or "\r") or 2 ("\r\n")
        Kind kind = Kind::Other;
        qsizetype valueStart = 0; // Key: first byte after "="
        int sectionIndex = -1;    // the section the line belongs to
    };
    struct Section {
        int headerLine = 0;
        int lastContentLine = 0;  // last line of the section that is not blank
        QHash<QString, int> keys; // case-folded key -> line of its first occurrence
    };

    void parse();
    std::optional<int> findKeyLine(const QString& section, const QString& key) const;
    void insertAt(qsizetype position, const QByteArray& text);

    QByteArray m_bytes;
    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
    QHash<QString, std::vector<int>> m_sectionsByName; // case-folded name -> sections in order
};

// Native path of an INI file name as the profile functions take it: a bare name lies in the
// Windows folder.
QString nativeProfilePath(const QString& file);

// The end of a write: done, or the system's error number of the step that failed (EACCES for a
// read-only file).
struct Written {
    int errorNumber = 0;
    explicit operator bool() const { return errorNumber == 0; }
};

// The parsed file, or nothing when it cannot be read. Reads come from a small cache that is
// checked against the file's identity, size and times on every call.
std::optional<IniDocument> load(const QString& nativePath);
// Changes the file under an exclusive lock that every writer of the program takes for its whole
// read, change and rename: the file is read again under the lock, so two processes writing one
// file never lose each other's keys. The change applies to the file as it is then (empty when it
// is missing; a file made is for its folder's group, read and write for it whatever the mask);
// the file is written whole, keeping its group and mode, so a reader never sees half of it, or
// in place when no file can be made beside it or given the file's group. Fails, as Windows
// does, when the file is read-only or cannot be read, or its folder is missing.
[[nodiscard]] Written update(const QString& nativePath,
                             const std::function<void(IniDocument&)>& change);

// The Windows profile functions over those.
QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue);
std::vector<ProfileEntry> readSection(const QString& file, const QString& section);
[[nodiscard]] Written writeString(const QString& file, const QString& section, const QString& key,
                                  const QString& value);
// Several keys of one section in one save: a reader, or a crash, never sees some without the
// others.
[[nodiscard]] Written writeStrings(const QString& file, const QString& section,
                                   const std::vector<ProfileEntry>& entries);

// Forgets every file read so far and where each name was found, as at start.
void resetCache();

} // namespace platform::win::profile
