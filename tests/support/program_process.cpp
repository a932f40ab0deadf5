/*
 * Starts the program as a child on a demo site, waits for it to listen, explains a wait that
 * failed and times its end. The tests' calls share the QProcess that startOnDemoSite returns and
 * the `root` it was given, from which describeProgram finds the day files again. A child that dies
 * early ends the wait at once instead of using up the time limit.
 */
#include "program_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <csignal>

#include "udp_sender.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;

namespace testsupport {

std::unique_ptr<QProcess> startOnDemoSite(const QString& programPath, const QString& root) {
    const QString home = root + u"/home"_s;
    const QString runtime = root + u"/run"_s;
    for (const QString& folder : {home, runtime}) {
        QDir().mkpath(folder);
    }
    // Qt wants the runtime folder for its owner alone.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Starts from the tests' own environment, so variables not set below, such as PATH, still
    // reach the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIK_ROOT"_s, root + u"/drives"_s);
    env.insert(u"TARVIK_PROGRAM_FOLDER"_s, u"C:\\Tarvik\\"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"TARVIK_AUDIO_NULL_ONLY"_s, u"1"_s);
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    env.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    program->setProcessChannelMode(QProcess::MergedChannels);
    // Returns without waiting for the start, so a wrong path shows only in later calls. The caller
    // owns the process, and destroying the QProcess kills it if it still runs.
    program->start(programPath, {u"/Wait=0"_s});
    return program;
}

bool waitUntilListening(QProcess& program, quint16 port, int ms) {
    // The wait also succeeds when the program has ended, so the state is checked once more to tell
    // the two outcomes apart.
    return waitFor(
               [&] {
                   return udpPortHeldBy(program.processId(), port) ||
                          program.state() == QProcess::NotRunning;
               },
               ms) &&
           program.state() == QProcess::Running;
}

std::string describeProgram(QProcess& program, const QString& root) {
    // Reading takes the output out of the buffer: a second call shows only what came since.
    QString text = u"output: "_s + QString::fromLocal8Bit(program.readAll()) + u'\n';
    const QDir logs(root + u"/drives/c/AudioLog/Histo_TK7_Feedmill"_s);
    for (const QString& name : logs.entryList({u"*.Log"_s}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromLatin1(file.readAll()).split(u"\r\n"_s);
            // With fewer than 40 lines the position is negative, for example 30 - 40 = -10, and
            // mid then gives the whole list.
            text += name + u", last lines:\n"_s + lines.mid(lines.size() - 40).join(u'\n') + u'\n';
        }
    }
    // gdb can attach only to a live process, and it is given 60 s; if it fails, its error text
    // takes the place of the backtraces.
    if (program.state() == QProcess::Running) {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(u"gdb"_s, {u"-batch"_s, u"-p"_s, QString::number(program.processId()), u"-ex"_s,
                             u"thread apply all bt"_s});
        if (gdb.waitForFinished(60000)) {
            text += u"threads:\n"_s + QString::fromLocal8Bit(gdb.readAll());
        } else {
            text += u"gdb could not show the threads: "_s + gdb.errorString();
        }
    }
    return text.toStdString();
}

qint64 msToEnd(QProcess& program, int signalNumber) {
    QElapsedTimer t;
    t.start();
    ::kill(static_cast<pid_t>(program.processId()), signalNumber);
    // On -1 the program is not killed here; it may still be running when the caller gets the
    // answer.
    return program.waitForFinished(20000) ? t.elapsed() : -1;
}

} // namespace testsupport
