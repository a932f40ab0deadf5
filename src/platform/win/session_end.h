#pragma once

#include <QObject>

namespace platform::win {

// SIGTERM, SIGINT and SIGHUP end the program as a Windows session end would: `sessionEnding` is
// emitted on the main thread, every open box closes without an answer, and the program runs its
// orderly unload without the quit question.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    // Catches the two signals; the program calls it once, first thing.
    static SessionEnd* install();
    // The object that announces the end, for boxes and waits to connect to.
    static SessionEnd* notifier();
    // True from the moment a signal arrived, also while the main thread sleeps: boxes are no
    // longer shown, waits and retries stop.
    [[nodiscard]] static bool ending();
    // What a signal does, on the main thread.
    static void requestEnd(int signalNumber);
    static void resetForTests();

signals:
    void sessionEnding(int signalNumber);

private:
    explicit SessionEnd(QObject* parent);
    void onReadable();
};

} // namespace platform::win
