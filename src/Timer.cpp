#include "Timer.h"

#include <algorithm>
#include <chrono>

std::int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t BeatAtOrAfter(std::int64_t ns)
{
    const std::int64_t beats = ns / TTimer::BeatNs + (ns % TTimer::BeatNs > 0 ? 1 : 0);
    return beats * TTimer::BeatNs;
}

std::int64_t NextTickDue(std::int64_t lastDueNs, int intervalMs, std::int64_t nowNs)
{
    const std::int64_t wanted = std::max(lastDueNs + std::int64_t(std::max(intervalMs, 0)) * 1'000'000, nowNs + 1);
    return std::max(BeatAtOrAfter(wanted), BeatAtOrAfter(lastDueNs + 1));
}

TTimer::TTimer(QObject *parent) : QObject(parent)
{
    beat.setSingleShot(true);
    beat.setTimerType(Qt::PreciseTimer);
    connect(&beat, &QTimer::timeout, this, &TTimer::Beat);
}

void TTimer::setInterval(int milliseconds)
{
    asked = milliseconds;
    if (active)
        start();
}

void TTimer::start()
{
    active = true;
    ++starts;
    const std::int64_t now = SteadyNowNs();
    dueNs = BeatAtOrAfter(now + std::int64_t(std::max(asked, 0)) * 1'000'000);
    Arm(now);
}

void TTimer::stop()
{
    active = false;
    beat.stop();
}

// Whole milliseconds, rounded up: Qt's precise timer never fires before its
// time, so the tick never comes before its beat.
void TTimer::Arm(std::int64_t nowNs)
{
    const std::int64_t wait = std::max<std::int64_t>(dueNs - nowNs, 0);
    beat.start(int((wait + 999'999) / 1'000'000));
}

void TTimer::Beat()
{
    const std::int64_t now = SteadyNowNs();
    if (now < dueNs) {   // never expected; waits for the beat rather than tick early
        Arm(now);
        return;
    }
    // Armed again before the tick is told, as a repeating QTimer is: the
    // handler may stop the timer or start it afresh.
    dueNs = NextTickDue(dueNs, asked, now);
    Arm(now);
    emit timeout();
}
