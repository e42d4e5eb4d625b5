#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

// A timer with the granularity of a desktop system's timer tick: its ticks
// fall on the system's beat of 64 a second (every 15.625 ms of the steady
// clock), the first beat once the interval has passed, so an interval
// shorter than a beat ticks on every beat and never more often. The interval
// it is given is the one it reports. Like QTimer, it restarts when started
// again or given a new interval while it runs; it drops beats it could not
// keep (an event loop held up), rather than catching up with a burst.
class TTimer : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t BeatNs = 15'625'000;   // 1 s / 64

    explicit TTimer(QObject *parent = nullptr);

    int interval() const { return asked; }
    void setInterval(int milliseconds);
    bool isActive() const { return active; }
    void start();
    void stop();

    // How many times the timer has been started, a new interval given while
    // running included: each such start begins a new phase.
    int Starts() const { return starts; }

signals:
    void timeout();

private:
    QTimer beat;                 // single shot, armed for the next tick's beat
    int asked = 0;
    bool active = false;
    int starts = 0;
    std::int64_t dueNs = 0;      // the beat of the next tick

    void Arm(std::int64_t nowNs);
    void Beat();
};

// The steady clock the beats are counted on (the one Qt's timers use), ns.
std::int64_t SteadyNowNs();

// The first beat at or after a moment.
std::int64_t BeatAtOrAfter(std::int64_t ns);
// The beat of a timer's next tick: the first one at least an interval after
// the tick due at lastDueNs and after now (a tick served late does not bring
// the next one at once), and always a later beat.
std::int64_t NextTickDue(std::int64_t lastDueNs, int intervalMs, std::int64_t nowNs);
