// The notes of a linked track are loaded on the user-interface thread at each change of the
// track: the rich text reader on a note of 1 MB, into the episode description box.
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/rtf_reader.h"

namespace {

// About 1 MB of rich text: font and colour tables, paragraphs of accented text written as \'xx,
// bold runs.
QByteArray note() {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                     "{\\colortbl ;\\red0\\green0\\blue0;}\\f0\\fs20 ";
    const QByteArray paragraph = "{\\b Titre d'\\'e9t\\'e9} : une chanson \\'e0 la fran\\'e7aise, "
                                 "enregistr\\'e9e en public, {\\b\\i bis} et rappel.\\par\r\n";
    while (rtf.size() < 1'000'000) {
        rtf += paragraph;
    }
    return rtf + "}";
}

void BM_LoadNote1MB(benchmark::State& state) {
    const QByteArray data = note();
    platform::controls::RichTextBox box;
    for (auto _ : state) {
        box.loadRichText(data);
        benchmark::DoNotOptimize(box.document()->characterCount());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_LoadNote1MB)->Unit(benchmark::kMillisecond);

void BM_ReadNote1MBIntoADocument(benchmark::State& state) {
    const QByteArray data = note();
    QTextDocument doc;
    for (auto _ : state) {
        platform::controls::readRichText(data, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ReadNote1MBIntoADocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
