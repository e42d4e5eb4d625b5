// Random play on the real main window: a long, seeded stream of releases
// anywhere (and with any button), new deals, settings, rules, clock ticks and
// About boxes, with the whole table checked after every event and the screen
// checked against a fresh full pass at regular intervals.
//
// ZALMER_RANDOMPLAY_SEED chooses the seed, ZALMER_RANDOMPLAY_EVENTS the
// number of events. A failure names both the seed and the event, and lists
// the events that led to it; the run is reproducible from the seed alone.

#include "Startup.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>

namespace {

constexpr std::uint64_t DefaultSeed = 20261216;
constexpr long DefaultEvents = 100000;
constexpr int EventsPerWindow = 5000;   // then the window is made anew
constexpr int AboutBoxesPerWindow = 8;  // each one lives as long as its window
constexpr int ScreenCheckEvery = 20;
constexpr int HistoryLength = 24;

constexpr int DealtDeck = zalmer::CardCount - 12;   // 24 cards after a deal
constexpr int LowerSideCapacity = 1 + DealtDeck / 3;                    // 9
constexpr int TargetCapacity = LowerSideCapacity + zalmer::PilesPerRow;  // 18

long EnvNumber(const char *name, long fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const long number = value.toLong(&ok);
    return ok ? number : fallback;
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : engine(seed) {}
    int Below(int n) { return int(engine() % std::uint64_t(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int perMille) { return Below(1000) < perMille; }
    std::uint32_t Bits() { return std::uint32_t(engine()); }

private:
    std::mt19937_64 engine;
};

// A rectangle of the table where releases do something: the deck, a pile of
// the upper row or the target pile.
QRect HotRect(int which)
{
    if (which < zalmer::PilesPerRow)
        return QRect(PilePlaces[which].X, PilePlaces[which].Y, CardWidth, CardHeight);
    if (which == zalmer::PilesPerRow)
        return QRect(PilePlaces[10].X, PilePlaces[10].Y, CardWidth, CardHeight);
    return QRect(DeckPlace, QSize(CardWidth, CardHeight));
}

// Somewhere in or just around a hot rectangle, its edges included: the hit
// regions are strict, so the edges themselves must do nothing.
QPoint HotPoint(Rng &rng)
{
    const int pick = rng.Below(15);
    const QRect rect = HotRect(pick < 9 ? pick : pick < 12 ? 9 : 10);
    return QPoint(rng.Between(rect.left() - 2, rect.left() + rect.width() + 2),
                  rng.Between(rect.top() - 2, rect.top() + rect.height() + 2));
}

int OddCoordinate(Rng &rng)
{
    static constexpr std::array<int, 10> odd{INT_MIN, INT_MIN + 1, -100000, -1, 0,
                                             INT_MAX, INT_MAX - 1, 100000, 65536, -65536};
    return rng.Chance(300) ? int(rng.Bits()) : odd[rng.Below(int(odd.size()))];
}

Qt::MouseButton RandomButton(Rng &rng)
{
    static constexpr std::array<Qt::MouseButton, 6> others{Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
                                                           Qt::ForwardButton, Qt::NoButton, Qt::ExtraButton9};
    return rng.Chance(700) ? Qt::LeftButton : others[rng.Below(int(others.size()))];
}

Qt::KeyboardModifiers RandomModifiers(Rng &rng)
{
    if (rng.Chance(800))
        return Qt::NoModifier;
    return Qt::KeyboardModifiers(int(rng.Bits()) & int(Qt::KeyboardModifierMask));
}

const char *ButtonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return "left";
    case Qt::RightButton: return "right";
    case Qt::MiddleButton: return "middle";
    case Qt::BackButton: return "back";
    case Qt::ForwardButton: return "forward";
    case Qt::NoButton: return "none";
    default: return "extra";
    }
}

// What the table must look like after any event, and how it may change
// from one event to the next within a game.
class TableWatch {
public:
    void Forget() { known = false; }

    QString Check(const zalmer::Cards &cards)
    {
        Snapshot now;
        std::array<int, zalmer::CardCount> seen{};
        QString fault;
        // A card of the deck (row -1, entry) or of a pile (row, pile, slot).
        const auto count = [&](const zalmer::TCard &card, int row, int place, int slot = 0) {
            if (card.Suit < 0 || card.Suit >= zalmer::SuitCount || card.Rank < 0 || card.Rank >= zalmer::RankCount) {
                const QString where = row < 0 ? QStringLiteral("deck entry %1").arg(place)
                                              : QStringLiteral("row %1 pile %2 slot %3").arg(row).arg(place).arg(slot);
                fault += QStringLiteral("%1 holds suit %2 rank %3; ").arg(where).arg(card.Suit).arg(card.Rank);
                return;
            }
            ++seen[card.Suit * zalmer::RankCount + card.Rank];
        };

        for (int entry = 0; entry < zalmer::CardCount; ++entry) {
            now.InDeck[entry] = cards.Deck[entry].Present;
            now.DeckCards[entry] = zalmer::TCard(cards.Deck[entry].Suit, cards.Deck[entry].Rank);
            if (now.InDeck[entry]) {
                ++now.Deck;
                count(cards.Deck[entry], -1, entry);
            }
        }

        int onTable = 0;
        for (int row = 0; row < zalmer::RowCount; ++row) {
            for (int pile = 0; pile < zalmer::PilesPerRow; ++pile) {
                const zalmer::TPile &pileSlots = cards.Table[row][pile];
                int n = 0;
                while (n < zalmer::PileCapacity && pileSlots[n].Present)
                    ++n;
                for (int slot = n; slot < zalmer::PileCapacity; ++slot)
                    if (pileSlots[slot].Present)
                        fault += QStringLiteral("row %1 pile %2 has a card in slot %3 above a gap; ")
                                     .arg(row).arg(pile).arg(slot);
                for (int slot = 0; slot < n; ++slot)
                    count(pileSlots[slot], row, pile, slot);
                now.Size[row][pile] = n;
                now.Top[row][pile] = n > 0 ? pileSlots[n - 1] : zalmer::TCard();
                onTable += n;
            }
        }

        for (int card = 0; card < zalmer::CardCount; ++card)
            if (seen[card] != 1)
                fault += QStringLiteral("suit %1 rank %2 is there %3 times; ")
                             .arg(card / zalmer::RankCount).arg(card % zalmer::RankCount).arg(seen[card]);

        for (int pile = 0; pile < zalmer::PilesPerRow; ++pile) {
            now.Upper += now.Size[zalmer::UpperRow][pile];
            if (now.Size[zalmer::UpperRow][pile] > 1)
                fault += QStringLiteral("upper pile %1 holds %2 cards; ")
                             .arg(pile).arg(now.Size[zalmer::UpperRow][pile]);
        }
        const auto &lower = now.Size[zalmer::LowerRow];
        for (int pile = zalmer::LowerPilesInUse; pile < zalmer::PilesPerRow; ++pile)
            if (lower[pile] != 0)
                fault += QStringLiteral("lower pile %1 holds %2 cards; ").arg(pile).arg(lower[pile]);
        if (lower[0] > LowerSideCapacity || lower[2] > LowerSideCapacity || lower[1] > TargetCapacity)
            fault += QStringLiteral("lower piles hold %1/%2/%3 cards; ").arg(lower[0]).arg(lower[1]).arg(lower[2]);

        // Every turn of the deck lays one card on each lower pile; the target
        // pile also holds every card taken from the upper row.
        const int turns = (DealtDeck - now.Deck) / 3;
        if (now.Deck % 3 != 0 || now.Deck > DealtDeck || onTable + now.Deck != zalmer::CardCount)
            fault += QStringLiteral("the deck holds %1 cards, the table %2; ").arg(now.Deck).arg(onTable);
        else if (lower[0] != 1 + turns || lower[2] != 1 + turns
                 || lower[1] != 1 + turns + zalmer::PilesPerRow - now.Upper)
            fault += QStringLiteral("lower piles %1/%2/%3 after %4 turns with %5 upper cards left; ")
                         .arg(lower[0]).arg(lower[1]).arg(lower[2]).arg(turns).arg(now.Upper);

        // A table as dealt may be a new game; any other follows the one before.
        const bool dealt = now.Deck == DealtDeck && now.Upper == zalmer::PilesPerRow && lower[0] == 1
                           && lower[1] == 1 && lower[2] == 1;
        if (fault.isEmpty() && known && !dealt)
            fault = Transition(before, now);
        before = now;
        known = fault.isEmpty();
        return fault;
    }

private:
    struct Snapshot {
        int Deck = 0;
        int Upper = 0;
        std::array<bool, zalmer::CardCount> InDeck{};
        std::array<zalmer::TCard, zalmer::CardCount> DeckCards{};
        std::array<std::array<int, zalmer::PilesPerRow>, zalmer::RowCount> Size{};
        std::array<std::array<zalmer::TCard, zalmer::PilesPerRow>, zalmer::RowCount> Top{};
    };

    // Within a game an event turns the deck once, or moves one upper card
    // of the target's rank onto the target, or changes nothing.
    static QString Transition(const Snapshot &was, const Snapshot &now)
    {
        QString fault;
        for (int pile = 0; pile < zalmer::LowerPilesInUse; ++pile)
            if (now.Size[zalmer::LowerRow][pile] < was.Size[zalmer::LowerRow][pile])
                fault += QStringLiteral("lower pile %1 shrank from %2 to %3 within a game; ")
                             .arg(pile).arg(was.Size[zalmer::LowerRow][pile]).arg(now.Size[zalmer::LowerRow][pile]);
        if (!fault.isEmpty())
            return fault;

        if (now.Deck != was.Deck) {
            if (now.Deck != was.Deck - 3 || now.Upper != was.Upper)
                return QStringLiteral("the deck went from %1 to %2 cards and the upper row from %3 to %4; ")
                    .arg(was.Deck).arg(now.Deck).arg(was.Upper).arg(now.Upper);
            // The cards drawn, first entry first, lie on lower piles 0, 1 and 2.
            int pile = 0;
            for (int entry = 0; entry < zalmer::CardCount; ++entry) {
                if (was.InDeck[entry] && !now.InDeck[entry]) {
                    if (pile < zalmer::LowerPilesInUse && !(now.Top[zalmer::LowerRow][pile] == now.DeckCards[entry]))
                        fault += QStringLiteral("deck entry %1 did not arrive on lower pile %2; ").arg(entry).arg(pile);
                    ++pile;
                }
            }
            return fault;
        }

        if (now.Upper != was.Upper) {
            if (now.Upper != was.Upper - 1)
                return QStringLiteral("the upper row went from %1 to %2 cards at once; ").arg(was.Upper).arg(now.Upper);
            const zalmer::TCard &target = was.Top[zalmer::LowerRow][1];
            const zalmer::TCard &moved = now.Top[zalmer::LowerRow][1];
            for (int pile = 0; pile < zalmer::PilesPerRow; ++pile) {
                if (was.Size[zalmer::UpperRow][pile] == 1 && now.Size[zalmer::UpperRow][pile] == 0) {
                    if (!(was.Top[zalmer::UpperRow][pile] == moved))
                        fault += QStringLiteral("the card of upper pile %1 did not arrive on the target; ").arg(pile);
                    if (moved.Rank != target.Rank)
                        fault += QStringLiteral("rank %1 from upper pile %2 laid on rank %3; ")
                                     .arg(moved.Rank).arg(pile).arg(target.Rank);
                }
            }
            return fault;
        }

        if (now.Size != was.Size || now.Top != was.Top)
            fault += QStringLiteral("the table changed with neither a turn of the deck nor a move; ");
        return fault;
    }

    bool known = false;
    Snapshot before;
};

struct TablePaints : QObject {
    int Count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        Count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Warnings fail the run, all but what the offscreen platform says about
// itself.
QStringList Warnings;
QtMessageHandler QtTestHandler = nullptr;

void CollectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("This plugin does not support")))
        return;
    if (type != QtDebugMsg && type != QtInfoMsg)
        Warnings << message;
    QtTestHandler(type, context, message);
}

} // namespace

class TestRandomPlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PrepareApplication();
        QtTestHandler = qInstallMessageHandler(CollectWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(QtTestHandler); }
    void randomEvents();
};

void TestRandomPlay::randomEvents()
{
    const std::uint64_t seed = std::uint64_t(EnvNumber("ZALMER_RANDOMPLAY_SEED", long(DefaultSeed)));
    const long events = EnvNumber("ZALMER_RANDOMPLAY_EVENTS", DefaultEvents);
    qInfo("random play: seed %llu, %ld events (ZALMER_RANDOMPLAY_SEED, ZALMER_RANDOMPLAY_EVENTS)",
          static_cast<unsigned long long>(seed), events);
    Rng rng(seed);

    std::deque<QString> history;
    long event = 0;
    int settingsShown = 0, settingsAccepted = 0;
    const auto failure = [&](const QString &what) {
        QString text = QStringLiteral("seed %1, event %2: %3\nlast events:").arg(seed).arg(event).arg(what);
        for (const QString &line : history)
            text += QStringLiteral("\n  ") + line;
        return text.toLocal8Bit();
    };

    // Boxes are closed as they show; the settings dialog gets random choices
    // first and is then confirmed or dismissed.
    ModalCloser closer([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormSet *>(modal);
        if (!dialog)
            return;
        ++settingsShown;
        QString choices;
        for (int clicks = rng.Below(4); clicks > 0; --clicks) {
            const QString name = QStringLiteral("RadioButton%1").arg(rng.Between(1, 4));
            if (auto *radio = dialog->findChild<QRadioButton *>(name)) {
                radio->click();
                choices += QLatin1Char(' ') + name;
            }
        }
        const int close = rng.Below(3);
        if (close == 0) {
            dialog->accept();
            ++settingsAccepted;
        } else if (close == 1) {
            dialog->reject();
        } else {
            dialog->close();
        }
        history.back() += QStringLiteral(" [%1 %2]").arg(choices.trimmed(), close == 0 ? "OK" : "closed");
    });

    std::unique_ptr<TForm1> form;
    TableWatch watch;
    TablePaints paints;
    int aboutBoxes = 0;
    int fewestInDeck = DealtDeck, mostOnTarget = 0;
    const auto makeWindow = [&] {
        form.reset();
        form.reset(CreateMainWindow());
        // The deals follow the run's seed, not the clock: a shuffle mixes
        // the order the last one left, so the deck starts over too.
        CardsOf(*form).InitDeck();
        std::srand(unsigned(rng.Bits()));
        form->mnuNew_GameClick(form.get());
        watch.Forget();
        aboutBoxes = 0;
        form->Surface()->installEventFilter(&paints);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    };

    for (event = 0; event < events; ++event) {
        if (event % EventsPerWindow == 0) {
            makeWindow();
            if (QTest::currentTestFailed())
                return;
        }
        TForm1 &window = *form;
        const int kind = rng.Below(1000);
        if (kind < 400) {
            const QPoint at = HotPoint(rng);
            const Qt::MouseButton button = RandomButton(rng);
            history.push_back(QStringLiteral("release %1 at %2,%3").arg(ButtonName(button)).arg(at.x()).arg(at.y()));
            window.FormMouseUp(&window, button, RandomModifiers(rng), at.x(), at.y());
        } else if (kind < 500) {
            // A sensible move: the upper card that matches the target, then the target.
            const zalmer::TCard target = CardsOf(window).TakeTop(zalmer::LowerRow, 1, true);
            int pile = rng.Below(zalmer::PilesPerRow);
            for (int tries = 0; tries < zalmer::PilesPerRow; ++tries, pile = (pile + 1) % zalmer::PilesPerRow)
                if (const zalmer::TCard top = CardsOf(window).TakeTop(zalmer::UpperRow, pile, true);
                    top.Present && top.Rank == target.Rank)
                    break;
            const QPoint from = HotRect(pile).center();
            const QPoint to = HotRect(zalmer::PilesPerRow).center();
            history.push_back(QStringLiteral("move from upper pile %1 to the target").arg(pile));
            window.FormMouseUp(&window, Qt::LeftButton, {}, from.x(), from.y());
            window.FormMouseUp(&window, Qt::LeftButton, {}, to.x(), to.y());
        } else if (kind < 600) {
            const int x = rng.Between(-20, window.width() + 20);
            const int y = rng.Between(-20, window.height() + 20);
            const Qt::MouseButton button = RandomButton(rng);
            history.push_back(QStringLiteral("release %1 at %2,%3").arg(ButtonName(button)).arg(x).arg(y));
            window.FormMouseUp(&window, button, RandomModifiers(rng), x, y);
        } else if (kind < 650) {
            const int x = OddCoordinate(rng);
            const int y = rng.Chance(500) ? OddCoordinate(rng) : rng.Between(0, window.height());
            const Qt::MouseButton button = RandomButton(rng);
            history.push_back(QStringLiteral("release %1 at %2,%3").arg(ButtonName(button)).arg(x).arg(y));
            window.FormMouseUp(&window, button, RandomModifiers(rng), x, y);
        } else if (kind < 800) {
            const QPoint at = rng.Chance(600) ? HotPoint(rng)
                                              : QPoint(rng.Between(-30, window.Surface()->width() + 30),
                                                       rng.Between(-30, window.Surface()->height() + 30));
            const Qt::MouseButton button = rng.Chance(800) ? Qt::LeftButton : rng.Chance(500) ? Qt::RightButton
                                                                                               : Qt::MiddleButton;
            history.push_back(QStringLiteral("mouse release %1 at %2,%3 on the table")
                                  .arg(ButtonName(button)).arg(at.x()).arg(at.y()));
            QTest::mouseRelease(window.Surface(), button, RandomModifiers(rng), at);
        } else if (kind < 880) {
            history.push_back(QStringLiteral("clock tick"));
            window.ClockTimerTimer(&ClockTimerOf(window));
        } else if (kind < 930) {
            history.push_back(QStringLiteral("new game"));
            window.mnuNew_GameClick(&window);
        } else if (kind < 945) {
            history.push_back(QStringLiteral("settings"));
            window.NastrojkiClick(&window);
        } else if (kind < 975) {
            history.push_back(QStringLiteral("rules"));
            window.RulesClick(&window);
        } else if (kind < 997) {
            history.push_back(QStringLiteral("repaint"));
            window.Repaint();
        } else if (aboutBoxes < AboutBoxesPerWindow) {
            history.push_back(QStringLiteral("about"));
            ++aboutBoxes;
            window.AutorClick(&window);
        } else {
            history.push_back(QStringLiteral("nothing"));
        }
        if (int(history.size()) > HistoryLength)
            history.pop_front();
        if (rng.Chance(250))
            QCoreApplication::processEvents();

        if (!Warnings.isEmpty())
            QFAIL(failure(QStringLiteral("warning: ") + Warnings.join(QStringLiteral("; "))));
        if (QWidget *modal = QApplication::activeModalWidget())
            QFAIL(failure(QStringLiteral("a modal window stayed open: %1").arg(modal->windowTitle())));
        const QString fault = watch.Check(CardsOf(window));
        if (!fault.isEmpty())
            QFAIL(failure(fault));
        fewestInDeck = std::min(fewestInDeck, CardsOf(window).CardsInDeck());
        mostOnTarget = std::max(mostOnTarget, CardsOf(window).PileSize(zalmer::LowerRow, 1));

        if (event % ScreenCheckEvery == 0) {
            // Alternately a repaint served at once and one served later from
            // the event loop: either way the screen shows a full pass.
            if ((event / ScreenCheckEvery) % 2 == 0) {
                window.Repaint();
            } else {
                // Posted events only: a clock tick run from the event loop
                // after the paint would move the clock on behind its back.
                const int paintsBefore = paints.Count;
                window.Invalidate();
                QCoreApplication::sendPostedEvents();
                if (paints.Count == paintsBefore)
                    QFAIL(failure(QStringLiteral("the table was not painted after a repaint request")));
            }
            if (window.Surface()->ScreenImage() != window.Surface()->ComposeFullPass())
                QFAIL(failure(QStringLiteral("the screen differs from a full pass of the same table")));
        }
    }

    form.reset();
    qInfo("random play: %d settings dialogs (%d confirmed), %d modal windows closed, up to %d cards on the target",
          settingsShown, settingsAccepted, closer.Closed, mostOnTarget);
    // A stream that never emptied the deck or never confirmed the settings
    // would prove little.
    QCOMPARE(fewestInDeck, 0);
    QVERIFY(mostOnTarget > LowerSideCapacity);
    QVERIFY(settingsAccepted > 0);
}

QTEST_MAIN(TestRandomPlay)
#include "tst_randomplay.moc"
