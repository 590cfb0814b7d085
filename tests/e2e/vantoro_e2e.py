#!/usr/bin/python3
"""End-to-end tests of Vantoro: the built program on its own display, used through the keyboard
and mouse and read through the accessibility bus, as a person with a screen reader meets it.

    vantoro_e2e.py PROGRAM CASE

Exits 0 when the case passes, 77 (skipped) naming the missing tool when one is missing. With
VANTORO_E2E_SHOTS set to a folder, screenshots are kept there."""

import functools
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_session import (LAUNCH_VARIABLES, SCREEN_HEIGHT, SCREEN_WIDTH, Missing,  # noqa: E402
                         Session, WaylandSession, find_tool, pyatspi, run, wait_for)
from stand_in import (add_stand_in, recorded_launch_variables,  # noqa: E402  (tests/support)
                      recorded_runs)
import pictures  # noqa: E402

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


class Scene:
    """The screen a case runs on and the photos it opens. Without a scale: a 1280 x 800 screen
    and 640 x 480 gradients. At a scale (Qt's QT_SCALE_FACTOR) a larger screen, and photos with
    fine detail large enough that both panes shrink them even at 2 device pixels per pixel, so
    that a preview made at logical size and enlarged by Qt after differs plainly."""

    def __init__(self, scale=None):
        self.scale = scale
        self.ratio = scale or 1
        if scale:
            self.screen, self.photo = (1800, 1200), (2560, 1920)
        else:
            self.screen, self.photo = (SCREEN_WIDTH, SCREEN_HEIGHT), (PICTURE_WIDTH, PICTURE_HEIGHT)

    @property
    def shrunk(self):
        """The photo's size at the starting 30%."""
        return tuple(side * 30 // 100 for side in self.photo)

    @property
    def tag(self):
        return f"-scale{self.scale}" if self.scale else ""

    def session(self, program):
        return Session(program, screen=self.screen, scale=self.scale)

    def make_photo(self, path, variant=0):
        if self.scale:
            pictures.make_detailed(path, *self.photo, variant)
        else:
            pictures.make_gradient(path, *self.photo,
                                   [("red", "blue"), ("green", "white")][variant])


def in_window(s, node):
    """Where node lies in the main window, in logical pixels: the accessibility bus tells."""
    window_x, window_y, _, _ = s.extents(s.window)
    x, y, width, height = s.extents(node)
    return x - window_x, y - window_y, width, height


def on_screen(s, x, y, width, height):
    """The screen's device pixels that a rectangle of the window's logical pixels covers: each
    edge mapped on its own, halves rounded up, as the program and Qt map them."""
    client_x, client_y = s.client_origin()
    edges = [pictures.device_edge(v, s.scale or 1) for v in (x, y, x + width, y + height)]
    return (client_x + edges[0], client_y + edges[1], edges[2] - edges[0], edges[3] - edges[1])


def pane_shows(s, shot, pane, picture):
    """The pane shows picture (an array of its pixels), fitted at its top-left corner keeping
    its proportions and stretched straight to the device pixels of that rectangle, with only
    background beside or below it. A display shows a repaint some time after the captions
    change: while the pane differs, new screenshots are taken for a few seconds."""
    x, y, width, height = in_window(s, pane)
    fitted = pictures.fit_inside(width, height, picture.shape[1], picture.shape[0])
    drawn = on_screen(s, x, y, *fitted)
    expected = pictures.resized(picture, drawn[2], drawn[3])
    deadline = time.monotonic() + 3
    while True:
        difference = abs(pictures.shot_area(shot, *drawn) - expected).mean()
        if difference < 2 or time.monotonic() > deadline:
            break
        time.sleep(0.1)
        shot = s.screenshot()
    print(f"pane at {drawn} (device pixels): {difference:.2f} levels off the picture "
          f"resized to {drawn[2]} x {drawn[3]}")
    check(difference < 2, f"pane at {drawn} (device pixels) differs by {difference:.1f} levels "
          f"from the picture resized to its device size")
    whole = on_screen(s, x, y, width, height)
    right, bottom = drawn[0] + drawn[2], drawn[1] + drawn[3]
    beside = [(right, whole[1], whole[0] + whole[2] - right, whole[3]),
              (whole[0], bottom, whole[2], whole[1] + whole[3] - bottom)]
    for area in beside:
        if area[2] > 0 and area[3] > 0:
            equal(len(shot.colours(*area)), 1, f"colours beside the picture at {area}")


def pane_blank(s, shot, pane):
    area = on_screen(s, *in_window(s, pane))
    colours = shot.colours(*area)
    check(len(colours) == 1, f"pane at {area} shows {len(colours)} colours, not only background")


def source_picture(path):
    return pictures.decoded(path)


def result_picture(path, size):
    """What the result pane holds after Shrink: the photo reduced to size, in whole levels."""
    return pictures.as_stored(pictures.resized(pictures.decoded(path), *size))


def written_shows_shrunk(path, original, size):
    """The JPEG file at path holds original reduced to size: its pixels lie within 2 levels
    (mean) of the area average that the result pane is checked against."""
    written = pictures.decoded(path)
    equal(written.shape[1::-1], size, f"pixel size of {os.path.basename(path)}")
    difference = abs(written - result_picture(original, size)).mean()
    print(f"{os.path.basename(path)}: {difference:.2f} levels off the area average")
    check(difference < 2, f"{path} differs by {difference:.1f} levels from the picture reduced "
          f"to {size[0]} x {size[1]}")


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
        self.button = {caption: self.s.control(pyatspi.ROLE_PUSH_BUTTON, caption)
                       for caption in BUTTONS}
        self.link = self.s.control(pyatspi.ROLE_LINK, "Quennick Software")
        self.combo = self.s.find_in(self.s.window, pyatspi.ROLE_COMBO_BOX)
        labels = [child for child in self.combo.parent if child.getRole() == pyatspi.ROLE_LABEL]
        self.source_label = next(l for l in labels if l.description == "Size of the opened picture")
        self.result_label = next(l for l in labels if l.description == "Size of the shrunk picture")
        self.source_pane = self.s.control(pyatspi.ROLE_IMAGE, "Original picture")
        self.result_pane = self.s.control(pyatspi.ROLE_IMAGE, "Shrunk picture")

    def path(self, name):
        return os.path.join(self.folder, name)

    def wait_caption(self, label, text, timeout=10):
        wait_for(f"the caption {text!r}", lambda: label.name == text, timeout)

    def dialog(self, title):
        return self.s.wait_window(pyatspi.ROLE_DIALOG, title)

    def file_name_edit(self, dialog):
        return self.s.find_in(dialog, pyatspi.ROLE_TEXT, "File name:")

    def choose(self, title, name):
        """Types name into the file dialog titled title and accepts it with Enter."""
        dialog = self.dialog(title)
        self.s.choose_file(dialog, self.file_name_edit(dialog), name)
        return dialog

    def open(self, name):
        self.s.press(self.button["Open ..."])
        dialog = self.choose("Open", name)
        self.s.wait_gone(dialog)

    def shrink(self):
        self.s.press(self.button["Shrink"])

    def start_with_shrunk_beach(self):
        """Starts the program, opens the made beach.jpg and shrinks it at 30%; returns the
        result's size report."""
        Scene().make_photo(self.path("beach.jpg"))
        self.start()
        self.open("beach.jpg")
        self.shrink()
        wait_for("the result's report",
                 lambda: self.result_label.name.startswith("Size: 192x144"))
        return self.result_label.name

    def alert(self, timeout=10):
        return self.s.wait_window(pyatspi.ROLE_ALERT, timeout=timeout)

    def alert_text(self, alert):
        """What a screen reader reads of a message box: its labels' text."""
        return " ".join(label.name for label in self.s.find_all(alert, pyatspi.ROLE_LABEL)
                        if label.name)

    def close_window(self):
        """Closes the window as a person does, with Alt+F4 to the window manager."""
        wait_for("the main window to be active", lambda: "active" in self.s.states(self.s.window))
        # The window manager closes the window it holds active.
        wait_for("the window manager to hold the window active",
                 lambda: self.s.active_window() == int(self.s.window_id))
        self.s.key("alt+F4")
        equal(self.s.exit_code(), 0, "exit code after closing the window")


# ---- cases ----

def start_and_close(program, scene=Scene()):
    """At start: the window in the middle of the screen by its outer size, placed once; the
    captions, "30%" selected, both size labels empty, both panes blank; every control has a role
    and a name; closing the window ends the program with exit code 0."""
    with scene.session(program) as s:
        v = Vantoro(s)
        v.start()
        window = s.window
        equal(window.name, "Vantoro", "window title")
        _, _, width, height = s.extents(window)
        equal((width, height), (775, 513), "client size")
        # The X server and the window manager count device pixels, a screen reader is told
        # logical ones.
        x, y, device_width, device_height = s.client_geometry(s.window_id)
        check(abs(device_width - width * scene.ratio) < 1 and
              abs(device_height - height * scene.ratio) < 1,
              f"client size of {device_width} x {device_height} device pixels")
        told = s.extents(window)[:2]
        check(abs(told[0] * scene.ratio - x) <= scene.ratio / 2 and
              abs(told[1] * scene.ratio - y) <= scene.ratio / 2,
              f"position a screen reader is told: {told} at {scene.ratio} device pixels per "
              f"pixel, on the screen at {(x, y)}")

        # The frame the window manager drew, and where the window was first mapped. A window is
        # placed in logical pixels: at a scale the centre may be missed by less than one.
        extents = s.run_text("xprop", "-id", s.window_id, "_NET_FRAME_EXTENTS")
        left, right, top, bottom = [int(n) for n in extents.split("=")[1].split(",")]
        check(top > 0, f"the window manager drew a title bar ({extents.strip()})")
        outer_width, outer_height = device_width + left + right, device_height + top + bottom
        centred = ((scene.screen[0] - outer_width) // 2, (scene.screen[1] - outer_height) // 2)
        corner = (x - left, y - top)
        miss = max(abs(corner[0] - centred[0]), abs(corner[1] - centred[1]))
        check(miss < scene.ratio if scene.scale else miss == 0,
              f"frame's top-left corner at {corner}, centred is {centred} (device pixels)")
        equal(s.first_position, (x, y), "position when first mapped (no jump)")

        for caption in BUTTONS:
            check("Press" in actions(v.button[caption]), f"{caption} can be pressed")
        equal(s.text_of(s.find_in(v.combo, pyatspi.ROLE_TEXT)), "30%", "percentage shown")
        # Qt names a combo box after its chosen entry.
        equal(v.combo.name, "30%", "chosen percentage")
        labelled_by = [relation.getTarget(i).name for relation in v.combo.getRelationSet()
                       if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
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

        # The percentage box sits in the row of 22-pixel buttons, as high as a plain combo box
        # of the system's font on this display.
        _, combo_y, _, combo_height = s.extents(v.combo)
        _, open_y, _, open_height = s.extents(v.button["Open ..."])
        equal(open_height, 22, "button height")
        check(abs(combo_y - open_y) <= 1 and abs(combo_height - open_height) <= 2,
              f"combo box at y {combo_y}, {combo_height} high, beside buttons at y {open_y}")
        plain = os.environ.get("VANTORO_E2E_PLAIN_COMBO")
        if plain:
            env = dict(s.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scene.ratio))
            plain_height = int(subprocess.run([plain], env=env, check=True, capture_output=True,
                                              text=True).stdout)
            equal(combo_height, plain_height, "combo box height beside a plain one's")
        else:
            print("note: VANTORO_E2E_PLAIN_COMBO not set; combo box not compared with a plain one")

        shot = keep_shot(s, "start" + scene.tag)
        pane_blank(s, shot, v.source_pane)
        pane_blank(s, shot, v.result_pane)
        v.close_window()


def focus_on(s, node):
    """A condition: node, or a part of it (a combo box's edit field), has the keyboard focus."""
    return lambda: (lambda f: f is not None and (f == node or f.parent == node))(s.focused())


def actions(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def focusable_controls(s):
    return [node for role in [pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LINK,
                              pyatspi.ROLE_IMAGE]
            for node in s.find_all(s.window, role)]


def open_dialog(program, scene=Scene()):
    """Open goes through the real file dialog: it lists only JPEG files, a cancel changes
    nothing, the next dialog opens on the held name, and the opened picture fills its pane."""
    with scene.session(program) as s:
        v = Vantoro(s)
        scene.make_photo(v.path("beach.jpg"))
        scene.make_photo(v.path("dunes.jpeg"), 1)
        for name in ["notes.txt", "scan.png", "photo.JPG.txt"]:
            with open(v.path(name), "w") as f:
                f.write("not a picture")
        v.start()

        s.click(v.button["Open ..."])
        dialog = v.dialog("Open")
        kinds = s.find_in(dialog, pyatspi.ROLE_COMBO_BOX, "Image Files (*.jpg *.jpeg)")
        check(kinds is not None, "the dialog's file type is Image Files (*.jpg *.jpeg)")
        files = s.find_in(dialog, pyatspi.ROLE_TREE, "Files", showing=True)
        # The first column's cells name the files (the others hold sizes, kinds and dates).
        columns = sum(1 for cell in files if cell.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER)
        shown = []

        def listed():
            cells = [cell for cell in files if cell.getRole() == pyatspi.ROLE_TABLE_CELL]
            shown[:] = [cell.name for cell in cells[::columns]]
            return sorted(shown) == ["beach.jpg", "dunes.jpeg"]
        try:
            wait_for("the open dialog to list the JPEG files only", listed, timeout=5)
        except AssertionError as error:
            raise AssertionError(f"{error}; it lists {shown}") from None
        s.key("Escape")
        s.wait_gone(dialog)
        equal(v.source_label.name, "", "source size label after a cancelled Open")
        equal(v.source_pane.description, "No picture opened", "source pane after a cancel")

        v.open("beach.jpg")
        report = size_report(*scene.photo, os.path.getsize(v.path("beach.jpg")))
        v.wait_caption(v.source_label, report)
        equal(v.source_pane.description, "beach.jpg, %d x %d pixels" % scene.photo,
              "source pane")
        shot = keep_shot(s, "opened" + scene.tag)
        beach = source_picture(v.path("beach.jpg"))
        pane_shows(s, shot, v.source_pane, beach)
        pane_blank(s, shot, v.result_pane)

        # The next dialog opens on the held name; cancelling it keeps the picture.
        s.click(v.button["Open ..."])
        dialog = v.dialog("Open")
        edit = v.file_name_edit(dialog)
        wait_for("the held name", lambda: s.text_of(edit) == "beach.jpg")
        check(s.find_in(dialog, pyatspi.ROLE_COMBO_BOX, v.folder) is not None,
              "the dialog shows the opened file's folder")
        s.key("Escape")
        s.wait_gone(dialog)
        equal(v.source_label.name, report, "source size label after a cancelled Open")
        pane_shows(s, s.screenshot(), v.source_pane, beach)
        v.close_window()


def shrink_and_reopen(program, scene=Scene()):
    """Shrink reports the result's size and shows it; a second Open blanks the result pane at
    once and leaves the old report; closing with an unsaved result asks nothing."""
    with scene.session(program) as s:
        v = Vantoro(s)
        scene.make_photo(v.path("beach.jpg"))
        scene.make_photo(v.path("dunes.jpeg"), 1)
        v.start()
        v.shrink()  # nothing opened: nothing happens
        v.open("beach.jpg")
        v.shrink()
        wait_for("the result's report",
                 lambda: v.result_label.name.startswith("Size: %dx%d , " % scene.shrunk))
        report = v.result_label.name
        equal(v.result_pane.description, "%d x %d pixels, shrunk from beach.jpg" % scene.shrunk,
              "result pane")
        shot = keep_shot(s, "shrunk" + scene.tag)
        pane_shows(s, shot, v.result_pane, result_picture(v.path("beach.jpg"), scene.shrunk))

        v.open("dunes.jpeg")
        v.wait_caption(v.source_label, size_report(*scene.photo,
                                                   os.path.getsize(v.path("dunes.jpeg"))))
        equal(v.result_label.name, report, "result size label after a second Open")
        equal(v.result_pane.description, "No shrunk picture", "result pane after a second Open")
        wait_for("the result pane to be blank", lambda: len(s.screenshot().colours(
            *on_screen(s, *in_window(s, v.result_pane)))) == 1)
        pane_shows(s, s.screenshot(), v.source_pane, source_picture(v.path("dunes.jpeg")))
        v.close_window()


def save(program):
    """Save through the real save dialog: a name without an extension gets .jpg; an existing
    file is replaced only after the overwrite question, and nothing is written before it is
    answered; the opened file's name gets the refusal; the saved file is the reported size."""
    with Session(program) as s:
        v = Vantoro(s)
        report = v.start_with_shrunk_beach()
        original = open(v.path("beach.jpg"), "rb").read()

        s.click(v.button["Save..."])
        dialog = v.choose("Save As", "small")
        s.wait_gone(dialog)
        wait_for("small.jpg", lambda: os.path.exists(v.path("small.jpg")))
        equal(size_report(192, 144, os.path.getsize(v.path("small.jpg"))), report,
              "report of the saved file's size")
        written_shows_shrunk(v.path("small.jpg"), v.path("beach.jpg"), (192, 144))

        # Replacing an existing file: nothing is written until the question is answered.
        old = b"an older file of the same name"
        with open(v.path("small.jpg"), "wb") as f:
            f.write(old)
        s.click(v.button["Save..."])
        dialog = v.choose("Save As", "small.jpg")
        question = v.alert()
        check("already exists" in v.alert_text(question), "the overwrite question")
        equal(open(v.path("small.jpg"), "rb").read(), old, "file while the question is open")
        keep_shot(s, "overwrite-question")
        s.key("alt+y")
        s.wait_gone(dialog)
        wait_for("the file to be replaced",
                 lambda: open(v.path("small.jpg"), "rb").read() != old)
        equal(size_report(192, 144, os.path.getsize(v.path("small.jpg"))), report,
              "report of the replaced file's size")

        # The opened file's own name: after the dialog's question, the refusal.
        s.click(v.button["Save..."])
        dialog = v.choose("Save As", "beach.jpg")
        question = v.alert()
        s.key("alt+y")
        s.wait_gone(dialog)
        refusal = wait_for("the refusal", lambda: next(
            (a for a in s.top_levels() if a.getRole() == pyatspi.ROLE_ALERT
             and {"showing", "active"} <= s.states(a) and REFUSAL in v.alert_text(a)), None))
        equal(refusal.name, "Vantoro", "the refusal's title")
        keep_shot(s, "refusal")
        equal(open(v.path("beach.jpg"), "rb").read(), original, "the opened file")
        s.key("Escape")
        s.wait_gone(refusal)
        equal(open(v.path("beach.jpg"), "rb").read(), original, "the opened file")
        equal(sorted(os.listdir(v.folder)), ["beach.jpg", "small.jpg"], "files in the folder")
        v.close_window()


def not_a_jpeg(program):
    """A file that is not a JPEG: the 0 x 0 report, a message box announced as an alert, and the
    window goes on (Shrink does nothing, the next Open works)."""
    with Session(program) as s:
        v = Vantoro(s)
        with open(v.path("notes.jpg"), "w") as f:
            f.write("These are notes, not a picture.\n" * 40)
        Scene().make_photo(v.path("beach.jpg"))
        v.start()
        v.open("notes.jpg")
        alert = v.alert()
        check("is not a JPEG picture" in v.alert_text(alert) and "notes.jpg" in
              v.alert_text(alert), f"the message: {v.alert_text(alert)!r}")
        equal(alert.name, "Vantoro", "the message box's title")
        v.wait_caption(v.source_label, size_report(0, 0, os.path.getsize(v.path("notes.jpg"))))
        s.key("Return")
        s.wait_gone(alert)
        equal(v.source_pane.description, "notes.jpg cannot be shown", "source pane")
        v.shrink()
        equal(v.result_label.name, "", "result size label after Shrink of no picture")
        check(not [a for a in s.top_levels() if a.getRole() == pyatspi.ROLE_ALERT
                   and "showing" in s.states(a)], "no message after Shrink")
        pane_blank(s, s.screenshot(), v.source_pane)
        v.open("beach.jpg")
        v.wait_caption(v.source_label, size_report(PICTURE_WIDTH, PICTURE_HEIGHT,
                                                   os.path.getsize(v.path("beach.jpg"))))
        v.close_window()


def given_focus_for_a_click(runs, what):
    """Each of the runs was given a startup id of its own with the X server time of the click
    (as XDG_ACTIVATION_TOKEN too), never the ids of the program's own start."""
    ids = []
    for variables in runs:
        startup_id = variables.get("DESKTOP_STARTUP_ID", "")
        check(re.fullmatch(r"vantoro-\d+-.*_TIME[1-9]\d*", startup_id),
              f"{what} was given a startup id with the click's time: {variables}")
        equal(variables.get("XDG_ACTIVATION_TOKEN"), startup_id, f"{what}'s activation token")
        check(startup_id not in LAUNCH_VARIABLES.values(), f"{what} got the program's own id")
        ids.append(startup_id)
    equal(len(set(ids)), len(ids), f"a new startup id for each start of {what}")


def mail_parts(arguments):
    """The subject and attachment paths a mail program was handed: in a mailto: address (as
    xdg-email and desktop entries pass it) or as --subject/--attach options."""
    subject, attachments = None, []
    for i, argument in enumerate(arguments):
        if argument.startswith("mailto:"):
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(argument).query)
            subject = (query.get("subject") or [subject])[0]
            attachments += query.get("attach", []) + query.get("attachment", [])
        elif argument == "--subject" and i + 1 < len(arguments):
            subject = arguments[i + 1]
        elif argument == "--attach" and i + 1 < len(arguments):
            attachments.append(arguments[i + 1])
    paths = [urllib.parse.unquote(urllib.parse.urlsplit(a).path) if a.startswith("file:") else a
             for a in attachments]
    return subject, paths


def install_mail_recorder(s):
    """Makes a recording stand-in the session's default mail program, as a desktop does: a
    desktop entry for mailto: addresses, chosen in mimeapps.list. Returns the stand-in."""
    for tool in ["xdg-email", "xdg-mime", "xdg-open"]:
        find_tool(tool)  # the program finds the mail program through these (xdg-utils)
    recorder = add_stand_in(os.path.join(s.home, "mail"), "recorder")
    applications = os.path.join(s.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "recorder.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recorder\n"
                f"Exec={recorder} %u\nMimeType=x-scheme-handler/mailto;\n")
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/mailto=recorder.desktop\n")
    return recorder


def send_by_mail(program):
    """Send by e-mail hands the shrunk picture to the default mail program: a recording stand-in
    made the mailto: handler through a desktop entry, as a desktop does."""
    with Session(program) as s:
        v = Vantoro(s)
        recorder = install_mail_recorder(s)
        report = v.start_with_shrunk_beach()
        s.click(v.button["Send by e-mail"])
        calls = wait_for("the mail program to be started", lambda: recorded_runs(recorder),
                         timeout=20)
        print("the mail program was started with", calls)
        equal(len(calls), 1, "mail programs started")
        subject, attachments = mail_parts(calls[0])
        equal(subject, "beach.jpg", f"subject handed over in {calls[0]}")
        equal(len(attachments), 1, f"attachments handed over in {calls[0]}")
        attachment = attachments[0]
        equal(os.path.basename(attachment), "beach.jpg", "attachment's name")
        check(os.path.realpath(attachment) != os.path.realpath(v.path("beach.jpg")),
              "the attachment is a copy, not the opened file")
        equal(size_report(192, 144, os.path.getsize(attachment)), report, "attachment's size")
        written_shows_shrunk(attachment, v.path("beach.jpg"), (192, 144))
        check(not [a for a in s.top_levels() if a.getRole() == pyatspi.ROLE_ALERT
                   and "showing" in s.states(a)], "no message after a hand-off that worked")
        given_focus_for_a_click(recorded_launch_variables(recorder), "the mail program")
        v.close_window()


def home_link(program):
    """Each click on the home link starts the opener once with the home page, and so do a screen
    reader's Press and Enter or Space on the focused link."""
    with Session(program) as s:
        v = Vantoro(s)
        stand_ins = os.path.join(s.home, "bin")
        recorder = add_stand_in(stand_ins, "xdg-open")
        v.start(path_first=stand_ins)
        for clicks in [1, 2]:
            s.click(v.link)
            wait_for(f"{clicks} start(s) of the opener",
                     lambda: len(recorded_runs(recorder)) >= clicks)
        v.link.queryAction().doAction(0)
        wait_for("a start by the screen reader's Press", lambda: len(recorded_runs(recorder)) >= 3)
        v.link.queryComponent().grabFocus()
        wait_for("the link to have the focus", lambda: "focused" in s.states(v.link))
        s.key("Return")
        wait_for("a start by Enter", lambda: len(recorded_runs(recorder)) >= 4)
        s.key("space")
        wait_for("a start by Space", lambda: len(recorded_runs(recorder)) >= 5)
        equal(recorded_runs(recorder), [[HOME_PAGE]] * 5, "the opener's runs")
        given_focus_for_a_click(recorded_launch_variables(recorder), "the opener")
        v.close_window()


def keyboard_only(program):
    """Tab visits the tool strip in its order, arrows choose the percentage, Space and Enter run
    the commands, Escape closes the dialogs: a whole Open, Shrink, Save and Send by e-mail
    without the mouse."""
    with Session(program) as s:
        v = Vantoro(s)
        recorder = install_mail_recorder(s)
        Scene().make_photo(v.path("beach.jpg"))
        v.start()

        order = [v.button["Open ..."], v.combo, v.button["Shrink"], v.button["Save..."],
                 v.button["Send by e-mail"], v.link, v.button["Open ..."]]
        wait_for("Open to have the first focus", focus_on(s, order[0]))
        for node in order[1:]:
            s.key("Tab")
            wait_for(f"Tab to reach {node.name or node.getRoleName()}", focus_on(s, node))
        s.key("shift+Tab")
        wait_for("Shift+Tab to go back to the link", focus_on(s, v.link))
        s.key("Tab")
        wait_for("Tab to go on to Open", focus_on(s, v.button["Open ..."]))

        s.key("Return")
        dialog = v.dialog("Open")
        s.key("Escape")
        s.wait_gone(dialog)
        wait_for("the focus back on Open", focus_on(s, v.button["Open ..."]))
        s.key("space")
        v.choose("Open", "beach.jpg")
        v.wait_caption(v.source_label, size_report(PICTURE_WIDTH, PICTURE_HEIGHT,
                                                   os.path.getsize(v.path("beach.jpg"))))

        s.key("Tab")
        wait_for("the percentage to have the focus", focus_on(s, v.combo))
        for key, percent in [("Down", "40%"), ("Up", "30%"), ("Down", "40%"), ("Down", "50%")]:
            s.key(key)
            wait_for(f"{key} to choose {percent}", lambda: v.combo.name == percent)
        s.key("Tab")
        wait_for("Shrink to have the focus", focus_on(s, v.button["Shrink"]))
        s.key("Return")
        wait_for("the 50% report", lambda: v.result_label.name.startswith("Size: 320x240 , "))

        s.key("Tab")
        wait_for("Save to have the focus", focus_on(s, v.button["Save..."]))
        s.key("space")
        dialog = v.dialog("Save As")
        s.key("Escape")
        s.wait_gone(dialog)
        s.key("Return")
        v.choose("Save As", "by-keys")
        wait_for("by-keys.jpg", lambda: os.path.exists(v.path("by-keys.jpg")))
        wait_for("by-keys.jpg to be complete",
                 lambda: size_report(320, 240, os.path.getsize(v.path("by-keys.jpg"))) ==
                 v.result_label.name)

        wait_for("the focus back on Save", focus_on(s, v.button["Save..."]))
        s.key("Tab")
        wait_for("Send by e-mail to have the focus", focus_on(s, v.button["Send by e-mail"]))
        s.key("space")
        calls = wait_for("the mail program to be started", lambda: recorded_runs(recorder))
        equal(mail_parts(calls[0])[0], "beach.jpg", "subject handed over")
        v.close_window()


def under_wayland(program, compositor, scale=None):
    """Under a Wayland compositor: the window shows its controls to a screen reader; Open,
    Shrink and Save work through the accessible actions and the file dialogs' name fields. On
    sway, which takes screenshots, each pane shows its picture at the output's device pixels."""
    scene = Scene(scale or 1)
    with WaylandSession(program, compositor, scale=scale) as s:
        v = Vantoro(s)
        scene.make_photo(v.path("beach.jpg"))
        v.start()
        equal(s.extents(s.window)[2:], (775, 513), "client size")
        equal(v.source_pane.description, "No picture opened", "source pane")

        v.open("beach.jpg")
        v.wait_caption(v.source_label,
                       size_report(*scene.photo, os.path.getsize(v.path("beach.jpg"))))
        v.shrink()
        wait_for("the result's report",
                 lambda: v.result_label.name.startswith("Size: %dx%d , " % scene.shrunk))
        if compositor == "sway":
            shot = keep_shot(s, f"wayland-{compositor}{scene.tag}")
            pane_shows(s, shot, v.source_pane, source_picture(v.path("beach.jpg")))
            pane_shows(s, shot, v.result_pane, result_picture(v.path("beach.jpg"), scene.shrunk))

        s.press(v.button["Save..."])
        dialog = v.choose("Save As", "small")
        s.wait_gone(dialog)
        wait_for("small.jpg", lambda: os.path.exists(v.path("small.jpg")))
        wait_for("small.jpg to be complete", lambda: size_report(
            *scene.shrunk, os.path.getsize(v.path("small.jpg"))) == v.result_label.name)


# The desktops' fonts: Debian's default, GNOME's (through Qt's GTK theme) and KDE's, each also at
# 1.25 times its size, as "Large Text" makes it.
DESKTOP_FONTS = [("DejaVu Sans", 9, "fonts-dejavu-core"), ("Cantarell", 11, "fonts-cantarell"),
                 ("Noto Sans", 10, "fonts-noto-core")]


def at_desktop_fonts(program):
    """At each desktop font, set as Plasma sets it for Qt programs (kdeglobals), the tool strip's
    controls lie side by side without overlapping, inside the window, and the percentage box
    holds "100%"; a screenshot of each is kept to be looked at."""
    for family, points, package in DESKTOP_FONTS:
        if family not in subprocess.run(["fc-list", ":", "family"], capture_output=True,
                                        text=True).stdout:
            raise Missing(f"the font {family} is not installed (package {package})")
    with Session(program) as s:
        for family, points, _ in DESKTOP_FONTS:
            for size in [points, points * 1.25]:
                s.use_kde_font(family, size)
                v = Vantoro(s)
                v.start()
                s.key("Tab")
                wait_for("the percentage to have the focus", focus_on(s, v.combo))
                s.key(*["Down"] * 7)
                wait_for("100% chosen", lambda: v.combo.name == "100%")
                strip = [v.button[caption] for caption in BUTTONS] + [
                    v.combo, v.link, v.source_label, v.result_label,
                    s.control(pyatspi.ROLE_LABEL, "Shrink percent")]
                wx, wy, ww, wh = s.extents(s.window)
                boxes = {node.name or node.getRoleName(): s.extents(node) for node in strip}
                for name, (x, y, w, h) in boxes.items():
                    check(wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh,
                          f"{name} at {(x, y, w, h)} lies inside the window {(wx, wy, ww, wh)}")
                    for other, (ox, oy, ow, oh) in boxes.items():
                        check(name == other or w == 0 or ow == 0 or x + w <= ox or
                              ox + ow <= x or y + h <= oy or oy + oh <= y,
                              f"{name} at {(x, y, w, h)} and {other} at {(ox, oy, ow, oh)} "
                              f"overlap in {family} {size}")
                equal(s.text_of(s.find_in(v.combo, pyatspi.ROLE_TEXT)), "100%",
                      "percentage shown")
                keep_shot(s, f"font-{family.replace(' ', '')}-{size:g}")
                print(f"{family} {size:g}: the window is {ww} x {wh}; nothing cut or overlapping")
                v.close_window()


# Plasma's Breeze Dark colours, as kdeglobals holds them.
BREEZE_DARK = {"Window": ((32, 35, 38), (252, 252, 252)), "Button": ((49, 54, 59), (252, 252, 252)),
               "View": ((27, 30, 32), (252, 252, 252)), "Selection": ((61, 174, 233),
                                                                      (252, 252, 252))}


def contrast(first, second):
    """The contrast ratio of two RGB colours, as the Web Content Accessibility Guidelines
    measure it."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4
                  for c in colour]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    lighter, darker = sorted([luminance(first) + 0.05, luminance(second) + 0.05], reverse=True)
    return lighter / darker


def in_a_dark_style(program):
    """In a dark style, given as Plasma gives it to Qt programs: the panes and the window take
    its colours, and the home link's text stands out from its background by at least 4.5 to 1."""
    with Session(program) as s:
        s.use_kde_settings("".join(
            f"[Colors:{group}]\nBackgroundNormal={','.join(map(str, back))}\n"
            f"ForegroundNormal={','.join(map(str, fore))}\n"
            for group, (back, fore) in BREEZE_DARK.items()))
        v = Vantoro(s)
        v.start()
        shot = keep_shot(s, "dark")
        face = bytes(BREEZE_DARK["Button"][0])
        for pane in [v.source_pane, v.result_pane]:
            equal(shot.colours(*on_screen(s, *in_window(s, pane))), {face}, "a pane's colours")
        link = shot.colours(*on_screen(s, *in_window(s, v.link)))
        best = max(contrast(colour, face) for colour in link)
        check(best >= 4.5, f"the link's text stands out by {best:.2f} to 1 from its background")
        v.close_window()


CASES = {
    "start": start_and_close,
    "open": open_dialog,
    "shrink": shrink_and_reopen,
    "save": save,
    "not_jpeg": not_a_jpeg,
    "mail": send_by_mail,
    "home_link": home_link,
    "keyboard": keyboard_only,
    "fonts": at_desktop_fonts,
    "dark": in_a_dark_style,
    "wayland_mutter": functools.partial(under_wayland, compositor="mutter"),
    "wayland_sway_scale1": functools.partial(under_wayland, compositor="sway"),
    "wayland_sway_scale2": functools.partial(under_wayland, compositor="sway", scale=2),
    # Fractional scales need Qt 6.5 (wp_fractional_scale_v1): they skip on Debian 12's 6.4.
    "wayland_sway_scale1_5": functools.partial(under_wayland, compositor="sway", scale=1.5),
    "wayland_sway_scale1_25": functools.partial(under_wayland, compositor="sway", scale=1.25),
}
# The start, open and shrink cases with Qt drawing at 2, 1.5 and 1.25 device pixels per pixel:
# start_scale2, open_scale1_5 and so on.
for _scale in [2, 1.5, 1.25]:
    for _name in ["start", "open", "shrink"]:
        CASES[f"{_name}_scale{str(_scale).replace('.', '_')}"] = functools.partial(
            CASES[_name], scene=Scene(_scale))

if __name__ == "__main__":
    sys.exit(run(CASES))
