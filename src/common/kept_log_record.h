#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace common {

// How many log lines of this process no day file got (another process held its lock, the disk
// was full), in a small record of its own beside the day files, so that a kill does not cost
// them without a word. The process holds the record's lock while it lives: a record whose lock is
// free was left by a process that has ended, and the next process to write the day file says
// there how many lines did not reach it, then removes the record. The record holds two counts
// only, "<lost> <sent>\n": the lines that a kill loses, and those the end wrote to the standard
// error.
class KeptLogRecord {
public:
    KeptLogRecord() = default;
    // Lets the lock go and leaves the record, as the process's end does.
    ~KeptLogRecord();
    KeptLogRecord(const KeptLogRecord&) = delete;
    KeptLogRecord& operator=(const KeptLogRecord&) = delete;

    // Records the counts; the record is made in the native `folder` at the first lines, and
    // removed when both counts are 0. False when the record could not be written: the lines are
    // then only in memory, as they were before there was a record.
    [[nodiscard]] bool set(const QString& folder, qsizetype lost, qsizetype sentToStandardError);

private:
    void remove();

    int m_fd = -1;
    QString m_path;
    qsizetype m_lost = 0;
    qsizetype m_sent = 0;
};

// The records that ended processes left in a native log folder, held under their locks from
// the look until they are removed or let go, so that two starts never both say them.
class EndedRunRecords {
public:
    explicit EndedRunRecords(const QString& folder);
    // Lets the records go unchanged: they are said at a later write.
    ~EndedRunRecords();
    EndedRunRecords(const EndedRunRecords&) = delete;
    EndedRunRecords& operator=(const EndedRunRecords&) = delete;

    // The lines of killed processes, and those that an end sent to the standard error.
    qsizetype lostLines() const { return m_lost; }
    qsizetype linesSentToStandardError() const { return m_sentToStandardError; }
    // Removes the records, once the day file says what they held.
    void remove();

private:
    struct Held {
        int fd;
        QString path;
    };
    std::vector<Held> m_held;
    qsizetype m_lost = 0;
    qsizetype m_sentToStandardError = 0;
};

} // namespace common
