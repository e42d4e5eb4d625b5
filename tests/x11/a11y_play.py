#!/usr/bin/python3
"""Plays two games by keys alone and reads the table as a screen reader does.

Run by tests/x11/a11y.sh inside its X session, with the AT-SPI bus up and the
game started at a known second (see that script). It presses keys with
xdotool and, after every key, checks through AT-SPI that

  - the thirteen places of the table («Стол») are named after the cards the
    deal puts there (the decks come from x11_find_seed), the focused place
    with what the key did;
  - exactly the focused place is focused and only the picked card selected;
  - each place's screen rectangle shows the picture of the card it is named
    after (the picked card under its blue veil);
  - a focus event came for a place the focus moved to, and a name change
    for every place whose name changed;

then that the win and the loss boxes come as alerts whose label is the
message, and, when Orca runs (--orca-log), that it spoke the moves and the
loss message.

Some checks guard against faults a screen reader's user meets at once
(FAULTS): the focus left on the table after a box, no selection events,
Orca silent when a key leaves the focus in place.

Needs Debian's python3 with pyatspi (python3-pyatspi), xdotool and
ImageMagick's import and convert.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.dont_write_bytecode = True   # no __pycache__ beside the scripts
from atspi_query import find_app  # noqa: E402

RANKS = ["Туз", "Король", "Дама", "Валет", "Десятка", "Девятка", "Восьмёрка", "Семёрка", "Шестёрка"]
SUITS = ["треф", "пик", "бубен", "червей"]
DECK_USED_UP, EMPTY_PILE, CARD_BACK = 36, 37, 38
# The table's places and card size, from the game's geometry (tests/geometry).
GEOMETRY = json.loads(subprocess.run(
    [os.environ.get("ZALMER_TABLE_GEOMETRY", "table_geometry"), "--json"],
    check=True, capture_output=True, text=True).stdout)
DECK, LEFT, TARGET, RIGHT = (GEOMETRY[name] for name in
                             ("PLACE_DECK", "PLACE_LOWER_LEFT", "PLACE_TARGET", "PLACE_LOWER_RIGHT"))
PLACES = GEOMETRY["PLACE_COUNT"]
CARD_W, CARD_H = GEOMETRY["CARD_W"], GEOMETRY["CARD_H"]
LOSS_MESSAGE = "Увы, пасьянс не сошелся. Колода закончилась."
WIN_MESSAGE = "ИГРА ОКОНЧЕНА, ПАСЬЯНС СОШЕЛСЯ !"
PICK_VEIL = (0, 70, 255, 110)   # the picked card's veil, RGBA
WAIT = 5.0                      # seconds for the game to answer a key
ORCA_WAIT = 20.0                # seconds for Orca, which lags on a loaded machine

FAULTS = {
    "focus-after-box":
        "after a message box closes, the last focus event is the table's own («Стол»), "
        "not its focused place's: Orca then says nothing of the new deal",
    "no-selected-events":
        "picking a card or dropping the pick sends no object:state-changed:selected",
    "orca-silent-in-place":
        "what a key did is not spoken when the focus stays where it was "
        "(Escape, a second deal in a row)",
}


class Timeout(Exception):
    pass


def card_name(image):
    return f"{RANKS[image % 9]} {SUITS[image // 9]}"


def count_of_cards(n):
    last_two, last = n % 100, n % 10
    word = "карт"
    if last == 1 and last_two != 11:
        word = "карта"
    elif 2 <= last <= 4 and not 12 <= last_two <= 14:
        word = "карты"
    return f"{n} {word}"


class Game:
    """The deal as the rules play it: what each place shows and is called,
    and what a key on a place does."""

    def __init__(self, deck):
        self.deck = deck
        self.upper = [[deck[i]] for i in range(9)]
        self.lower = [[deck[9]], [deck[10]], [deck[11]]]
        self.drawn = 12
        self.picked = None   # the upper place of the picked card

    def image(self, place):
        if place < 9:
            return self.upper[place][-1] if self.upper[place] else EMPTY_PILE
        if place == DECK:
            return CARD_BACK if self.drawn < 36 else DECK_USED_UP
        return self.lower[place - LEFT][-1]

    def name(self, place):
        if place == DECK:
            left = 36 - self.drawn
            return f"Колода: {count_of_cards(left)}" if left else "Колода пуста"
        image = self.image(place)
        return card_name(image) if image < 36 else "Пусто"

    def act(self, place):
        """Plays a key on place: (what the game tells, "win"/"loss"/None)."""
        if place == DECK:
            if self.drawn == 36:
                return None, "loss"
            for pile in self.lower:
                pile.append(self.deck[self.drawn])
                self.drawn += 1
            return "Открыты: " + ", ".join(card_name(p[-1]) for p in self.lower), None
        if place < 9:
            had_pick = self.picked is not None
            self.picked = place if self.upper[place] else None
            if self.picked is not None:
                return "Выбрана", None
            return ("Здесь нечего выбрать, выбор снят" if had_pick else "Здесь нечего выбрать"), None
        if place != TARGET:
            return "Здесь хода нет", None
        if self.picked is None:
            return "Сначала выберите карту верхнего ряда", None
        source, self.picked = self.picked, None
        picked, target = self.upper[source][-1] % 9, self.lower[1][-1] % 9
        if picked != target:
            return f"Не совпадает по достоинству: {RANKS[picked].lower()} и {RANKS[target].lower()}. Выбор снят", None
        self.lower[1].append(self.upper[source].pop())
        left = sum(1 for pile in self.upper if pile)
        told = f"Переложена сюда с места {source + 1} верхнего ряда; там осталось {count_of_cards(left)}"
        return told, ("win" if left == 0 else None)

    def drop_pick(self):
        had = self.picked is not None
        self.picked = None
        return "Выбор снят" if had else None


class Player:
    def __init__(self, args):
        self.args = args
        self.failures = []
        self.events = []
        self.shot_no = 0
        self.start = args.started_ms / 1000 if args.started_ms else time.time()
        self.images = self.load_artwork(args.ilist)
        for kind in ("object:property-change:accessible-name", "object:state-changed:focused",
                     "object:state-changed:selected", "focus:"):
            pyatspi.Registry.registerEventListener(self.on_event, kind)
        self.context = GLib.MainContext.default()
        self.app = self.wait(lambda: self.find_app(), "the game on the AT-SPI bus")
        self.table = self.wait(lambda: self.find_table(), "the table («Стол», a panel of 13 places)")
        self.focus = 0
        self.told = ""
        self.game = None
        self.orca_offset = 0

    # ---- reporting ---------------------------------------------------------------

    def log(self, text):
        print(f"[{self.args.name} {time.time() - self.start:5.1f}s] {text}", flush=True)

    def shot(self, what):
        self.shot_no += 1
        path = os.path.join(self.args.shots, f"{self.args.name}-{self.shot_no:02d}-{what}.png")
        subprocess.run(["import", "-window", "root", path], check=False)
        return path

    def fail(self, text):
        path = self.shot(f"failure-{len(self.failures) + 1}")
        print(f"[{self.args.name}] FAIL: {text} (screen: {path})", file=sys.stderr, flush=True)
        self.failures.append(text)

    def fault(self, key, shows, detail):
        """A check against one of FAULTS: shows is True when the fault is there."""
        if shows:
            self.fail(f"{FAULTS[key]}: {detail}")

    # ---- AT-SPI ---------------------------------------------------------------------

    def on_event(self, event):
        try:
            source = event.source
            role = source.getRoleName()
            place = source.getIndexInParent() if role == "push button" else None
        except Exception:   # a closed box's objects are gone by now
            role, place = None, None
        self.events.append((event.type, event.detail1, role, place))

    def pump(self):
        while self.context.iteration(False):
            pass

    def wait(self, probe, what, seconds=WAIT):
        """Calls probe until it returns something true; Timeout when it
        does not within the time."""
        end = time.monotonic() + seconds
        while True:
            self.pump()
            try:
                result = probe()
            except (GLib.Error, LookupError):   # an object that went away while read
                result = None
            if result:
                return result
            if time.monotonic() > end:
                raise Timeout(f"expected {what} within {seconds} s; not there")
            time.sleep(0.02)

    def find_app(self):
        return find_app(self.args.pid)

    def find_table(self):
        for frame in self.app:
            for child in frame:
                if child.getRoleName() == "panel" and child.name == "Стол" and child.childCount == PLACES:
                    return child
        return None

    def read_places(self):
        places = []
        for i in range(PLACES):
            child = self.table.getChildAtIndex(i)
            states = child.getState()
            box = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            places.append({"name": child.name, "role": child.getRoleName(),
                           "focused": states.contains(pyatspi.STATE_FOCUSED),
                           "selected": states.contains(pyatspi.STATE_SELECTED),
                           "box": (box.x, box.y, box.width, box.height)})
        return places

    def boxes(self):
        """The program's alerts and dialogs on the screen, as (role, title, labels)."""
        found = []
        for window in self.app:
            if window.getRoleName() in ("alert", "dialog") and window.getState().contains(pyatspi.STATE_SHOWING):
                labels = [c.name for c in window if c.getRoleName() == "label" and c.name]
                found.append((window.getRoleName(), window.name, labels))
        return found

    # ---- the screen --------------------------------------------------------------------

    def load_artwork(self, folder):
        images = {}
        for index in list(range(36)) + [DECK_USED_UP, EMPTY_PILE, CARD_BACK]:
            path = os.path.join(folder, f"{index:02d}.png")
            data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
            if len(data) != CARD_W * CARD_H * 3:
                raise SystemExit(f"{path}: expected a {CARD_W}x{CARD_H} picture")
            images[index] = data
        return images

    def grab(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, check=True).stdout
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        return int(match.group(1)), data[match.end():]

    @staticmethod
    def crop(screen, box):
        width, pixels = screen
        x, y, w, h = box
        return b"".join(pixels[((y + row) * width + x) * 3:((y + row) * width + x + w) * 3] for row in range(h))

    @staticmethod
    def veiled(picture):
        r, g, b, a = PICK_VEIL
        veil = (r, g, b) * (len(picture) // 3)
        return bytes((v * a + p * (255 - a) + 127) // 255 for p, v in zip(picture, veil))

    @staticmethod
    def close_to(seen, expected, tolerance):
        return all(abs(s - e) <= tolerance for s, e in zip(seen, expected))

    def shown(self, seen):
        for index, picture in self.images.items():
            if seen == picture:
                return f"picture {index:02d}" + (f" ({card_name(index)})" if index < 36 else "")
        return "no picture of the list"

    def screen_disagrees(self, places):
        """What differs between the screen and the expected pictures, or None."""
        screen = self.grab()
        for place, seen in enumerate(places):
            expected = self.images[self.game.image(place)]
            picture = self.crop(screen, seen["box"])
            if place == self.game.picked:
                if not self.close_to(picture, self.veiled(expected), 3):
                    return f"place {place} ({seen['name']}): expected picture {self.game.image(place):02d} under the blue veil of the pick"
            elif picture != expected:
                return f"place {place} ({seen['name']}) at {seen['box']}: expected picture {self.game.image(place):02d}; the screen shows {self.shown(picture)}"
        return None

    # ---- keys -------------------------------------------------------------------------------

    def press(self, key, window=None):
        window = window or self.args.window
        for _ in range(5):
            if subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip() == str(window):
                break
            subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], capture_output=True, timeout=5)
            time.sleep(0.1)
        else:
            raise Timeout(f"expected window {window} to take the keyboard")
        self.pump()
        self.events.clear()
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)

    # ---- the checks after a key -----------------------------------------------------------------

    def expected_names(self):
        names = [self.game.name(place) for place in range(PLACES)]
        if self.told:
            names[self.focus] += ". " + self.told
        return names

    def settle(self, what, names_before, focus_moved, pick_changed):
        """Waits for the table to read as the game should, then checks the
        screen and the events the key brought."""
        expected = self.expected_names()

        def agrees():
            places = self.read_places()
            names = [p["name"] for p in places]
            focused = [i for i, p in enumerate(places) if p["focused"]]
            selected = [i for i, p in enumerate(places) if p["selected"]]
            picked = [] if self.game.picked is None else [self.game.picked]
            self.last_read = (names, focused, selected)
            return places if names == expected and focused == [self.focus] and selected == picked else None

        self.last_read = None
        try:
            places = self.wait(agrees, what, WAIT)
        except Timeout:
            names, focused, selected = self.last_read or ([], [], [])
            wrong = [f"place {i}: expected «{e}», reads «{n}»" for i, (e, n) in enumerate(zip(expected, names)) if e != n]
            self.fail(f"{what}: " + "; ".join(wrong + [f"focused {focused} (expected [{self.focus}])",
                                                      f"selected {selected} (expected {[] if self.game.picked is None else [self.game.picked]})"]))
            return
        if any(p["role"] != "push button" or p["box"][2:] != (CARD_W, CARD_H) for p in places):
            self.fail(f"{what}: expected 13 push buttons of {CARD_W}x{CARD_H}; got {[(p['role'], p['box']) for p in places]}")
            return
        # Everything the game sent before it answered the reads above is in.
        self.table.name
        self.pump()
        problem = None
        end = time.monotonic() + WAIT
        while True:
            problem = self.screen_disagrees(places)
            if problem is None or time.monotonic() > end:
                break
            time.sleep(0.05)
        if problem:
            self.fail(f"{what}: the screen disagrees with the names: {problem}")
        self.check_events(what, names_before, expected, focus_moved, pick_changed)

    def check_events(self, what, names_before, names_after, focus_moved, pick_changed):
        renamed = {place for type_, _, role, place in self.events
                   if type_ == "object:property-change:accessible-name" and role == "push button"}
        missing = [place for place in range(PLACES) if names_before[place] != names_after[place] and place not in renamed]
        if missing:
            self.fail(f"{what}: no name change event from the places whose names changed: {missing}")
        # Readers take the focus only from an object that reads as focused:
        # the places; the table («Стол») never does.
        focus_events = [(role, place) for type_, _, role, place in self.events
                        if type_ == "focus:" and role == "push button"]
        if focus_moved and ("push button", self.focus) not in focus_events:
            self.fail(f"{what}: expected a focus event from place {self.focus}; focus events: {focus_events}")
        if focus_events and focus_events[-1] != ("push button", self.focus) and not self.after_box:
            self.fail(f"{what}: expected the last focus event from place {self.focus}; it came from {focus_events[-1]}")
        if self.after_box:
            self.fault("focus-after-box", focus_events[-1:] != [("push button", self.focus)],
                       f"{what}: focus events {focus_events}")
        if pick_changed:
            selected = [(detail, place) for type_, detail, role, place in self.events
                        if type_ == "object:state-changed:selected" and role == "push button"]
            self.fault("no-selected-events", not selected, f"{what}: selected events {selected}")

    # ---- Orca ---------------------------------------------------------------------------------------

    def spoken(self, since=0):
        if not self.args.orca_log:
            return []
        with open(self.args.orca_log, encoding="utf-8", errors="replace") as log:
            log.seek(since)
            return [line.split("SPEECH OUTPUT: ", 1)[1] for line in log if "SPEECH OUTPUT: " in line]

    def orca_mark(self):
        self.orca_offset = os.path.getsize(self.args.orca_log) if self.args.orca_log else 0

    def orca_says(self, text, what):
        if not self.args.orca_log:
            return
        since = self.orca_offset
        try:
            self.wait(lambda: any(text in said for said in self.spoken(since)), f"Orca to say «{text}» ({what})",
                      ORCA_WAIT)
        except Timeout:
            return self.fail(f"{what}: expected Orca to say «{text}»; it said {self.spoken(since)}")

    def orca_in_place(self, told, what):
        since = self.orca_offset
        try:
            self.wait(lambda: any(told in said for said in self.spoken(since)), f"Orca to say «{told}» ({what})",
                      ORCA_WAIT)
        except Timeout:
            self.fault("orca-silent-in-place", True, f"{what}: Orca on «{told}»; it said {self.spoken(since)}")

    # ---- play ------------------------------------------------------------------------------------------

    def key(self, key, place=None, drop=False):
        """Presses key: on place (the game acts there), Escape (drop), or a
        key that only moves the focus to place. Returns the outcome."""
        before = self.expected_names()
        picked_before = self.game.picked
        moved = place is not None and place != self.focus
        acted = not drop and key not in ("Left", "Right", "Up", "Down", "Home", "End")
        outcome = None
        self.orca_mark()
        self.after_box = False
        self.press(key)
        if drop:
            told = self.game.drop_pick()
            if told:
                self.told = told
        elif not acted:
            self.focus, self.told = place, ("" if moved else self.told)
        else:
            if moved:
                self.told = ""
            self.focus = place
            told, outcome = self.game.act(place)
            if outcome:
                return outcome
            self.told = told
        what = f"key {key}" + (f" on place {place}" if place is not None else "") + (f": «{self.told}»" if self.told else "")
        self.settle(what, before, moved, self.game.picked != picked_before)
        if self.args.orca_log:
            # Orca reads a place when the focus comes to it. Waiting for
            # that keeps Orca in step with the keys: a name it says later
            # is the name at that later time.
            if moved:
                self.orca_says(self.expected_names()[self.focus], what)
            elif (acted or drop) and self.told:
                # Waited for here too: Orca lags behind the keys on a loaded
                # machine, and what it had not said when a box opened was
                # then taken for silence.
                self.orca_in_place(self.expected_names()[self.focus], what)
        return None

    def box(self, message, focus_place, next_deck, what):
        """A box with message over the table: an alert with the message as
        its label; Return closes it and a new deal lies on the table."""
        boxes = self.wait(lambda: self.boxes(), f"the {what} box as an AT-SPI alert or dialog")
        role, title, labels = boxes[0]
        if len(boxes) != 1 or message not in labels:
            self.fail(f"the {what} box: expected one alert whose label is «{message}»; found {boxes}")
        else:
            self.log(f"{what} box: {role} «{title}», label «{message}»")
        self.shot(f"{what}-box")
        self.orca_says(message, f"the {what} box")
        window = self.wait(lambda: self.box_window(), f"the {what} box's X window")
        before = self.expected_names()
        self.game = Game(next_deck)
        self.focus, self.told = focus_place, "Новая раскладка"
        self.orca_mark()
        self.press("Return", window)
        self.after_box = True
        self.settle(f"Return on the {what} box", before, True, False)
        self.after_box = False
        # Orca says the focused place of the new deal before the next key
        # moves the focus (a reader passes over a focus already gone).
        self.orca_says(self.expected_names()[self.focus], f"Return on the {what} box")
        self.shot(f"after-{what}")

    def box_window(self):
        out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.args.pid), "--name", "Залмер"],
                             capture_output=True, text=True).stdout.split()
        others = [w for w in out if w != str(self.args.window)]
        return others[0] if others else None

    def play(self, decks, plan, upper_ranks, target_rank):
        self.game = Game(decks[0])
        self.after_box = False
        # The window opens with the table focused on the first upper card.
        self.told = ""
        self.settle("the first deal", self.expected_names(), False, False)
        self.shot("deal")

        # The focus alone: along the rows, across them, to their ends.
        for key, place in (("Right", 1), ("Down", LEFT), ("End", RIGHT), ("Up", 3), ("Home", 0)):
            self.key(key, place)

        # A card of another rank than the target's stays; Escape drops a pick.
        other = next((i for i, rank in enumerate(upper_ranks) if rank != target_rank), None)
        if other is not None:
            self.key(str(other + 1), other)
            self.shot("picked")
            self.key("0", TARGET)
            self.key(str(other + 1), other)
            self.key("Escape", drop=True)

        # The winning plan, then the win box and the next deal.
        for step in plan:
            if step == "d":
                self.key("Tab", DECK)
                continue
            pile = int(step[1:])
            self.key(str(pile + 1), pile)
            if self.key("0", TARGET) == "win":
                break
        else:
            return self.fail("the plan ended without a win")
        self.box(WIN_MESSAGE, TARGET, decks[1], "win")

        # The next game to the loss: deal until the deck is used up, then once more.
        for deal in range(8):
            self.key("Tab", DECK)
        if self.game.name(DECK) != "Колода пуста":
            return self.fail("expected the deck used up after eight deals")
        if self.key("Tab", DECK) != "loss":
            return self.fail("expected the loss on the used-up deck")
        self.box(LOSS_MESSAGE, DECK, decks[2], "loss")
        self.key("Right", LEFT)

    def stop(self, text=None):
        if text:
            self.fail(text)
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--window", type=int, required=True, help="the main window's X id")
    parser.add_argument("--pid", type=int, required=True, help="the game's process id")
    parser.add_argument("--seed-info", required=True, help="x11_find_seed's answer")
    parser.add_argument("--ilist", required=True, help="the folder of the card pictures NN.png")
    parser.add_argument("--shots", required=True)
    parser.add_argument("--name", default="x11_a11y")
    parser.add_argument("--orca-log", help="Orca's debug file, when Orca runs")
    parser.add_argument("--started-ms", type=int, help="when the test started (ms since 1970), for the log's times")
    args = parser.parse_args()

    info = {}
    with open(args.seed_info) as answer:
        for line in answer:
            words = line.split()
            if words and words[0] == "deal":
                info.setdefault("deal", {})[int(words[1])] = [int(w) for w in words[2:]]
            elif words:
                info[words[0]] = words[1:]
    decks = [info["deal"][n] for n in range(3)]
    try:
        player = Player(args)
    except Timeout as timeout:
        print(f"[{args.name}] FAIL: {timeout}", file=sys.stderr)
        return 1
    try:
        player.play(decks, info["plan"], [int(r) for r in info["upper"]], int(info["target"][0]))
    except Timeout as timeout:
        player.fail(str(timeout))
    status = player.stop()
    player.log(f"{len(player.failures)} failure(s)" if status else "all checks passed")
    return status


if __name__ == "__main__":
    code = main()
    # libatspi takes seconds at exit to let go of the objects it has seen;
    # nothing is left to write.
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(code)
