#include "log_capture.h"

#include <QtGlobal>

namespace {

struct Captured {
    bool incident = false;
    QString text;
};

QList<Captured>& captured() {
    static QList<Captured> lines;
    return lines;
}

QtMessageHandler& previous() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// TraceLog writes "col1 col2 col3 flag text", the flag "!" for an incident.
void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtInfoMsg) {
        const QStringList parts = message.split(u' ');
        if (parts.size() >= 5) {
            const bool incident = parts[3] == u'!';
            const qsizetype skip = parts[0].size() + parts[1].size() + parts[2].size() + 3 + 2;
            captured().append({incident, message.mid(skip)});
            return;
        }
    }
    if (previous() != nullptr) {
        previous()(type, context, message);
    }
}

} // namespace

LogCapture::LogCapture() {
    captured().clear();
    previous() = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous());
    captured().clear();
}

QStringList LogCapture::texts() const {
    QStringList texts;
    for (const Captured& c : captured()) {
        texts << c.text;
    }
    return texts;
}

bool LogCapture::loggedAsIncident(const QString& text) const {
    for (const Captured& c : captured()) {
        if (c.incident && c.text == text) {
            return true;
        }
    }
    return false;
}

bool LogCapture::errorLogged() const {
    for (const Captured& c : captured()) {
        if (c.text.startsWith(QStringLiteral("Err:")) &&
            c.text.contains(QStringLiteral("Source:"))) {
            return true;
        }
    }
    return false;
}
