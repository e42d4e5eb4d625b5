// In-process timings of the table, on the real main window, shown:
//   paint/<look>/x<ratio>  one full pass (fill and the table) into a fresh
//                          on-screen image, classic and alternative look,
//                          at device pixel ratios 1 and 2;
//   paint/<look>/x1.5      the same at ratio 1.5, the pictures drawn for it
//                          already kept;
//   first/<look>/x1.5      the first pass at ratio 1.5 of a table whose
//                          pictures were never drawn: a fresh image list
//                          and tile, each of the 13 pictures and the tile
//                          drawn for the ratio (the work a fractional
//                          screen adds once, at start-up);
//   click/deck/x<ratio>    a left release on the deck until the repainted
//                          frame has been handed to the window system, at
//                          the window's own pixel ratio (QT_SCALE_FACTOR=2
//                          gives a window of ratio 2: the backing store, the
//                          frame sent to the X server and the table's image
//                          then all have twice the pixels each way).
// Each is repeated; the summary at the end gives per operation the median
// and the min-max over the repetitions, in microseconds, one line each:
//   RESULT <name> <median> <min> <max>

#include "Shell.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TForm1 *Form = nullptr;

void SetLook(bool classic)
{
    ClassicInterface = classic;
    EmptyPileImage = classic ? Images::ClassicEmptyPile : Images::AltEmptyPile;
    ClockOff = true;
}

void Paint(benchmark::State &state, bool classic, qreal ratio)
{
    SetLook(classic);
    Form->Surface()->SetPixelRatio(ratio);
    for (auto _ : state) {
        QImage pass = Form->Surface()->ComposeFullPass();
        benchmark::DoNotOptimize(pass.constBits());
    }
    Form->Surface()->SetPixelRatio(0);
    SetLook(true);
}

void FirstPass(benchmark::State &state, bool classic, qreal ratio)
{
    SetLook(classic);
    Form->Surface()->SetPixelRatio(ratio);
    TableScene scene = Form->Surface()->CurrentScene();
    for (auto _ : state) {
        const TImageList images;
        const TPicture tile(QStringLiteral("ZALMER"));
        if (scene.Tile)
            scene.Tile = &tile;
        QImage pass(scene.Size * ratio, QImage::Format_RGB32);
        pass.setDevicePixelRatio(ratio);
        pass.fill(TableGreen);
        QPainter canvas(&pass);
        PaintScene(canvas, scene, images);
        benchmark::DoNotOptimize(pass.constBits());
    }
    Form->Surface()->SetPixelRatio(0);
    SetLook(true);
}

void ClickDeck(benchmark::State &state)
{
    SetLook(true);
    for (auto _ : state) {
        if (!CardsOf(*Form).DeckHasCards()) {
            Form->mnuNew_GameClick(Form);
            ServePending();
        }
        const qint64 before = Form->Surface()->ScreenImage().cacheKey();
        const auto start = std::chrono::steady_clock::now();
        Form->FormMouseUp(Form->Surface(), Qt::LeftButton, {}, 50, 180);
        QElapsedTimer guard;
        guard.start();
        while (Form->Surface()->ScreenImage().cacheKey() == before) {
            QCoreApplication::processEvents();
            if (guard.elapsed() > 2000) {
                state.SkipWithError("the table was not repainted after the click");
                return;
            }
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

double Min(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

double Max(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

// The console output as usual, and the median, min and max of every
// benchmark kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<std::string, double>> Aggregates;
    std::vector<std::string> Order;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            if (!Aggregates.count(name))
                Order.push_back(name);
            // Every benchmark here reports in microseconds.
            Aggregates[name][run.aggregate_name] = run.GetAdjustedRealTime();
            Aggregates[name]["cpu_" + run.aggregate_name] = run.GetAdjustedCPUTime();
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
    PrepareApplication();
    std::unique_ptr<TForm1> form(CreateMainWindow());
    Form = form.get();
    if (!QTest::qWaitForWindowExposed(Form, 10000)) {
        std::fprintf(stderr, "zalmer_bench_table: the window was not shown\n");
        return 1;
    }
    // The first paints served: the timings start on a table at rest.
    const bool atRest = QTest::qWaitFor(
        [] {
            ServePending();
            return Form->Surface()->ScreenImage() == Form->Surface()->ComposeFullPass();
        },
        10000);
    if (!atRest) {
        std::fprintf(stderr, "zalmer_bench_table: the window did not show a full pass of the table within 10 s\n");
        return 1;
    }
    // The sharp pictures load on first use, and those of ratio 1.5 are
    // drawn then; do both before timing.
    for (const qreal ratio : {2.0, 1.5}) {
        Form->Surface()->SetPixelRatio(ratio);
        for (const bool classic : {true, false}) {
            SetLook(classic);
            Form->Surface()->ComposeFullPass();
        }
    }
    Form->Surface()->SetPixelRatio(0);
    SetLook(true);

    benchmark::Initialize(&argc, argv);
    const auto configure = [](benchmark::internal::Benchmark *bench) {
        bench->Unit(benchmark::kMicrosecond)
            ->Repetitions(10)
            ->MinTime(0.2)
            ->ComputeStatistics("min", Min)
            ->ComputeStatistics("max", Max)
            ->ReportAggregatesOnly(true);
    };
    const auto ratioName = [](qreal ratio) { return QString::number(ratio).toStdString(); };
    for (const qreal ratio : {1.0, 2.0, 1.5}) {
        for (const bool classic : {true, false}) {
            const std::string name =
                std::string("paint/") + (classic ? "classic" : "alternative") + "/x" + ratioName(ratio);
            configure(benchmark::RegisterBenchmark(name.c_str(), [classic, ratio](benchmark::State &state) {
                Paint(state, classic, ratio);
            }));
        }
    }
    for (const bool classic : {true, false}) {
        const std::string name = std::string("first/") + (classic ? "classic" : "alternative") + "/x1.5";
        benchmark::RegisterBenchmark(name.c_str(), [classic](benchmark::State &state) { FirstPass(state, classic, 1.5); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(10)
            ->Iterations(2)
            ->ComputeStatistics("min", Min)
            ->ComputeStatistics("max", Max)
            ->ReportAggregatesOnly(true);
    }
    const std::string click = "click/deck/x" + std::to_string(qRound(Form->Surface()->PixelRatio()));
    configure(benchmark::RegisterBenchmark(click.c_str(), ClickDeck)->UseManualTime());

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const std::string &name : reporter.Order) {
        auto &values = reporter.Aggregates[name];
        std::printf("RESULT %s %.2f %.2f %.2f cpu %.2f %.2f %.2f\n", name.c_str(), values["median"], values["min"],
                    values["max"], values["cpu_median"], values["cpu_min"], values["cpu_max"]);
    }
    std::fflush(stdout);
    return 0;
}
