#!/usr/bin/python3
"""End-to-end tests of Vantoro: the built program on its own display, used through the keyboard
and mouse and read through the accessibility bus, as a person with a screen reader meets it.

    vantoro_e2e.py PROGRAM CASE

Exits 0 when the case passes, 77 (skipped) naming the missing tool when one is missing. With
VANTORO_E2E_SHOTS set to a folder, screenshots are kept there."""

import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_session import SCREEN_HEIGHT, SCREEN_WIDTH, Missing, Session, run, wait_for  # noqa: E402

PICTURE_WIDTH, PICTURE_HEIGHT = 640, 480
REFUSAL = "Save better with different name (old file has better quality)."
BUTTONS = ["Open ...", "Shrink", "Save...", "Send by e-mail"]
HOME_PAGE = "https://quennick.example/vantoro/"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def equal(actual, expected, what):
    check(actual == expected, f"{what}: expected {expected!r}, got {actual!r}")


def size_report(width, height, byte_count):
    return f"Size: {width}x{height} , {byte_count >> 10}.{(byte_count % 1024) * 100 // 1024:02d} Kb"


def make_picture(path, colours=("red", "blue")):
    """A 640 x 480 JPEG: a vertical gradient between two colours with a yellow disc, so that a
    picture drawn in the wrong place, size or colour order shows."""
    subprocess.run(["convert", "-size", f"{PICTURE_WIDTH}x{PICTURE_HEIGHT}",
                    f"gradient:{colours[0]}-{colours[1]}", "-fill", "yellow", "-draw",
                    "circle 320,240 320,340", "-quality", "92", path], check=True)


def decoded(path, width=None, height=None, box_resize=False):
    """The pixels of a picture file as RGB bytes, optionally reduced with an area-average filter."""
    command = ["convert", path]
    if box_resize:
        command += ["-filter", "Box", "-resize", f"{width}x{height}!"]
    return subprocess.run(command + ["-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout


def mean_difference(a, b):
    check(len(a) == len(b), f"pictures of {len(a)} and {len(b)} bytes")
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def pane_matches(shot, pane, picture_path, picture_size):
    """The pane shows the picture fitted at its top-left corner (keeping its proportions) and
    only background beside or below it: compares the drawn area with the picture reduced by an
    independent area-average resize."""
    x, y, width, height = pane
    pw, ph = picture_size
    t = height * pw // ph
    dw, dh = (width, ph * width // pw) if t > width else (pw * height // ph, height)
    expected = decoded(picture_path, dw, dh, box_resize=True)
    drawn = bytearray()
    for row in range(y, y + dh):
        start = (row * shot.width + x) * 3
        drawn += shot.pixels[start:start + dw * 3]
    difference = mean_difference(bytes(drawn), expected)
    check(difference < 6, f"pane at {pane} differs from the picture by {difference:.1f} levels")
    if dh < height:
        below = shot.colours(x, y + dh + 1, width, height - dh - 1)
        equal(len(below), 1, "colours below the picture")


def pane_blank(shot, pane):
    x, y, width, height = pane
    colours = shot.colours(x, y, width, height)
    check(len(colours) == 1, f"pane at {pane} shows {len(colours)} colours, not only background")


def keep_shot(session, name):
    folder = os.environ.get("VANTORO_E2E_SHOTS")
    shot = session.screenshot()
    if folder:
        os.makedirs(folder, exist_ok=True)
        shot.save_png(os.path.join(folder, name + ".png"))
    return shot


class Vantoro:
    """The program's window as its user meets it, with the commands done through the dialogs."""

    def __init__(self, session):
        self.s = session
        self.folder = tempfile.mkdtemp(prefix="photos-", dir=session.home)

    def start(self, **kwargs):
        self.s.start_program(self.folder, **kwargs)
        self.button = {caption: self.s.control("push button", caption) for caption in BUTTONS}
        self.link = self.s.control("link", "Quennick Software")
        self.combo = self.s.find_in(self.s.window, "combo box")
        strip = self.s.find_in(self.s.window, "panel") or self.combo.parent
        labels = [child for child in strip if child.getRoleName() == "label"]
        self.source_label = next(l for l in labels if l.description == "Size of the opened picture")
        self.result_label = next(l for l in labels if l.description == "Size of the shrunk picture")
        self.source_pane = self.s.control("image", "Original picture")
        self.result_pane = self.s.control("image", "Shrunk picture")

    def path(self, name):
        return os.path.join(self.folder, name)

    def wait_caption(self, label, text, timeout=10):
        wait_for(f"the caption {text!r}", lambda: label.name == text, timeout)

    def dialog(self, title):
        return self.s.wait_window("dialog", title)

    def file_name_edit(self, dialog):
        return self.s.find_in(dialog, "text", "File name:")

    def choose(self, title, name):
        """Types name into the open dialog titled title and accepts it with Enter."""
        dialog = self.dialog(title)
        edit = self.file_name_edit(dialog)
        wait_for("the file name field to have the focus",
                 lambda: "focused" in self.s.states(edit))
        self.s.key("ctrl+a")
        self.s.type(name)
        self.s.key("Return")
        return dialog

    def open(self, name):
        self.s.click(self.button["Open ..."])
        dialog = self.choose("Open", name)
        self.s.wait_gone(dialog)

    def shrink(self):
        self.s.click(self.button["Shrink"])

    def alert(self, timeout=10):
        return self.s.wait_window("alert", timeout=timeout)

    def alert_text(self, alert):
        """What a screen reader reads of a message box: its labels' text."""
        return " ".join(label.name for label in self.s.find_all(alert, "label") if label.name)

    def close_window(self):
        self.s.key("alt+F4")
        equal(self.s.exit_code(), 0, "exit code after closing the window")


# ---- cases ----

def start_and_close(program):
    """At start: the window in the middle of the screen by its outer size, placed once; the
    captions, "30%" selected, both size labels empty, both panes blank; every control has a role
    and a name; closing the window ends the program with exit code 0."""
    with Session(program) as s:
        v = Vantoro(s)
        v.start()
        window = s.window
        equal(window.name, "Vantoro", "window title")
        x, y, width, height = s.extents(window)
        equal((width, height), (775, 513), "client size")

        # The frame the window manager drew, and where the window was first mapped.
        extents = s._run_text("xprop", "-id", s.window_id, "_NET_FRAME_EXTENTS")
        left, right, top, bottom = [int(n) for n in extents.split("=")[1].split(",")]
        check(top > 0, f"the window manager drew a title bar ({extents.strip()})")
        outer_width, outer_height = width + left + right, height + top + bottom
        equal((x - left, y - top), ((SCREEN_WIDTH - outer_width) // 2,
                                    (SCREEN_HEIGHT - outer_height) // 2),
              "frame's top-left corner")
        equal(s.first_position, (x, y), "position when first mapped (no jump)")

        for caption in BUTTONS:
            check("Press" in actions(v.button[caption]), f"{caption} can be pressed")
        equal(s.text_of(s.find_in(v.combo, "text")), "30%", "percentage shown")
        # Qt names a combo box after its chosen entry.
        equal(v.combo.name, "30%", "chosen percentage")
        labelled_by = [relation.getTarget(i).name for relation in v.combo.getRelationSet()
                       if relation.getRelationType() == s.pyatspi.RELATION_LABELLED_BY
                       for i in range(relation.getNTargets())]
        equal(labelled_by, ["Shrink percent"], "the percentage's label for a screen reader")
        check("Press" in actions(v.link), "the home link can be activated by a screen reader")
        equal(v.source_label.name, "", "source size label")
        equal(v.result_label.name, "", "result size label")
        equal(v.source_pane.description, "No picture opened", "source pane's description")
        equal(v.result_pane.description, "No shrunk picture", "result pane's description")
        nameless = [f"{n.getRoleName()} at {s.extents(n)}" for n in focusable_controls(s)
                    if not n.name]
        equal(nameless, [], "focusable controls without a name")

        # The percentage box sits in the row of 22-pixel buttons.
        _, combo_y, _, combo_height = s.extents(v.combo)
        _, open_y, _, open_height = s.extents(v.button["Open ..."])
        equal(open_height, 22, "button height")
        check(abs(combo_y - open_y) <= 1 and abs(combo_height - open_height) <= 2,
              f"combo box at y {combo_y}, {combo_height} high, beside buttons at y {open_y}")

        shot = keep_shot(s, "start")
        pane_blank(shot, s.extents(v.source_pane))
        pane_blank(shot, s.extents(v.result_pane))
        v.close_window()


def actions(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def focusable_controls(s):
    return [node for role in ["push button", "combo box", "link", "image"]
            for node in s.find_all(s.window, role)]


def open_dialog(program):
    """Open goes through the real file dialog: it lists only JPEG files, a cancel changes
    nothing, the next dialog opens on the held name, and the opened picture fills its pane."""
    with Session(program) as s:
        v = Vantoro(s)
        make_picture(v.path("beach.jpg"))
        make_picture(v.path("dunes.jpeg"), ("green", "white"))
        for name in ["notes.txt", "scan.png", "photo.JPG.txt"]:
            with open(v.path(name), "w") as f:
                f.write("not a picture")
        v.start()

        s.click(v.button["Open ..."])
        dialog = v.dialog("Open")
        kinds = s.find_in(dialog, "combo box", "Image Files (*.jpg *.jpeg)")
        check(kinds is not None, "the dialog's file type is Image Files (*.jpg *.jpeg)")
        files = s.find_in(dialog, "tree", "Files", showing=True)
        listed = wait_for("the folder's files", lambda: {
            cell.name for cell in files if cell.getRoleName() == "table cell"
            and "." in cell.name and not cell.name[0].isdigit()})
        equal(listed, {"beach.jpg", "dunes.jpeg"}, "files the open dialog lists")
        s.key("Escape")
        s.wait_gone(dialog)
        equal(v.source_label.name, "", "source size label after a cancelled Open")
        equal(v.source_pane.description, "No picture opened", "source pane after a cancel")

        v.open("beach.jpg")
        report = size_report(PICTURE_WIDTH, PICTURE_HEIGHT, os.path.getsize(v.path("beach.jpg")))
        v.wait_caption(v.source_label, report)
        equal(v.source_pane.description, "beach.jpg, 640 x 480 pixels", "source pane")
        shot = keep_shot(s, "opened")
        pane_matches(shot, s.extents(v.source_pane), v.path("beach.jpg"),
                     (PICTURE_WIDTH, PICTURE_HEIGHT))
        pane_blank(shot, s.extents(v.result_pane))

        # The next dialog opens on the held name; cancelling it keeps the picture.
        s.click(v.button["Open ..."])
        dialog = v.dialog("Open")
        edit = v.file_name_edit(dialog)
        wait_for("the held name", lambda: s.text_of(edit) == "beach.jpg")
        check(s.find_in(dialog, "combo box", v.folder) is not None,
              "the dialog shows the opened file's folder")
        s.key("Escape")
        s.wait_gone(dialog)
        equal(v.source_label.name, report, "source size label after a cancelled Open")
        pane_matches(s.screenshot(), s.extents(v.source_pane), v.path("beach.jpg"),
                     (PICTURE_WIDTH, PICTURE_HEIGHT))
        v.close_window()


def shrink_and_reopen(program):
    """Shrink reports the result's size and shows it; a second Open blanks the result pane at
    its next repaint and leaves the old report; closing with an unsaved result asks nothing."""
    with Session(program) as s:
        v = Vantoro(s)
        make_picture(v.path("beach.jpg"))
        make_picture(v.path("dunes.jpeg"), ("green", "white"))
        v.start()
        v.shrink()  # nothing opened: nothing happens
        v.open("beach.jpg")
        v.shrink()
        wait_for("the result's report", lambda: v.result_label.name.startswith("Size: 192x144 , "))
        report = v.result_label.name
        equal(v.result_pane.description, "192 x 144 pixels, shrunk from beach.jpg",
              "result pane")
        shot = keep_shot(s, "shrunk")
        pane_matches(shot, s.extents(v.result_pane), v.path("beach.jpg"), (192, 144))

        v.open("dunes.jpeg")
        v.wait_caption(v.source_label, size_report(PICTURE_WIDTH, PICTURE_HEIGHT,
                                                   os.path.getsize(v.path("dunes.jpeg"))))
        equal(v.result_label.name, report, "result size label after a second Open")
        equal(v.result_pane.description, "No shrunk picture", "result pane after a second Open")
        # Open asks no repaint of the result pane; the user making the window larger does.
        before = s.extents(v.result_pane)
        s.xdotool("windowsize", s.window_id, "820", "540")
        wait_for("the panes to follow the window", lambda: s.extents(v.result_pane) != before)
        wait_for("the result pane to be blank",
                 lambda: len(s.screenshot().colours(*s.extents(v.result_pane))) == 1)
        pane_matches(s.screenshot(), s.extents(v.source_pane), v.path("dunes.jpeg"),
                     (PICTURE_WIDTH, PICTURE_HEIGHT))
        v.close_window()


CASES = {
    "start": start_and_close,
    "open": open_dialog,
    "shrink": shrink_and_reopen,
}

if __name__ == "__main__":
    sys.exit(run(CASES))
