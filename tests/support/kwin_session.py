"""A KWin session of its own for a test: kwin_wayland on its virtual backend with its own
Xwayland, on the test's session bus, and what the test asks of it:

- the windows, from the bottom of the stack to its top, with the one that has the focus, where
  each lies and which window a dialog is transient for: a small KWin script, loaded over D-Bus
  (org.kde.kwin.Scripting), prints them as one JSON line to KWin's log, where the test reads it;
- screenshots from org.kde.KWin.ScreenShot2, which KWin answers to a program whose desktop
  entry lists the interface in X-KDE-DBUS-Restricted-Interfaces, as Spectacle's does. KWin
  finds that entry by the program's path, and Debian's python3.11.desktop names the system's
  Python: a copy of the interpreter of the session's own, with an entry of its own, takes them,
  running this file as a command:

    kwin_session.py screenshot PATH     (in the session's environment)

Run by /usr/bin/python3 with Debian's python3-dbus."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from desktop_session import Missing, find_tool, wait_for

try:
    import dbus
except ImportError as error:
    dbus, DBUS_MISSING = None, error

KWIN_PATH = "/usr/bin/kwin_wayland"
# kwin_wayland to run: Debian's carries the file capability cap_sys_resource, which a container
# may refuse to grant ("Operation not permitted" at exec); a copy without it runs the same.
kwin_binary = KWIN_PATH

SNAPSHOT_MARK = "VANTORO-KWIN-WINDOWS"
SNAPSHOT_SCRIPT = """
// KWin 6 (Debian 13) calls them windows, KWin 5 clients.
var list = workspace.windowList ? workspace.windowList() : workspace.clientList(), out = [];
var active = workspace.activeWindow !== undefined ? workspace.activeWindow
                                                  : workspace.activeClient;
for (var i = 0; i < list.length; i++) {
    var c = list[i], g = c.frameGeometry, t = c.transientFor;
    out.push({id: String(c.internalId), title: c.caption, pid: c.pid,
              wm_class: String(c.resourceClass), x: g.x, y: g.y, width: g.width,
              height: g.height, focus: c === active,
              transient_for: t ? String(t.internalId) : null, minimize: c.minimizable,
              maximize: c.maximizable, modal: c.modal, skip_taskbar: c.skipTaskbar,
              stacking: c.stackingOrder, decorated: !c.noBorder,
              wayland: !c.windowId});
}
print("%s %s " + JSON.stringify(out));
"""
ACTIVATE_SCRIPT = """
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; i++) {
    if (String(list[i].internalId) == %s) {
        if (workspace.activeWindow !== undefined)
            workspace.activeWindow = list[i];
        else
            workspace.activeClient = list[i];
    }
}
"""


def check_tools():
    """Raises Missing, naming the package, when a part of the KWin session is not installed."""
    if not os.path.exists(KWIN_PATH):
        raise Missing("kwin_wayland is not installed (package kwin-wayland)")
    find_tool("Xwayland", "xwayland")
    kde_tool("kioclient", "kde-cli-tools")
    kde_tool("kbuildsycoca", "libkf5service-bin or libkf6service-bin")
    if dbus is None:
        raise Missing(f"python3-dbus is not installed for /usr/bin/python3 ({DBUS_MISSING})")


def kde_tool(name, package):
    """The path of a KDE Frameworks tool: its name carries the Frameworks' major version (5 on
    Debian 12, 6 or none on Debian 13)."""
    for version in ["6", "5", ""]:
        path = shutil.which(name + version)
        if path:
            return path
    raise Missing(f"{name}5 or {name}6 is not installed (package {package})")


def plasma_version():
    """The major version of KDE's Frameworks that KWin belongs to, for KDE_SESSION_VERSION
    (xdg-utils picks KDE's tools by it; KWin 6 crashes at start in a session that says 5)."""
    return "6" if shutil.which("kbuildsycoca6") else "5"


def copy_without_capability(folder):
    """Runs KWin from a copy in folder from now on: the copy carries no file capability."""
    global kwin_binary
    check_tools()
    kwin_binary = shutil.copy(KWIN_PATH, folder)


class KWin:
    """kwin_wayland running headless in env (which holds the session bus and XDG_RUNTIME_DIR)
    and the test's connection to it. Its messages go to the file log; folder is the session's
    home."""

    def __init__(self, processes, env, width, height, log, folder):
        self.log_path = log.name
        self.folder = folder
        self.env = env
        self.screenshooter = self._allow_screenshots(env, folder)
        # KWin looks that entry up in KDE's cache of desktop entries: made now, it holds it
        # from the first screenshot on.
        subprocess.run([kde_tool("kbuildsycoca", "libkf5service-bin"), "--noincremental"],
                       env=env, capture_output=True, check=True)
        # KWin starts the programs on its command line once Wayland and Xwayland serve, with
        # DISPLAY set to its Xwayland: this one writes it down. Its log carries what the
        # scripts print.
        ready = os.path.join(folder, "kwin-ready")
        # KWin 6 (Debian 13) crashes at start when told it runs in a full KDE session
        # (KDE_FULL_SESSION with KDE_SESSION_VERSION) without Plasma's own parts installed:
        # only the programs started in the session are told.
        kwin_env = {k: v for k, v in env.items() if k != "KDE_FULL_SESSION"}
        kwin_env["QT_LOGGING_RULES"] = "kwin_scripting.debug=true"
        announce = os.path.join(folder, "announce-displays")
        with open(announce, "w") as out:
            out.write(f'#!/bin/sh\necho "$DISPLAY $WAYLAND_DISPLAY" > {ready}.part\n'
                      f"mv {ready}.part {ready}\n")
        os.chmod(announce, 0o755)
        self.process = processes.spawn(
            [kwin_binary, "--virtual", "--xwayland", "--no-lockscreen", "--width", str(width),
             "--height", str(height), announce], kwin_env, stdout=log, stderr=log)
        try:
            wait_for("KWin with its Xwayland", lambda: self._ended() or os.path.exists(ready),
                     timeout=60, interval=0.1)
        except AssertionError as error:
            raise AssertionError(f"{error}; its log ends: {self.log_tail()}") from None
        with open(ready) as displays:
            self.x_display, self.wayland_display = displays.read().split()
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        self.scripts = 0

    def _ended(self):
        if self.process.poll() is not None:
            raise AssertionError(f"kwin_wayland ended with exit code {self.process.returncode}; "
                                 f"its log ends: {self.log_tail()}")
        return False

    @staticmethod
    def _allow_screenshots(env, folder):
        """A copy of the Python interpreter in folder with a desktop entry that lets it take
        screenshots; returns its path."""
        python = shutil.copy(os.path.realpath(sys.executable),
                             os.path.join(folder, "vantoro-test-screenshots"))
        applications = os.path.join(env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "vantoro-test-screenshots.desktop"), "w") as out:
            out.write("[Desktop Entry]\nType=Application\nName=Test screenshots\n"
                      f"Exec={python}\n"
                      "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n")
        return python

    def log_tail(self, lines=15):
        with open(self.log_path, errors="replace") as log:
            return "".join(log.readlines()[-lines:])

    def _call(self, path, interface, method, *args, **kwargs):
        return getattr(self.bus.get_object("org.kde.KWin", path), method)(
            *args, dbus_interface=interface, **kwargs)

    def run_script(self, text):
        """Loads the KWin script text and runs it; returns the name it was loaded under."""
        self.scripts += 1
        name = f"vantoro-test-{self.scripts}"
        path = os.path.join(self.folder, name + ".js")
        with open(path, "w") as out:
            out.write(text)
        self._call("/Scripting", "org.kde.kwin.Scripting", "loadScript", path, name,
                   signature="ss")
        self._call("/Scripting", "org.kde.kwin.Scripting", "start")
        return name

    def windows(self):
        """The managed windows from the bottom of the stack to its top: id, title, pid, frame
        rectangle, focus, the window each is transient for, whether it may be minimised and
        maximised."""
        with open(self.log_path, errors="replace") as log:
            log.seek(0, os.SEEK_END)
            start = log.tell()
        tag = f"{time.monotonic_ns()}"
        name = self.run_script(SNAPSHOT_SCRIPT % (SNAPSHOT_MARK, tag))
        prefix = f"{SNAPSHOT_MARK} {tag} "

        def printed():
            with open(self.log_path, errors="replace") as log:
                log.seek(start)
                for line in log:
                    at = line.find(prefix)
                    if at >= 0 and line.endswith("\n"):
                        return [json.loads(line[at + len(prefix):])]
            return None
        try:
            found = wait_for("KWin's list of windows", printed, timeout=10, interval=0.01)[0]
        finally:
            self._call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", name,
                       signature="s")
        for window in found:
            # KWin tells windows of the same title apart by a number after it.
            window["title"] = re.sub(r" <\d+>\u200e?$", "", window["title"])
        return sorted(found, key=lambda w: w["stacking"])

    def activate(self, window_id):
        """Gives the window the focus and brings it to the front, as a click on it does."""
        self.run_script(ACTIVATE_SCRIPT % json.dumps(window_id))

    def screenshot(self, path):
        """Saves the whole screen as a PNG at path; returns None when done, else why not."""
        # The copy finds the system's modules where the system's interpreter does.
        taken = subprocess.run(
            [self.screenshooter, os.path.abspath(__file__), "screenshot", path],
            env=dict(self.env, PYTHONHOME=sys.base_prefix), capture_output=True, text=True)
        return taken.stderr.strip() or f"exit code {taken.returncode}" if taken.returncode \
            else None


def capture(bus):
    """The screen's pixels and KWin's description of them, or None when KWin refuses."""
    read_end, write_end = os.pipe()
    try:
        result = bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                introspect=False).CaptureWorkspace(
            {"native-resolution": True}, dbus.types.UnixFd(write_end),
            dbus_interface="org.kde.KWin.ScreenShot2", signature="a{sv}h")
    except dbus.DBusException as error:
        os.close(read_end)
        if error.get_dbus_name() == "org.kde.KWin.ScreenShot2.Error.NoAuthorized":
            return None
        raise AssertionError(f"KWin took no screenshot: {error.get_dbus_message()}") from None
    finally:
        os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        return pipe.read(), result


def save_screenshot(path):
    """Saves the whole screen of the session this process runs in as a PNG at path."""
    bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    # A KDE program that starts another may rebuild the cache in which KWin looks up the
    # caller's desktop entry: while it does, KWin refuses.
    pixels, result = wait_for("KWin to take a screenshot", lambda: capture(bus), timeout=5,
                              interval=0.2)
    width, height, stride = int(result["width"]), int(result["height"]), int(result["stride"])
    rows = b"".join(pixels[y * stride:y * stride + width * 4] for y in range(height))
    with tempfile.NamedTemporaryFile(suffix=".bgra") as raw:
        raw.write(rows)
        raw.flush()
        # QImage's 32-bit formats lie in memory as B, G, R, A on this byte order.
        subprocess.run([find_tool("convert", "imagemagick"), "-size", f"{width}x{height}",
                        "-depth", "8", f"bgra:{raw.name}", "-alpha", "off", path], check=True)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "screenshot":
        sys.exit(f"usage: {sys.argv[0]} screenshot PATH")
    try:
        save_screenshot(sys.argv[2])
    except AssertionError as error:
        sys.exit(str(error))
