#include "platform/win/document_opener.h"

#include <QList>
#include <QPointer>
#include <QProcess>

namespace platform::win {
namespace {

// xdg-open's status when it found no program that opens the document.
constexpr int kNoMethodAvailable = 3;

// The openers that still run. They are kept here and never destroyed while they run, not even at
// this program's end: destroying a process object would kill the opener, and with it what the
// user is reading.
QList<QProcess*>& running() {
    static auto* openers = new QList<QProcess*>;
    return *openers;
}

void ended(QProcess* opener) {
    running().removeOne(opener);
    opener->deleteLater();
}

} // namespace

void openDocument(const QString& nativePath, QObject* context,
                  const std::function<void()>& noProgram) {
    auto* opener = new QProcess();
    running() << opener;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({nativePath});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QPointer<QObject> asker(context);
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, asker, noProgram](int code, QProcess::ExitStatus status) {
                         ended(opener);
                         if (status == QProcess::NormalExit && code == kNoMethodAvailable &&
                             !asker.isNull()) {
                             noProgram();
                         }
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, asker, noProgram](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) {
                             return;
                         }
                         ended(opener);
                         if (!asker.isNull()) {
                             noProgram();
                         }
                     });
    opener->start();
}

int runningOpeners() {
    return static_cast<int>(running().size());
}

} // namespace platform::win
