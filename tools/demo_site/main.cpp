#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "demo_site.h"

// feedmill_demo_site FOLDER: builds the demo site in FOLDER (its drives in FOLDER/drives).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: feedmill_demo_site FOLDER\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    qputenv("TARVIK_ROOT", (folder + QStringLiteral("/drives")).toUtf8());
    qputenv("TARVIK_PROGRAM_FOLDER", "C:\\Tarvik\\");
    const QString error = demosite::build();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "demo site: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("demo site ready in %s\n", folder.toUtf8().constData());
    return 0;
}
