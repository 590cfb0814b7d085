"""The world an end-to-end test of Vantoro runs in: its own X display (Xvfb) with a window
manager, or a headless Wayland compositor, a session bus with the accessibility bus, and the
built program started in it. Controls are found as a screen reader finds them, over AT-SPI, and
used as a person does, with real input events from xdotool (on X11) or through their accessible
actions (under Wayland, which xdotool does not reach).

Run by /usr/bin/python3, which has Debian's pyatspi."""

import atexit
import glob
import json
import os
import pwd
import re
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_session import (SKIP, Missing, Processes, Screenshot,  # noqa: E402,F401
                             become_unprivileged, find_tool, start_accessibility_bus,
                             start_mutter, start_openbox, start_session_bus, start_sway,
                             start_xvfb, wait_for)

try:
    import pyatspi
except ImportError as error:  # the session says so when it starts, naming the package
    pyatspi, PYATSPI_MISSING = None, error

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 800
# Debian's default font, for which the window's fixed layout was drawn, as the user's first
# choice of sans-serif font: other fonts that a machine has installed (Noto Sans, Cantarell) do
# not change the layout the cases check.
LAYOUT_FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="strong">
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>
</fontconfig>
"""


def use_layout_font(config_home):
    """Makes DejaVu Sans the sans-serif font of the programs whose configuration folder is
    config_home."""
    os.makedirs(os.path.join(config_home, "fontconfig"), exist_ok=True)
    with open(os.path.join(config_home, "fontconfig", "fonts.conf"), "w") as conf:
        conf.write(LAYOUT_FONTS_CONF)


# The ids a desktop's launcher gives the program it starts (the startup notification id and the
# xdg-activation token): the program's own, never to be passed on.
LAUNCH_VARIABLES = {"DESKTOP_STARTUP_ID": "launcher-1-host-vantoro-1_TIME1",
                    "XDG_ACTIVATION_TOKEN": "launcher-token-of-vantoro"}

QT_WAYLAND_PLUGINS = "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"
QT_WAYLAND_CLIENT = "/usr/lib/*/libQt6WaylandClient.so.6"


def reachable_by_others(path):
    """Whether a user other than the owner may go through every folder down to path."""
    folder = os.path.dirname(os.path.abspath(path))
    while True:
        if not os.stat(folder).st_mode & stat.S_IXOTH:
            return False
        if folder == "/":
            return True
        folder = os.path.dirname(folder)


def qt_draws_fractional_scales():
    """Whether Qt's Wayland client speaks wp_fractional_scale_v1 (Qt 6.5 and later): without
    it Qt draws at the next whole scale and the compositor shrinks the window, blurred."""
    for path in glob.glob(QT_WAYLAND_CLIENT):
        with open(path, "rb") as library:
            if b"wp_fractional_scale_manager_v1" in library.read():
                return True
    return False


class Session:
    """Xvfb, a window manager, a session bus and the accessibility bus, all started here and
    ended on exit. Usable as a context manager."""

    def __init__(self, program, screen=(SCREEN_WIDTH, SCREEN_HEIGHT), scale=None):
        """A session for program on an X screen of screen (width, height) device pixels; with
        scale, Qt draws the program at that many device pixels per logical pixel."""
        self.tools = {name: find_tool(name) for name in ["xdotool", "xprop", "xwininfo"]}
        self._set_up(program, screen, scale)

    def _set_up(self, program, screen, scale):
        self.program = program
        self.screen = screen
        self.scale = scale
        self.processes = Processes()
        self.app_process = None
        if pyatspi is None:
            raise Missing(f"python3-pyatspi is not installed for /usr/bin/python3 "
                          f"({PYATSPI_MISSING})")

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="vantoro-e2e-")
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        self._prepare_home()
        self.env["DISPLAY"] = start_xvfb(self.processes, *self.screen)
        self._start_buses()
        start_openbox(self.processes, self.env, self.home)
        # The first key from xdotool switches the server's keyboard to the XTEST one, which
        # makes openbox grab its key bindings again; a key pressed meanwhile (Alt+F4) would miss
        # them. Have the switch happen now, long before the program starts.
        self.xdotool("key", "shift")

    def _prepare_home(self):
        """The environment of the session's programs: folders of their own under the home."""
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "LANG": "C.UTF-8",
            "TMPDIR": os.path.join(self.home, "tmp"),
        }
        # A sanitizer build of the program reads its options from these. Qt's X11 platform
        # calls libxkbcommon-x11, which hands strndup a string without its terminating zero:
        # strict string checks would stop every start there.
        self.env.update({key: value for key, value in os.environ.items()
                         if key.split("_")[0] in ("ASAN", "UBSAN", "LSAN")})
        if "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] = self.env["ASAN_OPTIONS"].replace(
                "strict_string_checks=1", "strict_string_checks=0")
        for folder in ["config", "data", "cache", "tmp"]:
            os.makedirs(os.path.join(self.home, folder), exist_ok=True)
        use_layout_font(self.env["XDG_CONFIG_HOME"])

    def _start_buses(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(self.processes, self.env)
        start_accessibility_bus(self.processes, self.env)
        # pyatspi finds the accessibility bus through the session bus of this process, which
        # it looks up when first asked for the desktop.
        os.environ.update(self.env)

    def __exit__(self, kind, value, trace):
        if self.app_process is not None and self.app_process.poll() is None:
            self.app_process.kill()
            self.app_process.wait()
        self.processes.end_all()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    # ---- the program ----

    def use_kde_settings(self, text):
        """Gives the program the settings text as Plasma gives them to Qt programs: Qt's KDE
        theme reads them from kdeglobals."""
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "kdeglobals"), "w") as settings:
            settings.write(text)
        self.env.update({"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5"})

    def use_kde_font(self, family, points):
        """Gives the program family at points as its font."""
        self.use_kde_settings(f"[General]\nfont={family},{points:g},-1,5,50,0,0,0,0,0\n")

    def program_env(self, path_first=None):
        """The program's environment, with the folder path_first ahead on its PATH."""
        env = dict(self.env)
        # As a desktop's launcher starts it: with the ids of its own start, which no program it
        # starts may be given.
        env.update(LAUNCH_VARIABLES)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        if self.scale:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        if path_first:
            env["PATH"] = path_first + ":" + env["PATH"]
        return env

    def start_program(self, cwd, path_first=None):
        """Starts the program in folder cwd, with the folder path_first ahead on its PATH, and
        waits until its main window is shown and known on the accessibility bus."""
        self.app_process = subprocess.Popen([self.program], cwd=cwd,
                                            env=self.program_env(path_first),
                                            stdin=subprocess.DEVNULL)
        self._await_mapping()
        self.app = wait_for("Vantoro on the accessibility bus", self._find_app, timeout=20)
        # Qt presents a plain top-level widget as a client area: the filler role.
        self.window = wait_for("the main window", lambda: self.find_in(
            self.app, pyatspi.ROLE_FILLER, "Vantoro", showing=True))
        return self.app

    def _await_mapping(self):
        # Where the window is the moment it is mapped, to see that it does not move after.
        window_id = wait_for("the window to be mapped", lambda: self.run_text(
            "xdotool", "search", "--onlyvisible", "--pid", str(self.app_process.pid),
            "--name", "^Vantoro$").split(), timeout=20, interval=0.005)[0]
        self.first_position = self.client_position(window_id)
        self.window_id = window_id

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.app_process.pid:
                    return app
            except Exception:
                continue
        return None

    def client_geometry(self, window_id):
        """The screen position and size of a window's client area, as the X server has it (in
        device pixels)."""
        info = self.run_text("xwininfo", "-id", window_id)
        values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return tuple(int(values[key]) for key in ["Absolute upper-left X",
                                                  "Absolute upper-left Y", "Width", "Height"])

    def client_position(self, window_id):
        return self.client_geometry(window_id)[:2]

    def client_origin(self):
        """Where the main window's client area starts on the screen, in device pixels."""
        return self.client_position(self.window_id)

    def active_window(self):
        """The window the window manager holds active (_NET_ACTIVE_WINDOW), or None."""
        answer = self.run_text("xprop", "-root", "_NET_ACTIVE_WINDOW").split("#")
        try:
            return int(answer[1].split(",")[0].strip(), 16)
        except (IndexError, ValueError):
            return None

    def run_text(self, *argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True).stdout

    def exit_code(self, timeout=10):
        """The program's exit code once it has ended; fails saying whether its window is still
        there when it does not end in time."""
        try:
            return self.app_process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            still = self.run_text("xdotool", "search", "--onlyvisible", "--pid",
                                   str(self.app_process.pid), "--name", "^Vantoro$").split()
            raise AssertionError(f"the program did not end within {timeout} s; its window is "
                                 f"{'still shown' if still else 'gone'}")

    # ---- finding controls ----

    def find_in(self, root, role, name=None, showing=False):
        """The first accessible under root (breadth first) with role (a pyatspi.ROLE_ constant,
        not a role name: those differ between at-spi versions) and name, or None."""
        queue = [root]
        while queue:
            node = queue.pop(0)
            try:
                if node.getRole() == role and (name is None or node.name == name):
                    if not showing or node.getState().contains(pyatspi.STATE_SHOWING):
                        return node
                queue.extend(child for child in node if child is not None)
            except Exception:
                continue
        return None

    def find_all(self, root, role):
        found, queue = [], [root]
        while queue:
            node = queue.pop(0)
            try:
                if node.getRole() == role:
                    found.append(node)
                queue.extend(child for child in node if child is not None)
            except Exception:
                continue
        return found

    def control(self, role, name, timeout=10):
        return wait_for(f"{role} '{name}'", lambda: self.find_in(self.app, role, name, True),
                        timeout)

    def top_levels(self):
        return [child for child in self.app if child is not None]

    def wait_window(self, role, name=None, timeout=10):
        """A top-level window of the program that is showing and active, so that keys go to it:
        a dialog or message box."""
        def look():
            for child in self.top_levels():
                try:
                    state = child.getState()
                    if child.getRole() == role and (name is None or child.name == name) and \
                            state.contains(pyatspi.STATE_SHOWING) and \
                            state.contains(pyatspi.STATE_ACTIVE):
                        return child
                except Exception:
                    continue
            return None
        return wait_for(f"a {role} window '{name}'", look, timeout)

    def wait_gone(self, node, timeout=10):
        def gone():
            try:
                return not node.getState().contains(pyatspi.STATE_SHOWING)
            except Exception:
                return True
        wait_for(f"{node} to close", gone, timeout)

    # ---- reading ----

    @staticmethod
    def extents(node):
        box = node.queryComponent().getExtents(0)  # screen coordinates
        return box.x, box.y, box.width, box.height

    @staticmethod
    def text_of(node):
        text = node.queryText()
        return text.getText(0, -1)

    def states(self, node):
        return {pyatspi.stateToString(s) for s in node.getState().getStates()}

    def focused(self):
        """The accessible that has the keyboard focus in the program's showing windows."""
        for top in self.top_levels():
            queue = [top]
            while queue:
                node = queue.pop(0)
                try:
                    if node.getState().contains(pyatspi.STATE_FOCUSED):
                        return node
                    queue.extend(child for child in node if child is not None)
                except Exception:
                    continue
        return None

    # ---- acting ----

    def xdotool(self, *arguments):
        subprocess.run([self.tools["xdotool"], *arguments], env=self.env, check=True)

    def click(self, node):
        """Clicks the middle of node: the accessibility bus tells logical pixels, the X server
        takes device pixels."""
        x, y, width, height = self.extents(node)
        ratio = self.scale or 1
        self.xdotool("mousemove", str(round((x + width / 2) * ratio)),
                     str(round((y + height / 2) * ratio)), "click", "1")

    def press(self, node):
        """Presses a button or a link as a person does."""
        self.click(node)

    def choose_file(self, dialog, edit, name):
        """Types name into the file dialog's name field edit and accepts it with Enter."""
        wait_for("the file name field to have the focus", lambda: "focused" in self.states(edit))
        self.key("ctrl+a")
        self.type(name)
        self.key("Return")

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "10", text)

    def screenshot(self):
        return Screenshot.of_x_screen(self.env)


class WaylandSession(Session):
    """The program under a Wayland compositor started here without a screen: mutter (GNOME's)
    or sway (wlroots'), with a session bus and the accessibility bus. xdotool does not reach
    Wayland: buttons are pressed through their accessible action and file names set as
    editable text, as a screen reader may. sway refuses to run as root: run as root, the whole
    case gives root up for the user nobody first."""

    def __init__(self, program, compositor, screen=(1800, 1200), scale=None):
        """A session for program under compositor ("mutter" or "sway") with an output of
        screen (width, height) device pixels; sway shows it at scale."""
        self.compositor = compositor
        find_tool(compositor, compositor)
        if compositor == "sway":
            find_tool("swaymsg", "sway")
            find_tool("grim", "grim")
        if not glob.glob(QT_WAYLAND_PLUGINS):
            raise Missing("Qt's Wayland platform plugin is not installed (package qt6-wayland)")
        if scale and scale != int(scale) and not qt_draws_fractional_scales():
            raise Missing("Qt's Wayland client lacks wp_fractional_scale_v1 for a scale of "
                          f"{scale} (it needs Qt 6.5 or later)")
        self._set_up(program, screen, scale)

    def __enter__(self):
        if self.compositor == "sway" and os.geteuid() == 0:
            self._give_up_root()
        return super().__enter__()

    def _give_up_root(self):
        nobody = pwd.getpwnam("nobody")
        # nobody may not reach the build folder (a clone under /root, or in a folder mktemp
        # made): it runs a copy of the program, and of the leak checker's suppressions, from a
        # folder of its own, removed when the case ends.
        own = tempfile.mkdtemp(prefix="vantoro-e2e-")
        atexit.register(shutil.rmtree, own, ignore_errors=True)
        self.program = shutil.copy(self.program, own)
        options = os.environ.get("LSAN_OPTIONS", "")
        suppressions = re.search(r"suppressions=([^:]+)", options)
        if suppressions:
            copy = shutil.copy(suppressions.group(1), own)
            os.environ["LSAN_OPTIONS"] = options.replace(suppressions.group(0),
                                                         "suppressions=" + copy)
        os.chown(own, nobody.pw_uid, nobody.pw_gid)
        # Screenshots kept go to a folder the user may write, when it can reach it.
        shots = os.environ.pop("VANTORO_E2E_SHOTS", None)
        if shots and reachable_by_others(shots):
            shots = os.path.join(shots, "unprivileged")
            os.makedirs(shots, exist_ok=True)
            os.chown(shots, nobody.pw_uid, nobody.pw_gid)
            os.environ["VANTORO_E2E_SHOTS"] = shots
        become_unprivileged("nobody")

    def _start(self):
        self._prepare_home()
        self._start_buses()
        log = open(os.path.join(self.home, self.compositor + ".log"), "w")
        if self.compositor == "mutter":
            self.env["WAYLAND_DISPLAY"] = start_mutter(self.processes, self.env, *self.screen,
                                                       log)
        else:
            self.env["WAYLAND_DISPLAY"], self.env["SWAYSOCK"] = start_sway(
                self.processes, self.env, *self.screen, self.scale or 1, log)

    def program_env(self, path_first=None):
        env = super().program_env(path_first)
        env["QT_QPA_PLATFORM"] = "wayland"
        # The compositor tells the scale.
        env.pop("QT_SCALE_FACTOR", None)
        return env

    def _await_mapping(self):
        pass  # no window ids: the window is found on the accessibility bus

    def client_origin(self):
        """Where sway shows the main window, in device pixels: its place in sway's tree is in
        logical ones."""
        tree = json.loads(self.run_text("swaymsg", "-t", "get_tree"))
        queue = [tree]
        while queue:
            node = queue.pop(0)
            if node.get("pid") == self.app_process.pid and node.get("app_id"):
                ratio = self.scale or 1
                return (round((node["rect"]["x"] + node["window_rect"]["x"]) * ratio),
                        round((node["rect"]["y"] + node["window_rect"]["y"]) * ratio))
            queue += node.get("nodes", []) + node.get("floating_nodes", [])
        raise AssertionError("sway does not show the program's window")

    def press(self, node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise AssertionError(f"{node.name!r} cannot be pressed; its actions are {names}")
        action.doAction(names.index("Press"))

    def choose_file(self, dialog, edit, name):
        """Sets the file dialog's name field to name and presses its Open or Save button."""
        edit.queryEditableText().setTextContents(name)
        wait_for(f"the file name {name!r}", lambda: self.text_of(edit) == name)
        accept = "Save" if dialog.name.startswith("Save") else "Open"
        self.press(wait_for(f"the dialog's {accept} button", lambda: self.find_in(
            dialog, pyatspi.ROLE_PUSH_BUTTON, accept, showing=True)))

    def screenshot(self):
        return Screenshot.of_wayland_output(self.env)


def run(cases, argv=None):
    """Runs the named case of cases (a dict of name to function taking the program's path);
    exits with SKIP and a message naming the missing tool when one is missing."""
    argv = argv if argv is not None else sys.argv
    if len(argv) != 3 or argv[2] not in cases:
        print(f"usage: {argv[0]} PROGRAM CASE, CASE one of {', '.join(cases)}", file=sys.stderr)
        return 2
    try:
        cases[argv[2]](os.path.abspath(argv[1]))
    except Missing as missing:
        print(f"SKIPPED: {missing}")
        return SKIP
    print(f"{argv[2]}: passed")
    return 0
