#pragma once

#include <QObject>

namespace platform::win {

// SIGTERM and SIGINT end the program as a Windows session end would: `sessionEnding` is emitted
// on the main thread, and the program runs its orderly unload without the quit question.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    static SessionEnd* install();

signals:
    void sessionEnding(int signalNumber);

private:
    explicit SessionEnd(QObject* parent);
    void onReadable();
};

} // namespace platform::win
