/*
 * Times fromAnsi followed by toAnsi on one 4,000-byte record that holds every byte value from 0 to
 * 255, and reports the bytes per second.
 */
#include <benchmark/benchmark.h>

#include "platform/win/ansi.h"

namespace {

void BM_AnsiRoundTrip(benchmark::State& state) {
    QByteArray record(4000, 'a');
    for (int i = 0; i < record.size(); ++i) {
        record[i] = static_cast<char>(i % 256);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::win::toAnsi(platform::win::fromAnsi(record)));
    }
    state.SetBytesProcessed(state.iterations() * record.size());
}
BENCHMARK(BM_AnsiRoundTrip);

} // namespace

BENCHMARK_MAIN();
