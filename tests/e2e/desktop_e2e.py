#!/usr/bin/python3
"""End-to-end tests of Vantoro inside real desktop sessions: GNOME Shell and KWin, each run
headless here, with Vantoro started as a user starts it (GNOME: typed into the overview's
search; KWin: its desktop entry through KIO), once as a native Wayland client and once under
Xwayland. They check that it behaves as a native program there: the start-up feedback ends soon
after its window shows, its dialogs and message boxes lie over its window with the focus, and a
mail program's compose window comes to the front with the focus, on a cold and on a warm send.

    desktop_e2e.py PROGRAM CASE     CASE: gnome_wayland, gnome_xwayland, kwin_wayland,
                                          kwin_xwayland

Each check prints PASS or FAIL. The figures (seconds from the click to
the compose window's focus, how long the start-up feedback lasted, where each dialog lay, the
start-up environment the mail program got) are printed and, with VANTORO_E2E_SHOTS set, written
there as CASE.json beside the screenshots. Exits 0 when every check passes, 1 when one fails and
77 (skipped) naming the missing package when a part of the session is not installed."""

import atexit
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from desktop_session import (Missing, become_unprivileged, find_tool,  # noqa: E402
                             start_accessibility_bus, start_session_bus, wait_for)
from e2e_session import Session, WaylandSession, pyatspi, run  # noqa: E402
from vantoro_e2e import Scene, Vantoro, size_report  # noqa: E402
import gnome_session  # noqa: E402
import kwin_session  # noqa: E402
import startup_info  # noqa: E402

SCREEN = (1280, 800)
# The files a session takes from the source tree; copied where the session's user may read
# them when the test runs as root.
SOURCES = {"vantoro.desktop": os.path.join(HERE, "..", "..", "data", "vantoro.desktop"),
           "mail_stand_in.py": os.path.join(HERE, "mail_stand_in.py")}
# How long a window may take to show or to take the focus before a check counts it as failed.
WINDOW_WAIT = 15
# How long after Send by e-mail the compose window must still have the focus: the program
# waits up to 3 s for the mail program.
KEEP_FOCUS = 4
# How long the start-up feedback is watched after the start.
FEEDBACK_WATCH = 25

# The mail programs each case sends to: the GTK stand-in as a Wayland client and under
# Xwayland, by their desktop entries.
MAIL_PROGRAMS = {"Wayland": "claws-mail.desktop", "X11": "claws-mail-x11.desktop"}


class Findings:
    """The checks of one case and the figures it measured."""

    def __init__(self, case):
        self.case = case
        self.checks = []
        self.figures = {}

    def check(self, name, ok, detail=""):
        verdict = "PASS" if ok else "FAIL"
        self.checks.append({"check": name, "passed": bool(ok), "detail": detail})
        print(f"{verdict}: {name}" + (f" -- {detail}" if detail else ""), flush=True)
        return ok

    def figure(self, name, value):
        self.figures[name] = value
        print(f"figure: {name} = {json.dumps(value)}", flush=True)

    def save(self):
        folder = os.environ.get("VANTORO_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, self.case + ".json"), "w") as out:
                json.dump({"case": self.case, "checks": self.checks, "figures": self.figures},
                          out, indent=1)

    def failed(self):
        return [c["check"] for c in self.checks if not c["passed"]]


class StartedByTheDesktop:
    """The program as the desktop started it: only its process id is known here."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        """None while the process runs; once it has ended (a zombie its parent has not yet
        reaped counts as ended), 0: its exit code is its parent's to know."""
        try:
            with open(f"/proc/{self.pid}/stat") as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            return 0
        return 0 if state in ("Z", "X") else None

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def wait(self, timeout=None):
        wait_for("the program to end", lambda: self.poll() is not None, timeout or 10)
        return 0


def startup_environment(pid):
    """The start-up variables in the environment a process was started with."""
    with open(f"/proc/{pid}/environ", "rb") as environ:
        pairs = [item.split(b"=", 1) for item in environ.read().split(b"\0") if b"=" in item]
    found = {key.decode(): value.decode(errors="replace") for key, value in pairs}
    return {name: found.get(name) for name in ["DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN",
                                                "QT_QPA_PLATFORM"]}


class DesktopSession(WaylandSession):
    """A desktop session of its own, the program's desktop entry and a mail program in it; run
    as the user nobody when the test runs as root. The desktop's own part (the compositor, how
    it starts programs, how it tells windows and focus) is in the subclasses. AT-SPI serves as
    in the other Wayland tests."""

    def __init__(self, program, platform):
        """A session for program, which runs as a Wayland client (platform "wayland") or under
        Xwayland ("xcb")."""
        self.platform = platform
        self.compositor = self.desktop_name
        if pyatspi is None:
            raise Missing("python3-pyatspi is not installed for /usr/bin/python3")
        self._set_up(program, SCREEN, None)

    def __enter__(self):
        return Session.__enter__(self)

    def _prepare_home(self):
        super()._prepare_home()
        # Only the system's folders: the session's user may not reach the test's own.
        self.env["PATH"] = "/usr/local/bin:/usr/bin:/bin"
        self.env.update({"XDG_SESSION_TYPE": "wayland", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                         "XDG_CURRENT_DESKTOP": self.desktop_name,
                         "XDG_SESSION_DESKTOP": self.desktop_name.lower()})
        if self.platform == "xcb":
            self.env["QT_QPA_PLATFORM"] = "xcb"
        bin_folder = os.path.join(self.home, "bin")
        os.makedirs(bin_folder)
        self.program = shutil.copy(self.program, bin_folder)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(SOURCES["vantoro.desktop"]) as entry:
            lines = entry.read().splitlines()
        self.desktop_entry = os.path.join(applications, "vantoro.desktop")
        with open(self.desktop_entry, "w") as out:
            out.write("\n".join(f"Exec={self.program}" if line.startswith("Exec=") else line
                                for line in lines) + "\n")
        self._install_mail_program(applications)

    def _install_mail_program(self, applications):
        """A GTK mail program as the default for mailto: addresses, the same under Xwayland,
        and a "sylpheed" that refuses every command line, made the default for the failure's
        case. They are named as Claws Mail, so that Vantoro starts them itself with the token
        it made for the click: through xdg-email a KDE session hands the address to KIO, which
        starts the program with a launch id of its own (and, with KDE 6 in a headless session,
        fails)."""
        folder = os.path.join(self.home, "mail")
        os.makedirs(folder)
        stand_in = shutil.copy(SOURCES["mail_stand_in.py"], folder)
        self.mail_log = os.path.join(folder, "runs.jsonl")
        # Each entry runs a script of its own name: the program's name picks how Vantoro
        # hands over the picture, and KWin finds a caller's desktop entry by its program.
        for name, option in [("claws-mail", ""), ("claws-mail-x11", " --x11"),
                             ("sylpheed", " --exit 1")]:
            script = os.path.join(folder, name)
            with open(script, "w") as out:
                out.write(f"#!/bin/sh\nexec /usr/bin/python3 {stand_in} --log {self.mail_log}"
                          f"{option} \"$@\"\n")
            os.chmod(script, 0o755)
            with open(os.path.join(applications, name + ".desktop"), "w") as out:
                out.write(f"[Desktop Entry]\nType=Application\nName={name}\nExec={script} %u\n"
                          "MimeType=x-scheme-handler/mailto;\nStartupNotify=true\n")
        self.set_mail_program("claws-mail.desktop")

    def set_mail_program(self, entry):
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as out:
            out.write(f"[Default Applications]\nx-scheme-handler/mailto={entry}\n")

    def mail_runs(self):
        if not os.path.exists(self.mail_log):
            return []
        with open(self.mail_log) as log:
            return [json.loads(line) for line in log if line.strip()]

    def _start(self):
        self._prepare_home()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(self.processes, self.env)
        start_accessibility_bus(self.processes, self.env)
        os.environ.update(self.env)
        self._start_desktop()

    def __exit__(self, kind, value, trace):
        if self.app_process is not None:
            self.app_process.kill()
        return super().__exit__(kind, value, trace)

    # ---- the program, started by the desktop ----

    def start_program(self, cwd, path_first=None):
        """Starts the program as its user does and waits for its window; returns the
        application on the accessibility bus. Records when the window showed and when the
        desktop's start-up feedback ended."""
        started = self.launch()
        self.feedback = self.watch_feedback(started) if self.FEEDBACK_UNSEEN is None else None
        window = wait_for("the program's window", self.main_window, timeout=30, interval=0.05)
        if self.FEEDBACK_UNSEEN is not None:
            self.shown_after = time.monotonic() - started
        self.app_process = StartedByTheDesktop(window["pid"])
        self.app = wait_for("Vantoro on the accessibility bus", self._find_app, timeout=20)
        self.window = wait_for("the main window", lambda: self.find_in(
            self.app, pyatspi.ROLE_FILLER, "Vantoro", showing=True))
        return self.app

    def main_window(self):
        return next((w for w in self.windows() if w["title"] == "Vantoro" and
                     w["transient_for"] is None), None)

    def watch_feedback(self, started):
        """Watches the start-up feedback and the program's window from the start until the
        window shows and the feedback has ended, or FEEDBACK_WATCH seconds have passed; sets
        shown_after to the seconds until the window showed. Returns when the feedback was last
        seen after the start (None when it never showed) and whether it was still on at the
        end."""
        last_on, deadline = None, started + FEEDBACK_WATCH
        self.shown_after, samples = None, []
        while time.monotonic() < deadline:
            state = self.feedback_state()
            now = time.monotonic() - started
            samples.append((round(now, 2), state))
            if self.shown_after is None and self.main_window():
                self.shown_after = time.monotonic() - started
            if state["on"]:
                last_on = now
            elif state.get("ended") is not None:
                last_on = state["ended"] - started
            elif self.shown_after is not None and (last_on is not None or now > 5):
                break
            time.sleep(0.05)
        if self.shown_after is None:
            self.shown_after = time.monotonic() - started
        return {"last_on": last_on, "still_on": samples[-1][1]["on"], "first": samples[0][1],
                "last": samples[-1][1]}

    def window_named(self, title, exclude=()):
        return next((w for w in reversed(self.windows()) if w["title"] == title and
                     w["id"] not in exclude), None)

    def focused_title(self):
        focused = self.focused()
        return focused["title"] if focused else None

    def has_focus(self, window):
        focused = self.focused()
        return focused is not None and focused["id"] == window["id"]

    def in_front(self, window):
        """Whether window is the top of the ordinary windows (panels and the like aside)."""
        normal = [w for w in self.windows() if not w.get("skip_taskbar") or w["transient_for"]]
        return bool(normal) and normal[-1]["id"] == window["id"]


class GnomeDesktop(DesktopSession):
    """GNOME Shell 43 or later, headless, with Xwayland; Vantoro typed into the overview's
    search and started with Enter, as a user starts it, through Mutter's RemoteDesktop
    keyboard."""

    desktop_name = "GNOME"
    real_keys = True
    FEEDBACK_UNSEEN = None
    DIMS_UNDER_MODAL = True

    def __init__(self, program, platform):
        gnome_session.check_tools()
        super().__init__(program, platform)

    @staticmethod
    def copy_compositor(folder):
        pass  # gnome-shell carries no file capability

    def _start_desktop(self):
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = gnome_session.start_system_bus(
            self.processes, self.env, self.env["XDG_RUNTIME_DIR"])
        self.log = open(os.path.join(self.home, "gnome-shell.log"), "w")
        self.shell = gnome_session.GnomeShell(self.processes, self.env, *SCREEN, self.log)
        self.env["WAYLAND_DISPLAY"] = self.shell.wayland_display()
        self.env["DISPLAY"] = self.shell.x_display()

    def launch(self):
        if not self.shell.eval("Main.overview.visible"):
            self.shell.key("Super_L")
            wait_for("the overview", lambda: self.shell.eval("Main.overview.visible"))
        self.shell.type("vantoro")
        wait_for("Vantoro among the search results", lambda: self.shell.eval(
            "Main.overview._overview.controls._searchController._searchResults"
            "._defaultResult?.app?.get_id()") == "vantoro.desktop", timeout=10)
        self.shell.key("Return")
        return time.monotonic()

    def feedback_state(self):
        state = self.shell.startup("vantoro.desktop")
        state["on"] = bool(state["spinner"] or state["state"] == 1 or state["sequences"])
        return state

    def windows(self):
        # Without the Shell's own hidden X11 window.
        return [w for w in self.shell.windows() if w["type"] != 15 or w["title"] != "gnome-shell"]

    @staticmethod
    def display_server(window):
        return {0: "Wayland", 1: "X11"}[window["client"]]

    def focused(self):
        """The window with the focus as org.gnome.Shell.Introspect tells it: its id and
        title, or None."""
        return self.shell.focused_window()

    def activate(self, window):
        """Brings window to the front and gives it the focus, as a click on it does."""
        self.shell.eval(f"global.display.list_all_windows().find(w => w.get_id() == "
                        f"{window['id']}).activate(global.get_current_time())")

    def key(self, *keys):
        self.shell.key(*keys)

    def type(self, text):
        self.shell.type(text)

    def save_shot(self, name):
        folder = os.environ.get("VANTORO_E2E_SHOTS")
        if not folder:
            return None
        os.makedirs(folder, exist_ok=True)
        own = os.path.join(self.home, "shot.png")
        self.shell.screenshot(own)
        path = os.path.join(folder, name + ".png")
        shutil.copyfile(own, path)
        return path


class KWinDesktop(DesktopSession):
    """KWin, headless (--virtual), with its own Xwayland; Vantoro started through its desktop
    entry by KIO, which hands it a start-up token as Plasma's launcher does. Under Xwayland
    the start-up feedback is that of X11's start-up messages, which KIO and the program send
    through Xwayland."""

    desktop_name = "KDE"
    real_keys = False
    DIMS_UNDER_MODAL = False

    def __init__(self, program, platform):
        kwin_session.check_tools()
        super().__init__(program, platform)
        # Under Xwayland, xdotool's keys reach the program as a user's (XTEST), and give it
        # the user's time; a Wayland client gets none of them.
        self.real_keys = platform == "xcb"
        self.startup_info = None
        if self.real_keys:
            self.xdotool_path = find_tool("xdotool", "xdotool")
            self.FEEDBACK_UNSEEN = None
        else:
            # Why the start-up feedback is not watched for a Wayland client.
            self.FEEDBACK_UNSEEN = (
                "KWin tells its start-up feedback for Wayland clients on no interface a test "
                "can read (org.kde.kwin.Effects.activeEffects never lists startupfeedback), "
                "and kioclient on Wayland hands the program no start-up token")

    def key(self, *keys):
        subprocess.run([self.xdotool_path, "key", "--delay", "30", *keys], env=self.env,
                       check=True)

    def type(self, text):
        subprocess.run([self.xdotool_path, "type", "--delay", "10", text], env=self.env,
                       check=True)

    @staticmethod
    def copy_compositor(folder):
        kwin_session.copy_without_capability(folder)

    def _prepare_home(self):
        super()._prepare_home()
        self.env["KDE_SESSION_VERSION"] = kwin_session.plasma_version()
        self.env["KDE_FULL_SESSION"] = "true"

    def _start_desktop(self):
        self.log = open(os.path.join(self.home, "kwin.log"), "w")
        self.kwin = kwin_session.KWin(self.processes, self.env, *SCREEN, self.log, self.home)
        self.env["WAYLAND_DISPLAY"] = self.kwin.wayland_display
        self.env["DISPLAY"] = self.kwin.x_display

    def launch(self):
        if self.FEEDBACK_UNSEEN is None:
            self.startup_info = startup_info.StartupInfoWatch(self.env["DISPLAY"])
        started = self.launched = time.monotonic()
        # From the home folder, as Plasma's launcher starts programs there.
        subprocess.run([kwin_session.kde_tool("kioclient", "kde-cli-tools"), "exec",
                        self.desktop_entry],
                       env=self.env, cwd=self.home, check=True, timeout=30)
        return started

    def feedback_state(self):
        # The messages come and go between two looks: when the last start-up ended counts.
        return {"on": bool(self.startup_info.pending()), "ended": self.startup_info.last_end(),
                "messages": self.startup_info.seen(self.launched)}

    def windows(self):
        return self.kwin.windows()

    @staticmethod
    def display_server(window):
        return "Wayland" if window["wayland"] else "X11"

    def focused(self):
        return next((w for w in self.windows() if w["focus"]), None)

    def activate(self, window):
        self.kwin.activate(window["id"])

    def save_shot(self, name):
        folder = os.environ.get("VANTORO_E2E_SHOTS")
        if not folder:
            return None
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        # Screenshots are a record, not a check: KWin 6.3 on Debian 13 offers none headless.
        refused = self.kwin.screenshot(path)
        if refused:
            print(f"NOTE: no screenshot {name}: {refused}")
            return None
        return path


def relation(dialog, main):
    """Where a dialog lies relative to the main window: its offset, and how far its centre is
    from the main window's centre."""
    centre = (dialog["x"] + dialog["width"] / 2, dialog["y"] + dialog["height"] / 2)
    main_centre = (main["x"] + main["width"] / 2, main["y"] + main["height"] / 2)
    inside = (dialog["x"] >= main["x"] and dialog["y"] >= main["y"] and
              dialog["x"] + dialog["width"] <= main["x"] + main["width"] and
              dialog["y"] + dialog["height"] <= main["y"] + main["height"])
    return {"dialog": [dialog[k] for k in ("x", "y", "width", "height")],
            "main": [main[k] for k in ("x", "y", "width", "height")],
            "centre_offset": [round(centre[0] - main_centre[0]),
                              round(centre[1] - main_centre[1])],
            "inside": inside, "transient_for_main": dialog["transient_for"] == main["id"],
            "minimize_button": dialog.get("minimize"), "maximize_button": dialog.get("maximize"),
            "attached": dialog.get("attached"), "main_dimmed": main.get("dimmed")}


def lies_over(geometry):
    """A dialog lies over the window: inside it, or centred on it within 40 pixels (a dialog
    larger than the window cannot be inside it)."""
    return geometry["inside"] or max(abs(v) for v in geometry["centre_offset"]) <= 40


class Case:
    """One session × display server: the program started by the desktop and used through its
    window, every check recorded in findings."""

    def __init__(self, s, findings):
        self.s = s
        self.f = findings
        self.v = Vantoro(s)
        # The file dialogs get the photo's whole path typed as keys: a folder name of letters
        # and digits only, since a temporary name's "_" needs Shift, which a loaded session
        # sometimes loses between two synthetic keys.
        self.v.folder = os.path.join(tempfile.gettempdir(), f"vantoro-photos-{os.getpid()}")
        os.makedirs(self.v.folder)
        atexit.register(shutil.rmtree, self.v.folder, ignore_errors=True)
        self.main = None

    def press(self, node):
        """Presses a button: focused through AT-SPI and pressed with a real Space, which gives
        the window manager the user's time, where the session takes real keys; else through
        its accessible action."""
        if self.s.real_keys:
            node.queryComponent().grabFocus()
            wait_for(f"{node.name} to have the focus", lambda: "focused" in self.s.states(node))
            self.s.key("space")
        else:
            self.s.press(node)

    def run(self):
        s, f, v = self.s, self.f, self.v
        scene = Scene()
        scene.make_photo(v.path("beach.jpg"))
        v.start()
        self.main = s.main_window()
        f.figure("window_shown_after_s", round(s.shown_after, 2))
        # The program may choose its display server itself.
        f.figure("main_window_display_server", s.display_server(self.main))
        f.figure("program_environment", startup_environment(s.app_process.pid))
        feedback = s.feedback
        f.figure("startup_feedback", feedback)
        if feedback is None:
            print(f"NOT MEASURED: start-up feedback ({s.FEEDBACK_UNSEEN})")
        elif feedback["last_on"] is None:
            # Nothing to wait for: a desktop may end the feedback at once or show none.
            print("NOTE: no start-up feedback seen from the start on")
        else:
            f.figure("startup_feedback_seconds", round(feedback["last_on"], 2))
            f.check("start-up feedback ends within 3 s of the window",
                    not feedback["still_on"] and feedback["last_on"] <= s.shown_after + 3,
                    f"window after {s.shown_after:.2f} s, feedback last seen "
                    f"{feedback['last_on']:.2f} s after the start" +
                    (f", still on after {FEEDBACK_WATCH} s" if feedback["still_on"] else ""))
        f.check("main window has the focus after the start",
                wait_or_none(lambda: s.has_focus(self.main), 5) is not None,
                f"focus on {s.focused_title()!r}")
        s.save_shot(f"{f.case}-start")

        self.file_dialog("Open ...", "Open", v.path("beach.jpg"))
        v.wait_caption(v.source_label, size_report(*scene.photo,
                                                    os.path.getsize(v.path("beach.jpg"))))
        self.press(v.button["Shrink"])
        wait_for("the result's report",
                 lambda: v.result_label.name.startswith("Size: %dx%d , " % scene.shrunk))
        f.check("Open and Shrink work", True)
        self.file_dialog("Save...", "Save As", v.path("small"))
        saved = wait_or_none(lambda: os.path.exists(v.path("small.jpg")) and size_report(
            *scene.shrunk, os.path.getsize(v.path("small.jpg"))) == v.result_label.name, 10)
        f.check("Save writes the shrunk picture", saved is not None)

        for mail, entry in MAIL_PROGRAMS.items():
            s.set_mail_program(entry)
            self.send("cold", mail)
            self.send("warm", mail)
        self.failed_send()

    def file_dialog(self, button, title, path):
        """Opens a file dialog, checks where it lies and that it has the focus, and accepts
        path in it."""
        s, f, v = self.s, self.f, self.v
        self.refocus_main()
        self.press(v.button[button])
        dialog = wait_or_none(lambda: s.window_named(title), WINDOW_WAIT)
        if not f.check(f"{title} dialog shows", dialog is not None):
            return
        time.sleep(0.5)  # a window manager may still move it
        dialog, main = s.window_named(title), s.main_window()
        geometry = relation(dialog, main)
        f.figure(f"{title.lower().replace(' ', '_')}_dialog", geometry)
        s.save_shot(f"{f.case}-{title.lower().replace(' ', '-')}-dialog")
        f.check(f"{title} dialog lies over the main window", lies_over(geometry),
                f"dialog at {geometry['dialog']}, main window at {geometry['main']}")
        if title == "Open" and s.DIMS_UNDER_MODAL:
            f.check("main window dimmed under the Open dialog", geometry["main_dimmed"],
                    "GNOME dims a window under a modal dialog attached to it")
        focused = wait_or_none(lambda: s.has_focus(dialog), 3)
        f.check(f"{title} dialog has the focus", focused is not None,
                f"focus on {s.focused_title()!r}")
        f.check(f"{title} dialog in front", s.in_front(s.window_named(title)))
        accessible = v.dialog(title) if focused else wait_for(
            f"the {title} dialog on the accessibility bus", lambda: next(
                (w for w in s.top_levels() if w.getRole() == pyatspi.ROLE_DIALOG and
                 w.name == title and "showing" in s.states(w)), None))
        edit = v.file_name_edit(accessible)
        if focused and s.real_keys:
            wait_for("the file name field to have the focus", lambda: "focused" in s.states(edit))
            s.type(path)
            s.key("Return")
            closed = wait_or_none(lambda: "showing" not in s.states(accessible), 5)
            if f.check(f"{title} dialog takes a typed name with Enter", closed is not None,
                       "" if closed else f"the name field holds {s.text_of(edit)!r}"):
                return
        s.choose_file(accessible, edit, path)
        s.wait_gone(accessible)

    def refocus_main(self):
        """Gives the main window the focus again, as the user's click on it does."""
        main = self.s.main_window()
        if not self.s.has_focus(main):
            self.s.activate(main)
            wait_or_none(lambda: self.s.has_focus(main), 3)

    def send(self, kind, mail):
        """Send by e-mail to the mail program mail (a key of MAIL_PROGRAMS): its compose window
        must come to the front with the focus."""
        s, f, v = self.s, self.f, self.v
        self.refocus_main()
        before = {w["id"] for w in s.windows()}
        runs_before = len(s.mail_runs())
        clicked = time.monotonic()
        self.press(v.button["Send by e-mail"])
        title = "Compose: beach.jpg"
        compose = wait_or_none(lambda: next((w for w in s.windows() if w["title"] == title and
                                             w["id"] not in before), None), WINDOW_WAIT)
        shown = time.monotonic() - clicked
        what = f"{kind} send, {mail} mail program"
        key = f"{kind}_send_{mail.lower()}_mail"
        if not f.check(f"compose window shows ({what})", compose is not None,
                       "" if compose else f"windows {[w['title'] for w in s.windows()]}, mail "
                       f"program's runs {s.mail_runs()[runs_before:]}"):
            self.dismiss_message(f"{key}_message")
            return
        focused = wait_or_none(lambda: s.has_focus(compose), WINDOW_WAIT - shown)
        seconds = time.monotonic() - clicked
        f.figure(f"{key}_compose_shown_s", round(shown, 2))
        f.figure(f"{key}_compose_focus_s", round(seconds, 2) if focused else None)
        s.save_shot(f"{f.case}-{kind}-send-{mail.lower()}-mail")
        # The program waits up to KEEP_FOCUS seconds for the mail program; the compose window
        # must still be in front with the focus after that.
        time.sleep(max(0, clicked + KEEP_FOCUS - time.monotonic()))
        kept = s.has_focus(compose)
        in_front = s.in_front(next(w for w in s.windows() if w["id"] == compose["id"]))
        f.check(f"compose window in front with the focus ({what})",
                focused is not None and kept and in_front,
                (f"focus after {seconds:.2f} s" if focused else "never had the focus") +
                f"; after {KEEP_FOCUS} s the focus is on {s.focused_title()!r} and the compose "
                f"window {'in front' if in_front else 'behind'}")
        runs = wait_or_none(lambda: s.mail_runs()[runs_before:] if any(
            r["event"] == "compose" for r in s.mail_runs()[runs_before:]) else None, 5) or []
        f.figure(f"{key}_program_runs",
                 [{k: r[k] for k in ("event", "remote", "environment", "platform_data")
                   if k in r} for r in runs])
        f.check(f"the mail program got the picture ({what})", any(
            any(a.startswith("mailto:") and "beach.jpg" in a for a in r["arguments"])
            for r in runs if r["event"] == "start"), json.dumps([r["arguments"] for r in runs]))

    def failed_send(self):
        """A mail program that refuses its command line: the message box lies over the window,
        in front with the focus."""
        s, f, v = self.s, self.f, self.v
        s.set_mail_program("sylpheed.desktop")
        self.refocus_main()
        before = {w["id"] for w in s.windows()}
        self.press(v.button["Send by e-mail"])
        box = wait_or_none(lambda: next((w for w in reversed(s.windows()) if w["id"] not in before
                                         and w["pid"] == s.app_process.pid), None), WINDOW_WAIT)
        if not f.check("a failed send shows a message box", box is not None):
            return
        time.sleep(0.5)
        box = next(w for w in s.windows() if w["id"] == box["id"])
        geometry = relation(box, s.main_window())
        f.figure("failure_message_box", geometry)
        s.save_shot(f"{f.case}-failure-message")
        f.check("the failure's message box lies over the main window", lies_over(geometry),
                f"box at {geometry['dialog']}, main window at {geometry['main']}")
        focused = wait_or_none(lambda: s.has_focus(box), 3)
        f.check("the failure's message box has the focus and is in front",
                focused is not None and s.in_front(box), f"focus on {s.focused_title()!r}")
        self.dismiss_message("failure_message", focused and s.real_keys)

    def dismiss_message(self, figure, by_key=False):
        """Records the text of the program's message box, when one shows, as figure and
        closes it: with Enter when by_key, else through its OK button."""
        s = self.s
        alert = wait_or_none(lambda: next((a for a in s.top_levels() if a.getRole() ==
                                           pyatspi.ROLE_ALERT and "showing" in s.states(a)),
                                          None), 5)
        if alert is None:
            return
        self.f.figure(figure, self.v.alert_text(alert))
        if by_key:
            s.key("Return")
        else:
            s.press(s.find_in(alert, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        s.wait_gone(alert)


def wait_or_none(condition, timeout):
    """What condition returns once it is true, or None when it is not within timeout."""
    try:
        return wait_for("", condition, timeout=max(timeout, 0.1), interval=0.05)
    except AssertionError:
        return None


def give_up_root(program, desktop):
    """Run as root, gives root up for the user nobody for the rest of the case, as a desktop
    session does not run as root: first makes the folder of X11's sockets as the system makes
    it at boot (a compositor run by a user refuses one that others may not write), and copies
    what the user must read (the program, the source files, the compositor when it carries a
    file capability that a container may refuse) into a folder of the user's. Screenshots go
    to a folder of the user's under VANTORO_E2E_SHOTS. Returns the program's path."""
    if os.geteuid() != 0:
        return program
    os.makedirs("/tmp/.X11-unix", exist_ok=True)
    os.chmod("/tmp/.X11-unix", 0o1777)
    nobody = pwd.getpwnam("nobody")
    own = tempfile.mkdtemp(prefix="vantoro-session-")
    atexit.register(shutil.rmtree, own, ignore_errors=True)
    program = shutil.copy(program, own)
    for name, path in SOURCES.items():
        SOURCES[name] = shutil.copy(path, own)
    desktop.copy_compositor(own)
    shots = os.environ.get("VANTORO_E2E_SHOTS")
    if shots:
        shots = os.path.join(shots, "sessions")
        os.makedirs(shots, exist_ok=True)
        os.chown(shots, nobody.pw_uid, nobody.pw_gid)
        os.environ["VANTORO_E2E_SHOTS"] = shots
    for path in [own] + [os.path.join(own, n) for n in os.listdir(own)]:
        os.chown(path, nobody.pw_uid, nobody.pw_gid)
    become_unprivileged("nobody")
    return program


def session_case(desktop, platform):
    def case(program):
        program = give_up_root(program, desktop)
        name = f"{desktop.desktop_name.lower().replace('kde', 'kwin')}_" \
               f"{'wayland' if platform == 'wayland' else 'xwayland'}"
        findings = Findings(name)
        try:
            with desktop(program, platform) as s:
                try:
                    Case(s, findings).run()
                finally:
                    try:
                        s.save_shot(f"{name}-end")
                    except Exception as error:  # the case's own error matters more
                        print(f"no screenshot at the end: {error}")
        finally:
            findings.save()
        failed = findings.failed()
        if failed:
            raise AssertionError(f"{len(failed)} check(s) failed: {'; '.join(failed)}")
    return case


CASES = {
    "gnome_wayland": session_case(GnomeDesktop, "wayland"),
    "gnome_xwayland": session_case(GnomeDesktop, "xcb"),
    "kwin_wayland": session_case(KWinDesktop, "wayland"),
    "kwin_xwayland": session_case(KWinDesktop, "xcb"),
}


if __name__ == "__main__":
    sys.exit(run(CASES))
