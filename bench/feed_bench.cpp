#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_peers.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_program.h"
#include "feed/flux.h"
#include "feed/frm_main_feed.h"
#include "mainwindow/frm_main_access.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "records/frm_detail_donnees.h"
#include "settings/frm_setup.h"
#include "station_base.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

// The feed record's load and the export XML of a show of 512 dated episodes, on a started
// program and real engine files that hold a station's base of 1,000 shows of 50 episodes too.
namespace {

const QString kShow = u"POD09999"_s;
const QString kExport = u"C:\\Upload\\POD09999.xml"_s;

int16_t call(int16_t operation, int16_t fileNo, const QString& key = QString(100, u' ')) {
    db::PbSBtrCle = key;
    db::BTRieve(0, operation, db::PbSBtrCle, 0, fileNo, 1, u"Bench:Remplir"_s);
    return db::PbIBtrStatus;
}

void fillDatabase() {
    using S = db::TBtrBuf043;
    db::RecordBuffer& s = db::PbTBtrBuf043;
    s.image().fill(' ');
    for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
        s.setInteger(f, 0);
    }
    s.setText(S::Id, kShow);
    s.setText(S::Libelle, u"Émission d'été & co"_s);
    s.setText(S::Description, u"Une émission de l'été, avec des accents et des « guillemets »."_s);
    s.setText(S::DateAPublier, u"20261213"_s);
    s.setText(S::HeureAPublier, u"055624"_s);
    s.setText(S::FormatFichierSon, u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
    static_cast<void>(call(op::Insert, 43));
    using A = db::TBtrBuf044;
    static_cast<void>(call(op::BeginTransaction, 44));
    for (int i = 1; i <= 512; ++i) {
        db::RecordBuffer& b = db::PbTBtrBuf044;
        b.image().fill(' ');
        for (const db::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
            b.setInteger(f, 1);
        }
        b.setLong(A::FrequenceSon, 44100);
        b.setLong(A::TailleFichierSon, 123456);
        b.setText(A::Id, u"B%1"_s.arg(i, 7, 10, QChar(u'0')));
        b.setText(A::IdEmission, kShow);
        b.setText(A::Ordre, u"%1"_s.arg(i, 5, 10, QChar(u'0')));
        b.setText(A::IdMorceau, u"T%1"_s.arg(i, 7, 10, QChar(u'0')));
        b.setText(A::Libelle, u"Épisode %1 de l'été"_s.arg(i));
        b.setText(A::Description,
                  u"Une description d'épisode assez longue, n° %1 & plus."_s.arg(i));
        b.setText(A::DateAPublier, u"20261213"_s);
        b.setText(A::HeureAPublier, u"055624"_s);
        b.setText(A::URL, u"http://radio.example/%1.mp3"_s.arg(i));
        b.setText(A::DateCreation, u"20081225143000"_s);
        if (i % 2 == 0) {
            b.setText(A::FichierLocal, u"C:\\Sons\\%1.mp3"_s.arg(i));
        }
        static_cast<void>(call(op::Insert, 44));
    }
    static_cast<void>(call(op::EndTransaction, 44));
}

void BM_LoadFeedRecord512(benchmark::State& state) {
    for (auto _ : state) {
        FrmDetailDonnees::instance()->TransfertFile2Structure(0, kShow, QString());
    }
    state.counters["episodes"] = PbTFlux.NbArticles;
}

void BM_Export512WithLogLines(benchmark::State& state) {
    const bool convert = false;
    for (auto _ : state) {
        const QString path = mainwindow::mainWindow<Frm_MainFeed>().FluxGenereXML(
            kShow, QString(), kExport, QString(), u"POD09999_20261213.jpg"_s, u"*"_s, convert);
        state.PauseTiming();
        for (auto* liste : FrmSetup::instance()->ListeSonsAUploader) {
            liste->Clear();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(path.size());
    }
}

// The export's share spent in its log lines: three lines per episode, one padded to 255
// characters, as the export writes them.
void BM_ExportLogLinesAlone(benchmark::State& state) {
    const QString local = u"PbTBtrBuf044.FichierLocal: "_s +
                          u"C:\\Upload\\POD09999_B0000001_20261213.mp3"_s.leftJustified(255);
    for (auto _ : state) {
        for (int i = 0; i < 512; ++i) {
            Lib_Public::TraceLog(-1, -1, -1, u"FichierSonBis: POD09999_B0000001_20261213.mp3"_s,
                                 false, true);
            Lib_Public::TraceLog(-1, -1, -1, local, false, true);
            Lib_Public::TraceLog(
                -1, -1, -1,
                u"Add file to the list: POD09999_B0000001_20261213.mp3 |Local file: C:\\Sons\\1.mp3"_s,
                false, true);
        }
    }
}

// The three writers from a loaded record of 512 episodes.
void BM_RssFile512(benchmark::State& state) {
    FrmDetailDonnees::instance()->TransfertFile2Structure(0, kShow, QString());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            mainwindow::mainWindow<Frm_MainFeed>().FluxGenererContenu().size());
    }
}

void BM_BuiltInPage512(benchmark::State& state) {
    FrmDetailDonnees::instance()->TransfertFile2Structure(0, kShow, QString());
    PbTFlux.FluxStandard = u"O"_s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mainwindow::mainWindow<Frm_MainFeed>()
                                     .FluxGenererHTML(false, QString(), QString())
                                     .size());
    }
}

// The built-in page beside a sound folder of other files: half the episodes name a sound file
// that is missing, so each of those paths is matched without regard to case in the folder.
// Arguments: the other files in the folder (-1 for no folder at all), and whether the folder
// has settled, as a station's sound folder filled earlier has (1), or changed just before each
// page (0).
void BM_BuiltInPageBesideSoundFolder(benchmark::State& state) {
    const QString folder = platform::win::toNativePath(u"C:\\Sons"_s);
    const bool settled = state.range(1) != 0;
    QDir(folder).removeRecursively();
    if (state.range(0) >= 0) {
        QDir().mkpath(folder);
        for (int64_t i = 0; i < state.range(0); ++i) {
            QFile f(folder + u"/Autre %1.mp3"_s.arg(i));
            static_cast<void>(f.open(QIODevice::WriteOnly));
        }
        const QDateTime changed = QFileInfo(folder).metadataChangeTime();
        while (settled && changed.msecsTo(QDateTime::currentDateTime()) < 2500) {
            QThread::msleep(50);
        }
    }
    FrmDetailDonnees::instance()->TransfertFile2Structure(0, kShow, QString());
    PbTFlux.FluxStandard = u"O"_s;
    for (auto _ : state) {
        if (!settled) {
            state.PauseTiming();
            QFile f(folder + u"/change"_s);
            static_cast<void>(f.open(QIODevice::WriteOnly));
            f.close();
            f.remove();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(mainwindow::mainWindow<Frm_MainFeed>()
                                     .FluxGenererHTML(false, QString(), QString())
                                     .size());
    }
    QDir(folder).removeRecursively();
}

// The built-in page whose 512 episodes name missing sounds spread over many settled folders,
// each holding other files: every folder is listed once for the page, however many there are.
// Arguments: the folders, and the other files in each. The goal: 1,000 files a folder within
// twice the same page over empty folders.
void BM_BuiltInPageOverManyFolders(benchmark::State& state) {
    const auto folders = static_cast<int>(state.range(0));
    const QString root = platform::win::toNativePath(u"C:\\Dossiers"_s);
    QDir(root).removeRecursively();
    for (int d = 0; d < folders; ++d) {
        const QString folder = root + u"/Dossier %1"_s.arg(d);
        QDir().mkpath(folder);
        for (int64_t i = 0; i < state.range(1); ++i) {
            QFile f(folder + u"/Autre %1.mp3"_s.arg(i));
            static_cast<void>(f.open(QIODevice::WriteOnly));
        }
    }
    // Folders filled earlier, as a station's are: their times are older than the listings.
    for (int d = 0; d < folders; ++d) {
        const QDateTime changed = QFileInfo(root + u"/Dossier %1"_s.arg(d)).metadataChangeTime();
        while (changed.msecsTo(QDateTime::currentDateTime()) < 2500) {
            QThread::msleep(50);
        }
    }
    FrmDetailDonnees::instance()->TransfertFile2Structure(0, kShow, QString());
    PbTFlux.FluxStandard = u"O"_s;
    for (int k = 0; k < PbTFlux.NbArticles; ++k) {
        PbTFlux.Articles[static_cast<size_t>(k)].FichierLocal =
            u"C:\\Dossiers\\Dossier %1\\Absent %2.MP3"_s.arg(k % folders).arg(k);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(mainwindow::mainWindow<Frm_MainFeed>()
                                     .FluxGenererHTML(false, QString(), QString())
                                     .size());
    }
    QDir(root).removeRecursively();
}

void BM_TemplateForm512(benchmark::State& state) {
    const QString show = u"C:\\Modeles\\emission.html"_s;
    const QString item = u"C:\\Modeles\\item.html"_s;
    QDir().mkpath(platform::win::toNativePath(u"C:\\Modeles\\"_s));
    QByteArray showBytes;
    for (int i = 0; i < 30; ++i) {
        showBytes += i == 15 ? "<ul>@XmlArticles@</ul>\r\n"
                             : "<p>@XmlEmission@ - @XmlDescription@ - @XmlPubDate@</p>\r\n";
    }
    QByteArray itemBytes;
    for (int i = 0; i < 10; ++i) {
        itemBytes += "<li>@XmlTitle@ @XmlPubDate@ <a href=\"@XmlSoundFile@\">@XmlURL@</a></li>\r\n";
    }
    for (const auto& [path, bytes] : {std::pair{show, showBytes}, std::pair{item, itemBytes}}) {
        QFile f(platform::win::toNativePath(path));
        static_cast<void>(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    FrmDetailDonnees::instance()->TransfertFile2Structure(0, kShow, QString());
    PbTFlux.FluxStandard = u"N"_s;
    PbTFlux.FluxSpecifique = show;
    for (int k = 0; k < PbTFlux.NbArticles; ++k) {
        PbTFlux.Articles[static_cast<size_t>(k)].FluxSpecifique = item;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(mainwindow::mainWindow<Frm_MainFeed>()
                                     .FluxGenererHTML(false, QString(), QString())
                                     .size());
    }
}

// The CPU time this thread has used, in milliseconds: a loaded machine's waits are not in it.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void writeTemplate(const QString& path, const QByteArray& bytes) {
    QFile f(platform::win::toNativePath(path));
    static_cast<void>(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The view and upload pages of a show template whose link lost its closing quote, beside the
// same template with the quote, 512 episodes in an item template of 8 values. Without the quote
// every item lies inside the link's address, which the page's writer reads on as it goes: both
// take about the same time. Rounds alternate, the median of each is kept, in wall time and in
// the thread's CPU time.
void BM_TemplateQuoteMissing512(benchmark::State& state) {
    const QString closed = u"C:\\Modeles\\emission-lien.html"_s;
    const QString missing = u"C:\\Modeles\\emission-lien-ouvert.html"_s;
    const QString item = u"C:\\Modeles\\article-8.html"_s;
    QDir().mkpath(platform::win::toNativePath(u"C:\\Modeles\\"_s));
    const auto show = [](const char* link) {
        QByteArray bytes;
        for (int i = 0; i < 30; ++i) {
            bytes += i == 10 ? QByteArray(link)
                     : i == 15
                         ? QByteArray("<ul>\r\n@XmlArticles@\r\n</ul>\r\n")
                         : QByteArray("<p>@XmlEmission@ - @XmlDescription@ - @XmlPubDate@</p>\r\n");
        }
        return bytes;
    };
    writeTemplate(closed, show("<p><a href=\"@XmlLink@\">site</a></p>\r\n"));
    writeTemplate(missing, show("<p><a href=\"@XmlLink@>site</a></p>\r\n"));
    writeTemplate(item, "<li><b>@XmlTitle@</b> @XmlPubDate@ @XmlAuthor@\r\n"
                        "<a href='@XmlURL@'>@XmlSoundFile@</a> @XmlSoundType@\r\n"
                        "<i>@XmlDescription@</i> @XmlGUID@</li>\r\n");
    FrmDetailDonnees::instance()->TransfertFile2Structure(0, kShow, QString());
    PbTFlux.FluxStandard = u"N"_s;
    PbTFlux.Lien = u"http://radio.example/emission?a=1&b=2"_s;
    for (int k = 0; k < PbTFlux.NbArticles; ++k) {
        PbTFlux.Articles[static_cast<size_t>(k)].FluxSpecifique = item;
    }
    const QString upload = u"C:\\Temp\\POD09999.html"_s;
    std::vector<double> withQuote;
    std::vector<double> withoutQuote;
    std::vector<double> withQuoteCpu;
    std::vector<double> withoutQuoteCpu;
    int round = 0;
    for (auto _ : state) {
        const bool open = round++ % 2 == 1;
        PbTFlux.FluxSpecifique = open ? missing : closed;
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        Frm_MainFeed& feed = mainwindow::mainWindow<Frm_MainFeed>();
        benchmark::DoNotOptimize(feed.FluxGenererHTML(false, QString(), QString()).size());
        benchmark::DoNotOptimize(feed.FluxGenererHTML(true, upload, QString()).size());
        (open ? withoutQuoteCpu : withQuoteCpu).push_back(threadCpuMs() - cpu);
        (open ? withoutQuote : withQuote)
            .push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        state.counters[open ? "missing_page_kib" : "closed_page_kib"] =
            static_cast<double>(QFileInfo(platform::win::toNativePath(upload)).size()) / 1024;
    }
    if (withQuote.empty() || withoutQuote.empty()) {
        return;
    }
    state.counters["closed_median_ms"] = bench::medianOf(withQuote);
    state.counters["missing_median_ms"] = bench::medianOf(withoutQuote);
    state.counters["ratio"] = bench::medianOf(withoutQuote) / bench::medianOf(withQuote);
    state.counters["closed_cpu_median_ms"] = bench::medianOf(withQuoteCpu);
    state.counters["missing_cpu_median_ms"] = bench::medianOf(withoutQuoteCpu);
    state.counters["cpu_ratio"] = bench::medianOf(withoutQuoteCpu) / bench::medianOf(withQuoteCpu);
    state.counters["episodes"] = PbTFlux.NbArticles;
}

} // namespace

BENCHMARK(BM_RssFile512)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BuiltInPage512)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BuiltInPageBesideSoundFolder)
    ->Args({-1, 1})
    ->Args({0, 1})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_BuiltInPageOverManyFolders)
    ->Args({32, 0})
    ->Args({32, 1000})
    ->Args({16, 1000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_TemplateForm512)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TemplateQuoteMissing512)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_LoadFeedRecord512)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Export512WithLogLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExportLogLinesAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return bench::runOnDemoSite(argc, argv, [] {
        if (!bench::fillStationBase()) {
            std::fprintf(stderr, "the station's base could not be written\n");
        }
        fillDatabase();
        FrmSetup::instance()->TexteDossier[0]->setText(u"C:\\Upload"_s);
        FrmSetup::instance()->TexteDossier[1]->setText(u"C:\\Temp"_s);
        QDir().mkpath(platform::win::toNativePath(u"C:\\Upload\\"_s));
        QDir().mkpath(platform::win::toNativePath(u"C:\\Temp\\"_s));
    });
}
