#include <QApplication>

#include "common/lib_public_log.h"
#include "platform/win/paths.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Feedmill"));
    // Until the main window exists, the program runs the start-up steps it has and ends.
    Lib_Public::TraceLog(-1, -1, -1,
                         QStringLiteral("Feedmill: program folder ") +
                             platform::win::programFolder());
    return 0;
}
