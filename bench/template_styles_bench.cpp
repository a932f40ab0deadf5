#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_peers.h"
#include "feed/flux.h"
#include "feed/html_template.h"
#include "feed/placeholders.h"

using namespace Qt::StringLiterals;

// The view and upload pages of 512 episodes whose item template puts each episode's address
// into many style attributes' url(...), all on one line or spread over ten lines: the page's
// writer reads each address with the line before it, so one long line must cost about what ten
// short ones do.
namespace {

template <typename Record, size_t N>
std::array<QString, 32> column(const std::array<feed::Placeholder<Record>, N>& table) {
    std::array<QString, 32> c;
    for (size_t r = 0; r < N; ++r) {
        c[r] = QString::fromUtf16(table[r].text);
    }
    return c;
}

// An item template of `values` style addresses over `lines` lines.
QStringList styledItem(int values, int lines) {
    QStringList out;
    for (int l = 0; l < lines; ++l) {
        QString line;
        for (int v = 0; v < values / lines; ++v) {
            line += u"<i style=\"background:url(@XmlURL@) no-repeat\">@XmlTitle@</i>"_s;
        }
        out << line;
    }
    return out;
}

std::unique_ptr<TFlux> showOf512(const QString& item) {
    auto x = std::make_unique<TFlux>();
    x->Titre = u"Émission d'été & co"_s;
    x->NbArticles = 512;
    for (size_t k = 0; k < 512; ++k) {
        TFluxArticle& a = x->Articles[k];
        a.Titre = u"Épisode %1 de l'été"_s.arg(k + 1);
        a.URL = u"http://radio.example/images/épisode %1.png?v=2&w=3"_s.arg(k + 1);
        a.FichierLocal = u"C:\\Sons\\%1.mp3"_s.arg(k + 1);
        a.FluxSpecifique = item;
    }
    return x;
}

// Argument: the url(...) values of the item template. Rounds alternate one line and ten lines;
// the median of each, for both pages, and their ratio.
void BM_StyleUrlsOnOneLine512(benchmark::State& state) {
    const auto values = static_cast<int>(state.range(0));
    const std::array<QString, 32> showColumn = column(feed::kShowPlaceholders);
    const std::array<QString, 32> episodeColumn = column(feed::kEpisodePlaceholders);
    const auto x = showOf512(u"item"_s);
    const QStringList show{u"<!DOCTYPE html><meta charset=\"utf-8\"><ul>"_s, u"@XmlArticles@"_s,
                           u"</ul>"_s};
    const feed::HtmlTemplates oneLine{.show = show, .items = {{u"item"_s, styledItem(values, 1)}}};
    const feed::HtmlTemplates tenLines{.show = show,
                                       .items = {{u"item"_s, styledItem(values, 10)}}};
    std::vector<double> one;
    std::vector<double> ten;
    int round = 0;
    for (auto _ : state) {
        const bool longLine = round++ % 2 == 0;
        QElapsedTimer timer;
        timer.start();
        for (const bool upload : {false, true}) {
            const feed::FeedFile page =
                feed::templatePage(*x, {.upload = upload, .remoteFolder = u"/podcast/"_s},
                                   longLine ? oneLine : tenLines, showColumn, episodeColumn);
            benchmark::DoNotOptimize(page.lines().size());
        }
        (longLine ? one : ten).push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    if (one.empty() || ten.empty()) {
        return;
    }
    state.counters["one_line_median_ms"] = bench::medianOf(one);
    state.counters["ten_lines_median_ms"] = bench::medianOf(ten);
    state.counters["ratio"] = bench::medianOf(one) / bench::medianOf(ten);
}

} // namespace

BENCHMARK(BM_StyleUrlsOnOneLine512)
    ->Arg(10)
    ->Arg(160)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

BENCHMARK_MAIN();
