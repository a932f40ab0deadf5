/*
 * Takes snapshots of the system's processes from /proc and answers questions about them.
 * processEntry parses one stat file, processTable does so for each numbered folder, and
 * descendantsOf searches one such table. An entry is a copy that ages, so stillRuns reads /proc
 * again and compares.
 */
#include "process_tree.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace testsupport {

std::optional<ProcessEntry> processEntry(pid_t pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // "pid (name) state parent group session tty tpgid flags minflt cminflt majflt cmajflt utime
    // stime cutime cstime priority nice threads itrealvalue starttime ...": the name may hold
    // blanks and parentheses, so the fields are read after its last ")".
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open) {
        return std::nullopt;
    }
    // Skips ") " so that index 0 is the state, the third field of the line. The start time is the
    // 22nd field, hence index 22 - 3 = 19.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr int kStartTime = 19;
    if (fields.size() <= kStartTime) {
        return std::nullopt;
    }
    return ProcessEntry{.pid = pid,
                        .parent = fields[1].toInt(),
                        .group = fields[2].toInt(),
                        .state = fields[0].isEmpty() ? '\0' : fields[0].at(0),
                        .started = fields[kStartTime].toULongLong(),
                        .name = QString::fromLocal8Bit(line.mid(open + 1, close - open - 1))};
}

QList<ProcessEntry> processTable() {
    QList<ProcessEntry> table;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) {
            continue;
        }
        // A process can end between the folder listing and this read; it is then left out.
        if (const auto p = processEntry(pid)) {
            table << *p;
        }
    }
    return table;
}

QList<ProcessEntry> descendantsOf(pid_t pid) {
    const QList<ProcessEntry> table = processTable();
    QList<ProcessEntry> found;
    // Breadth first over a single table: each process found is queued as a parent in its turn.
    // `pid` itself is not in the result, nor is a process whose parent has ended, because the
    // kernel has given it a new one.
    QList<pid_t> parents{pid};
    while (!parents.isEmpty()) {
        const pid_t parent = parents.takeFirst();
        for (const ProcessEntry& p : table) {
            if (p.parent == parent) {
                found << p;
                parents << p.pid;
            }
        }
    }
    return found;
}

bool stillRuns(const ProcessEntry& entry) {
    const auto now = processEntry(entry.pid);
    // The kernel reuses pids, so an equal start time is what proves this is the same process. A
    // zombie still has its stat file but no longer runs.
    return now && now->started == entry.started && now->state != 'Z' && now->state != 'X';
}

QList<ProcessEntry> stillRunning(const QList<ProcessEntry>& entries) {
    QList<ProcessEntry> running;
    for (const ProcessEntry& e : entries) {
        if (stillRuns(e)) {
            running << e;
        }
    }
    return running;
}

std::string describe(const QList<ProcessEntry>& entries) {
    QString text;
    for (const ProcessEntry& e : entries) {
        text += u"%1 %2; "_s.arg(e.pid).arg(e.name);
    }
    return text.toStdString();
}

} // namespace testsupport
