/*
 * Builds a temporary folder tree for a test and points the process environment at it. Each change
 * goes through setEnv, which first saves the old state in three parallel lists that the destructor
 * plays back. Program state is reset once the new environment stands, and again before it is taken
 * down. The file helpers map Windows paths to native ones and so work inside this environment.
 */
#include "test_site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

#include "platform/win/paths.h"
#include "program_state.h"

namespace testsupport {

TestSite::TestSite() {
    const QString r = m_dir.path();
    setEnv("TARVIK_ROOT", r + QStringLiteral("/drives"));
    setEnv("HOME", r + QStringLiteral("/home"));
    setEnv("XDG_DATA_HOME", r + QStringLiteral("/home/.local/share"));
    setEnv("XDG_CONFIG_HOME", r + QStringLiteral("/home/.config"));
    setEnv("XDG_CACHE_HOME", r + QStringLiteral("/home/.cache"));
    setEnv("XDG_RUNTIME_DIR", r + QStringLiteral("/run"));
    setEnv("TARVIK_PROGRAM_FOLDER", QStringLiteral("C:\\Tarvik\\"));
    setEnv("TARVIK_TEXT_VIEWER", QStringLiteral("/bin/true"));
    // A null string makes setEnv remove the variable.
    setEnv("TARVIK_SHUTDOWN_COMMAND", QString());
    // Only the null output: no test reaches a sound card.
    setEnv("TARVIK_AUDIO_NULL_ONLY", QStringLiteral("1"));
    // Drive mappings inherited from outside are removed, so that they cannot lead a test out of
    // its folder; the destructor restores them.
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        const QByteArray name = QByteArray("TARVIK_DRIVE_") + letter;
        if (qEnvironmentVariableIsSet(name.constData())) {
            setEnv(name.constData(), QString());
        }
    }
    for (const char* d : {"/drives/c", "/home", "/run"}) {
        QDir().mkpath(r + QLatin1String(d));
    }
    // The XDG rules want the runtime folder open to its owner only.
    QFile::setPermissions(r + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    resetProgramState();
}

TestSite::~TestSite() {
    // The variables still name the temporary folder here, and the folder itself goes only after
    // this body, when `m_dir` is destroyed.
    resetProgramState();
    // Backwards, so that a variable set twice gets its oldest value: changed from A to B to C, it
    // goes back to B, then A.
    for (qsizetype i = m_savedNames.size() - 1; i >= 0; --i) {
        const QByteArray name = m_savedNames[i].toUtf8();
        if (m_savedSet[i]) {
            qputenv(name.constData(), m_savedValues[i]);
        } else {
            qunsetenv(name.constData());
        }
    }
}

void TestSite::setEnv(const char* name, const QString& value) {
    m_savedNames << QString::fromUtf8(name);
    m_savedSet << qEnvironmentVariableIsSet(name);
    m_savedValues << qgetenv(name);
    // isNull, not isEmpty: an empty but non-null string sets the variable to an empty value.
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value.toUtf8());
    }
}

QString TestSite::native(const QString& windowsPath) const {
    return platform::win::toNativePath(windowsPath);
}

void TestSite::writeFile(const QString& windowsPath, const QByteArray& bytes) const {
    const QString path = native(windowsPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The failure is non-fatal, so the test goes on without the file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    f.write(bytes);
}

QByteArray TestSite::readFile(const QString& windowsPath) const {
    QFile f(native(windowsPath));
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

} // namespace testsupport
