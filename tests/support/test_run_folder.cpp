/*
 * Gives a test run one temporary folder and hands it to child processes through two environment
 * variables. The process that made the folder puts the environment back and deletes the tree; a
 * child that recognises the inherited folder just uses it.
 */
#include "test_run_folder.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Names the run's folder for its children, which find it in TMPDIR.
constexpr char kRunFolderVariable[] = "FEEDMILL_TEST_RUN_FOLDER";

} // namespace

TestRunFolder::TestRunFolder(const char* program) {
    const QByteArray inherited = qgetenv(kRunFolderVariable);
    // Both variables must agree: a child given another TMPDIR makes a folder of its own.
    if (!inherited.isEmpty() && qgetenv("TMPDIR") == inherited &&
        QFileInfo(QFile::decodeName(inherited)).isDir()) {
        m_path = QFile::decodeName(inherited);
        return;
    }
    // Saved apart from the value, because an unset variable and an empty one read the same.
    m_tempWasSet = qEnvironmentVariableIsSet("TMPDIR");
    m_savedTemp = qgetenv("TMPDIR");
    const QString name = QFileInfo(QFile::decodeName(program)).fileName();
    // tempPath() follows TMPDIR, so this comes before the variable is changed. mkdtemp replaces
    // the X's in place, so `pattern` then holds the real name.
    QByteArray pattern =
        QFile::encodeName(QDir::tempPath() + u'/' + name + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    // Children that a test runs as another user pass through it to the folders opened to them;
    // they cannot list it.
    ::chmod(pattern.constData(), 0711);
    m_path = QFile::decodeName(pattern);
    m_owned = true;
    qputenv("TMPDIR", pattern);
    qputenv(kRunFolderVariable, pattern);
}

TestRunFolder::~TestRunFolder() {
    if (!m_owned) {
        return;
    }
    if (m_tempWasSet) {
        qputenv("TMPDIR", m_savedTemp);
    } else {
        qunsetenv("TMPDIR");
    }
    qunsetenv(kRunFolderVariable);
    static_cast<void>(removeTree(QFile::encodeName(m_path)));
}

bool removeTree(const QByteArray& path) {
    struct stat st {};
    // lstat keeps a link to a folder from being entered: the link itself is unlinked. A path
    // already gone counts as removed.
    if (::lstat(path.constData(), &st) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlink(path.constData()) == 0;
    }
    // Emptying a folder takes all three owner rights; 0555, for example, becomes 0755.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) {
        ::chmod(path.constData(), (st.st_mode & 07777) | S_IRWXU);
    }
    bool removed = true;
    if (DIR* dir = ::opendir(path.constData())) {
        // Names are gathered first, so no folder stays open during the recursion and none is
        // changed while being read.
        QList<QByteArray> names;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names.append(name);
            }
        }
        ::closedir(dir);
        for (const QByteArray& name : names) {
            // The recursive call comes first so that one failure does not spare the remaining
            // entries.
            removed = removeTree(path + '/' + name) && removed;
        }
    }
    return ::rmdir(path.constData()) == 0 && removed;
}

} // namespace testsupport
