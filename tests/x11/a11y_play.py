#!/usr/bin/python3
"""Plays two games by keys alone and reads the table as a screen reader does.

Run by tests/x11/a11y.sh inside its X session, with the AT-SPI bus up and the
game started at a known second (see that script). It presses keys with
xdotool and, after every key, checks through AT-SPI that

  - the thirteen places of the table («Стол») are named after the cards the
    deal puts there (the decks come from x11_find_seed), a picked card with
    «выбран» or «выбрана»;
  - exactly the focused place is focused and only the picked card selected;
  - each place's screen rectangle shows the picture of the card it is named
    after (the picked card under its blue veil);
  - a focus event came for a place the focus moved to, and a name change
    for the focused place when its name changed, none for the others;

then that the win and the loss boxes come as alerts whose label is the
message, and, when Orca runs (--orca-log), that it spoke every result, in
order, also of keys typed 150 ms apart, the readings of R, H, C and L, the
end of the game before each box and the new deal after it, the end of a
row, and the place the focus comes to. One game is
played on through the AT-SPI press action, as switch access does.

While each box is open (the win and the loss box, the settings dialog and
the About box), a storm of press actions on the places and on the menu's
commands reaches nothing: one box stays, the places read as not sensitive,
the game's memory stays flat, and the box closed, one new deal is told.
Orca says the first deal with the hint of H as the game starts, the
settings dialog's group names once each, what OK put in force and that
Escape changed nothing, and the About box's title, picture and credit, the
credit once. The menu's commands pressed through AT-SPI answer at once; the
About box closes by its picture's first action. D held for 1.5 s, which the X server repeats,
deals once.

Some checks guard against faults a screen reader's user meets at once
(FAULTS): the focus left on the table after a box, no selection events.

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
from gi.repository import Atspi, GLib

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
MOVES = ("Left", "Right", "Up", "Down", "Home", "End", "Tab", "shift+Tab")
LOSS_MESSAGE = "Увы, пасьянс не сошелся. Колода закончилась."
WIN_MESSAGE = "ИГРА ОКОНЧЕНА, ПАСЬЯНС СОШЕЛСЯ !"
PICK_VEIL = (0, 70, 255, 110)   # the picked card's veil, RGBA
WAIT = 5.0                      # seconds for the game to answer a key
ORCA_WAIT = 20.0                # seconds for Orca, which lags on a loaded machine

STORM_ROUNDS = 150              # press actions on each of four places, and the menu's commands
STORM_GROWTH_KB = 4096          # what a storm may add to the game's resident memory
SETTINGS_TITLE = "Настройки пасьянса"
ABOUT_TITLE = "О пасьянсе"
ABOUT_CREDIT = "Разложено нашей маленькой мастерской"
PRESS_ANSWER_MS = 2000          # an assistive tool's press is answered at once, also on a loaded machine

FAULTS = {
    "focus-after-box":
        "after a message box closes, the last focus event is the table's own («Стол»), "
        "not its focused place's: Orca then says nothing of the new deal",
    "no-selected-events":
        "picking the focused card or dropping its pick sends no object:state-changed:selected",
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


def lower_first(text):
    return text[:1].lower() + text[1:]


def feminine(image):
    return image % 9 not in (0, 1, 3)   # aces, kings and jacks are masculine


def cards_left(n):
    one = n % 10 == 1 and n % 100 != 11
    return ("осталась " if one else "осталось ") + count_of_cards(n)


class Game:
    """The deal as the rules play it: what each place shows and is called,
    and what the game says when a place is played."""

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
            return f"Колода: {count_of_cards(left)}" if left else "Колода пуста: нажатие на неё закончит игру"
        image = self.image(place)
        if image >= 36:
            return f"Место {place + 1} пусто" if place < 9 else ("Левая", "Средняя", "Правая")[place - LEFT] + " стопка пуста"
        if place == self.picked:
            return card_name(image) + (", выбрана" if feminine(image) else ", выбран")
        return card_name(image)

    def matches(self):
        """The upper places whose card has the middle pile's rank, as said."""
        rank = self.lower[1][-1] % 9
        places = [str(i + 1) for i, pile in enumerate(self.upper) if pile and pile[-1] % 9 == rank]
        if not places:
            return "Ничего не подходит"
        if len(places) == 1:
            return f"Подходит место {places[0]}"
        return f"Подходят места {', '.join(places[:-1])} и {places[-1]}"

    def upper_left(self):
        left = sum(1 for pile in self.upper if pile)
        return f"в верхнем ряду {cards_left(left)}" if left else "верхний ряд пуст"

    def new_deal(self):
        row = ", ".join(f"{i + 1} {lower_first(card_name(pile[-1]))}" for i, pile in enumerate(self.upper))
        return (f"Новая раскладка. Верхний ряд: {row}. Средняя стопка: {lower_first(card_name(self.lower[1][-1]))}. "
                + self.matches())

    def act(self, place):
        """Plays place: (what the game says, "win"/"loss"/None); the win and
        the loss say it before their box."""
        if place == DECK:
            if self.drawn == 36:
                return "Сдавать нечего; " + self.upper_left(), "loss"
            for pile in self.lower:
                pile.append(self.deck[self.drawn])
                self.drawn += 1
            left = 36 - self.drawn
            middle = lower_first(card_name(self.lower[1][-1]))
            return (f"Сдано: на средней {middle}. {self.matches()}. "
                    + (f"В колоде {cards_left(left)}" if left else "Колода пуста")), None
        if place < 9:
            had = self.picked
            self.picked = place if self.upper[place] else None
            if self.picked is not None:
                image = self.upper[place][-1]
                return ("Выбрана " if feminine(image) else "Выбран ") + lower_first(card_name(image)), None
            told = f"Место {place + 1} пусто"
            if had is not None:
                told += ". Выбор снят: " + lower_first(card_name(self.upper[had][-1]))
            return told, None
        if place != TARGET:
            return "Здесь хода нет", None
        if self.picked is None:
            return "Сначала выберите карту верхнего ряда", None
        source, self.picked = self.picked, None
        card = self.upper[source][-1]
        picked, target = card % 9, self.lower[1][-1] % 9
        if picked != target:
            return f"Не совпадает: {RANKS[picked].lower()} и {RANKS[target].lower()}. Выбор снят", None
        self.lower[1].append(self.upper[source].pop())
        moved = "переложена" if feminine(card) else "переложен"
        return f"{card_name(card)} {moved}; {self.upper_left()}", (None if any(self.upper) else "win")

    def drop_pick(self):
        had, self.picked = self.picked, None
        return "Выбор снят: " + lower_first(card_name(self.upper[had][-1])) if had is not None else "Ничего не выбрано"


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
        self.table = self.wait(lambda: self.find_table(), "the table («Стол», a filler of 13 places)")
        self.focus = 0
        self.game = None
        self.picked_before = None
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
                if child.getRoleName() == "filler" and child.name == "Стол" and child.childCount == PLACES:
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
            if window is None:   # a box letting go of its objects as it closes
                continue
            if window.getRoleName() in ("alert", "dialog") and window.getState().contains(pyatspi.STATE_SHOWING):
                labels = [c.name for c in window if c is not None and c.getRoleName() == "label" and c.name]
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
        return [self.game.name(place) for place in range(PLACES)]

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
        # Name and selection changes come from the focused place alone:
        # readers take them only from there and read the others afresh, and
        # every event more makes a reader that falls behind drop messages.
        renamed = {place for type_, _, role, place in self.events
                   if type_ == "object:property-change:accessible-name" and role == "push button"}
        if renamed - {self.focus}:
            self.fail(f"{what}: name change events from places other than the focused {self.focus}: {sorted(renamed)}")
        if names_before[self.focus] != names_after[self.focus] and self.focus not in renamed and not self.after_box:
            self.fail(f"{what}: no name change event from the focused place {self.focus}, whose name changed")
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
        selected = [(detail, place) for type_, detail, role, place in self.events
                    if type_ == "object:state-changed:selected" and role == "push button"]
        if any(place != self.focus for _, place in selected):
            self.fail(f"{what}: selected events from places other than the focused {self.focus}: {selected}")
        if pick_changed and self.focus in (self.picked_before, self.game.picked):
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

    def orca_says(self, texts, what):
        """Orca says each of texts, in this order, after the mark."""
        if not self.args.orca_log:
            return
        since = self.orca_offset
        texts = [texts] if isinstance(texts, str) else texts

        def in_order():
            said, at = self.spoken(since), 0
            for text in texts:
                at = next((i for i in range(at, len(said)) if text in said[i]), None)
                if at is None:
                    return False
                at += 1
            return True
        try:
            self.wait(in_order, f"Orca to say {texts} ({what})", ORCA_WAIT)
        except Timeout:
            self.fail(f"{what}: expected Orca to say {texts} in this order; it said {self.spoken(since)}")

    # ---- play ------------------------------------------------------------------------------------------

    def key(self, key, place=None, drop=False):
        """Presses key: a key that moves the focus to place, one that plays
        place (the focus stays), or Escape (drop). Returns the outcome."""
        before = self.expected_names()
        picked_before = self.picked_before = self.game.picked
        moving = key in MOVES
        moved = moving and place != self.focus
        outcome = None
        self.orca_mark()
        self.after_box = False
        self.press(key)
        if drop:
            told = self.game.drop_pick()
        elif moving:
            self.focus, told = place, None
        else:
            told, outcome = self.game.act(place)
            if outcome:
                self.end_told = told   # said before the box, which box() checks
                return outcome
        what = f"key {key}" + (f" on place {place}" if place is not None else "") + (f": «{told}»" if told else "")
        self.settle(what, before, moved, self.game.picked != picked_before)
        if moved:
            self.orca_says(self.expected_names()[self.focus], what)
        if told:
            self.orca_says(told, what)
        return None

    def quick(self, plays):
        """Plays places with keys typed 150 ms apart, faster than a reader
        reads: every result is spoken, in order, and nothing else of the
        places (the focus stays)."""
        keys = [key for key, _ in plays]
        before = self.expected_names()
        self.orca_mark()
        self.after_box = False
        self.press(keys[0])
        subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "150"] + keys[1:], check=True)
        told = [self.game.act(place)[0] for _, place in plays]
        what = "keys " + " ".join(keys) + " 150 ms apart"
        self.settle(what, before, False, False)
        self.orca_says(told, what)
        if self.args.orca_log:
            # Nothing read from a place on the way: the keys left the focus.
            stray = [said for said in self.spoken(self.orca_offset) if "кнопка" in said or " пусто'" in said]
            if stray:
                self.fail(f"{what}: Orca read places while the keys played: {stray}")

    def read_aloud(self):
        """R, H, C and L: the table, the keys, the clock and the last message."""
        first = lower_first(card_name(self.game.upper[0][-1])) if self.game.upper[0] else "пусто"
        for key, text in (("r", f"Верхний ряд: 1 {first}"), ("h", "Цель — убрать весь верхний ряд"),
                          ("c", "Часы выключены")):
            self.orca_mark()
            self.press(key)
            self.orca_says(text, f"key {key}")
        self.orca_mark()
        self.press("l")
        self.orca_says("Часы выключены", "key l")
        # A burst of thirty: every message is still there when Orca comes to it.
        self.press("c")
        subprocess.run(["xdotool", "key", "--delay", "30"] + ["c"] * 29, check=True)
        self.orca_says("Часы выключены", "thirty quick keys c")
        time.sleep(1.0)
        if self.args.orca_log:
            with open(self.args.orca_log, encoding="utf-8", errors="replace") as log:
                defunct = [line.strip() for line in log if "potentially-defunct" in line]
            if defunct:
                self.fail(f"thirty quick keys c: Orca met messages already gone: {defunct[:3]}")

    def press_action(self, place):
        """Plays place through the AT-SPI press action, as switch access and
        voice control do."""
        before = self.expected_names()
        picked_before = self.picked_before = self.game.picked
        self.orca_mark()
        self.events.clear()
        child = self.table.getChildAtIndex(place)
        try:
            action = child.queryAction()
        except NotImplementedError:
            return self.fail(f"place {place} offers no action")
        names = [action.getName(i) for i in range(action.nActions)]
        if not names or names[0].lower() != "press":
            return self.fail(f"place {place}: expected the press action first; actions {names}")
        action.doAction(0)
        told, _ = self.game.act(place)
        what = f"the press action on place {place}: «{told}»"
        self.settle(what, before, False, self.game.picked != picked_before)
        self.orca_says(told, what)

    def box(self, message, next_deck, what):
        """A box with message over the table: an alert with the message as
        its label; Return closes it and a new deal lies on the table."""
        boxes = self.wait(lambda: self.boxes(), f"the {what} box as an AT-SPI alert or dialog")
        role, title, labels = boxes[0]
        if len(boxes) != 1 or message not in labels:
            self.fail(f"the {what} box: expected one alert whose label is «{message}»; found {boxes}")
        else:
            self.log(f"{what} box: {role} «{title}», label «{message}»")
        self.shot(f"{what}-box")
        # The end of the game first, then the box.
        self.orca_says([self.end_told, message], f"the {what} box")
        window = self.wait(lambda: self.box_window(), f"the {what} box's X window")
        self.storm(f"the {what} box")
        before = self.expected_names()
        self.game = Game(next_deck)
        self.orca_mark()
        self.press("Return", window)
        self.after_box = True
        self.settle(f"Return on the {what} box", before, True, False)
        self.after_box = False
        # The new deal is read, once, and the focused place when the focus is back.
        self.orca_says(self.game.new_deal(), f"Return on the {what} box")
        self.orca_says(self.expected_names()[self.focus], f"the focus back after the {what} box")
        if self.args.orca_log:
            time.sleep(1.0)
            deals = [said for said in self.spoken(self.orca_offset) if "Новая раскладка" in said]
            if len(deals) != 1:
                self.fail(f"Return on the {what} box: expected Orca to tell one new deal; it told {deals}")
        self.shot(f"after-{what}")

    # ---- a box over the table --------------------------------------------------------------------

    def rss_kb(self):
        with open(f"/proc/{self.args.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))

    def menu_item(self, name):
        """The menu's command of that name, found through AT-SPI."""
        def find(node, depth=0):
            if depth > 5:
                return None
            for child in node:
                if child is None or child.getRoleName() in ("filler", "status bar", "alert", "dialog"):
                    continue
                if child.getRoleName() in ("menu item", "menu") and child.name == name:
                    return child
                found = find(child, depth + 1)
                if found:
                    return found
            return None
        item = find(self.app)
        if item is None:
            self.log(f"no menu item «{name}»; the menu bar holds "
                     f"{[(c.getRoleName(), c.name) for f in self.app for m in f if m.getRoleName() == 'menu bar' for c in m]}")
        return item

    def storm(self, what):
        """Presses the places and the menu's commands through AT-SPI while a
        box is open: nothing may happen, and the places say they cannot act."""
        insensitive = [place for place in range(PLACES)
                       if not self.table.getChildAtIndex(place).getState().contains(pyatspi.STATE_SENSITIVE)]
        if insensitive != list(range(PLACES)):
            self.fail(f"{what}: expected every place to read as not sensitive while the box is open; "
                      f"not sensitive: {insensitive}")
        names = [p["name"] for p in self.read_places()]
        presses = [self.table.getChildAtIndex(place).queryAction() for place in (DECK, 0, 4, TARGET)]
        commands = [item.queryAction() for item in
                    (self.menu_item(name) for name in ("Новая Игра", "Настройки", "О пасьянсе")) if item]
        if len(commands) != 3:
            self.fail(f"{what}: expected the menu's commands Новая Игра, Настройки and О пасьянсе through AT-SPI")
        rss_before = self.rss_kb()
        for _ in range(STORM_ROUNDS):
            for action in presses + commands:
                action.doAction(0)
        # The game has served every press once it answers a read.
        self.table.name
        time.sleep(0.5)
        self.pump()
        rss_after = self.rss_kb()
        boxes = self.boxes()
        if len(boxes) != 1:
            self.fail(f"{what}: after {STORM_ROUNDS * (len(presses) + len(commands))} presses through AT-SPI, "
                      f"expected one box; found {boxes}")
        if [p["name"] for p in self.read_places()] != names:
            self.fail(f"{what}: the presses changed the table under the box")
        if rss_after - rss_before > STORM_GROWTH_KB:
            self.fail(f"{what}: the storm of presses grew the game by {rss_after - rss_before} kB")
        self.log(f"{what}: {STORM_ROUNDS * (len(presses) + len(commands))} presses through AT-SPI reached nothing; "
                 f"resident memory {rss_before} -> {rss_after} kB")

    def held_key(self, key, place, seconds=1.5):
        """Holds a key that plays: the X server repeats it, and the game
        acts on the first press only."""
        before = self.expected_names()
        self.press("shift")   # the window takes the keyboard; shift alone plays nothing
        self.orca_mark()
        subprocess.run(["xdotool", "keydown", key], check=True)
        time.sleep(seconds)
        subprocess.run(["xdotool", "keyup", key], check=True)
        told, _ = self.game.act(place)
        what = f"{key} held for {seconds} s: «{told}»"
        self.settle(what, before, False, False)
        self.orca_says(told, what)
        if self.args.orca_log:
            time.sleep(1.0)
            results = [said for said in self.spoken(self.orca_offset) if "Сдано" in said or "пасьянс" in said]
            if len(results) != 1:
                self.fail(f"{what}: expected one result; Orca said {results}")

    def open_by_menu(self, name, title):
        """Opens a dialog with the menu's command pressed through AT-SPI, as
        switch access does: the press is answered before the dialog shows,
        so the tool's call returns at once."""
        item = self.menu_item(name)
        if item is None:
            raise Timeout(f"expected the menu's command «{name}» through AT-SPI")
        Atspi.set_timeout(PRESS_ANSWER_MS, -1)
        started = time.monotonic()
        try:
            item.queryAction().doAction(0)
        except GLib.Error as error:
            self.fail(f"the press on «{name}» through AT-SPI: expected an answer within {PRESS_ANSWER_MS} ms; got {error}")
        finally:
            Atspi.set_timeout(-1, -1)
        self.log(f"the press on «{name}» answered after {1000 * (time.monotonic() - started):.0f} ms")
        return self.wait(lambda: [b for b in self.boxes() if b[1] == title], f"«{title}»")

    def press_first_action(self, obj, what):
        """The object's first AT-SPI action, as a switch presses it."""
        action = obj.queryAction()
        Atspi.set_timeout(PRESS_ANSWER_MS, -1)
        try:
            action.doAction(0)
        except GLib.Error as error:
            self.fail(f"{what}: expected an answer within {PRESS_ANSWER_MS} ms; got {error}")
        finally:
            Atspi.set_timeout(-1, -1)

    def dialogs(self):
        """The settings dialog and the About box by ear, each under a storm."""
        self.orca_mark()
        found = self.open_by_menu("Настройки", SETTINGS_TITLE)
        self.orca_says("Интерфейс", "the settings dialog opens")
        self.storm("the settings dialog")
        if self.args.orca_log:
            said = " ".join(self.spoken(self.orca_offset))
            if said.count("Интерфейс") != 1:
                self.fail(f"the settings dialog: expected Orca to say the group «Интерфейс» once; it said {said}")
        window = self.wait(lambda: self.box_window(SETTINGS_TITLE), "the settings dialog's X window")
        # Tab: OK, then the clock's group, its name said once.
        self.orca_mark()
        self.press("Tab", window)
        self.orca_says("OK", "Tab in the settings dialog")
        self.press("Tab", window)
        self.orca_says(["Часы", "Выключить"], "Tab to the clock's group")
        if self.args.orca_log:
            said = " ".join(self.spoken(self.orca_offset))
            if said.count("Часы") != 1:
                self.fail(f"the settings dialog: expected Orca to say the group «Часы» once; it said {said}")
        self.orca_mark()
        self.press("Return", window)
        self.orca_says("Настройки приняты: вид классический, часы выключены", "OK in the settings dialog")
        self.log(f"settings dialog: {found[0][:2]}; OK told what is in force")
        # Escape: the player hears that nothing changed.
        self.wait(lambda: not self.boxes(), "the settings dialog closed")
        self.orca_mark()
        self.open_by_menu("Настройки", SETTINGS_TITLE)
        window = self.wait(lambda: self.box_window(SETTINGS_TITLE), "the settings dialog's X window")
        self.press("Escape", window)
        self.orca_says("Настройки не изменены", "Escape in the settings dialog")
        self.wait(lambda: not self.boxes(), "the settings dialog closed")

        # The About box: its words said once, closed by its picture's first
        # action, as a switch closes it.
        self.orca_mark()
        self.open_by_menu("О пасьянсе", ABOUT_TITLE)
        self.orca_says([ABOUT_TITLE, "Крепость на скалистом острове"], "the About box opens")
        self.storm("the About box")
        if self.args.orca_log:
            time.sleep(1.0)
            said = " ".join(self.spoken(self.orca_offset))
            if said.count(ABOUT_CREDIT) != 1:
                self.fail(f"the About box: expected Orca to say «{ABOUT_CREDIT}» once; it said {said}")
        pictures = [child for box in self.app if box is not None and box.name == ABOUT_TITLE
                    for child in box if child is not None and child.getRoleName() == "image"]
        if len(pictures) != 1:
            return self.fail(f"the About box: expected one picture; found {len(pictures)}")
        self.press_first_action(pictures[0], "the About picture's first action")
        self.wait(lambda: not self.boxes(), "the About box closed by its picture's first action")

    def box_window(self, title="Залмер"):
        out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.args.pid), "--name", title],
                             capture_output=True, text=True).stdout.split()
        others = [w for w in out if w != str(self.args.window)]
        return others[0] if others else None

    def play(self, decks, plan, upper_ranks, target_rank):
        self.game = Game(decks[0])
        self.after_box = False
        # The window opens with the table focused on the first upper card,
        # and the reader tells the deal with the hint of H.
        self.settle("the first deal", self.expected_names(), False, False)
        self.orca_says(self.game.new_deal() + ". H — клавиши", "the first focus")
        self.shot("deal")
        self.read_aloud()

        # The focus alone: along the rows, across them (Tab too), to their ends.
        for key, place in (("Right", 1), ("Down", LEFT), ("End", RIGHT), ("Up", 3), ("Tab", RIGHT),
                           ("shift+Tab", 3), ("Home", 0)):
            self.key(key, place)
        # At the end of the row the focus stays, and the player hears so.
        self.orca_mark()
        self.press("Left")
        self.orca_says("Край", "Left on the first place")

        # A card of another rank than the target's stays; Escape drops a pick.
        other = next((i for i, rank in enumerate(upper_ranks) if rank != target_rank), None)
        if other is not None:
            self.key(str(other + 1), other)
            self.shot("picked")
            self.key("0", TARGET)
            self.key(str(other + 1), other)
            self.key("Right", 1 if other != 1 else 2)
            self.key("Escape", drop=True)

        # The winning plan, then the win box and the next deal; the first
        # move of the plan typed quickly.
        # The moves of the plan before its first deal, and that deal, typed quickly.
        steps = list(plan)
        first_deal = steps.index("d")
        quick = []
        for step in steps[:first_deal]:
            pile = int(step[1:])
            quick += [(str(pile + 1), pile), ("0", TARGET)]
        self.quick(quick + [("d", DECK)])
        steps = steps[first_deal + 1:]
        for step in steps:
            if step == "d":
                self.key("d", DECK)
                continue
            pile = int(step[1:])
            self.key(str(pile + 1), pile)
            if self.key("0", TARGET) == "win":
                break
        else:
            return self.fail("the plan ended without a win")
        self.box(WIN_MESSAGE, decks[1], "win")

        # The next game: the press action of AT-SPI on an upper card, the
        # middle pile and the deck; then deal until the deck is used up,
        # and once more: the loss.
        self.press_action(0)
        self.press_action(TARGET)
        self.press_action(DECK)
        while self.game.drawn < 36:
            self.key("d", DECK)
        if self.key("d", DECK) != "loss":
            return self.fail("expected the loss on the used-up deck")
        self.box(LOSS_MESSAGE, decks[2], "loss")
        self.key("Right", self.focus + 1 if self.focus < 8 else self.focus - 1)
        self.dialogs()
        self.held_key("d", DECK)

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
