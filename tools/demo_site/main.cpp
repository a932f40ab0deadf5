#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "demo_site.h"
#include "platform/win/whole_file.h"

// feedmill_demo_site FOLDER: builds the demo site in FOLDER (its drives in FOLDER/drives) and
// writes the builder's version into FOLDER/demo-site-version.
// feedmill_demo_site --version: prints the builder's version.
// feedmill_demo_site --converter FOLDER: only names this build's converter stand-in in the
// site's registry, so a rebuilt or moved checkout still converts.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--converter")) {
        qputenv("TARVIK_ROOT", (QDir(args[2]).absolutePath() + QStringLiteral("/drives")).toUtf8());
        const QString error =
            demosite::registerConverter(QStringLiteral(FEEDMILL_CONVERTER_FOLDER));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "demo site: %s\n", error.toUtf8().constData());
            return 1;
        }
        return 0;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: feedmill_demo_site FOLDER | --version | --converter FOLDER\n");
        return 2;
    }
    if (args[1] == QStringLiteral("--version")) {
        std::printf("%d\n", demosite::kVersion);
        return 0;
    }
    const QString folder = QDir(args[1]).absolutePath();
    qputenv("TARVIK_ROOT", (folder + QStringLiteral("/drives")).toUtf8());
    qputenv("TARVIK_PROGRAM_FOLDER", "C:\\Tarvik\\");
    const QString error = demosite::build();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "demo site: %s\n", error.toUtf8().constData());
        return 1;
    }
    // Written last and whole: a site cut short by a failure is built again next time.
    if (platform::win::commitWholeFile(folder + u'/' + QLatin1StringView(demosite::kVersionFile),
                                       QByteArray::number(demosite::kVersion) + '\n')) {
        std::fprintf(stderr, "demo site: cannot write its version file\n");
        return 1;
    }
    std::printf("demo site ready in %s\n", folder.toUtf8().constData());
    return 0;
}
