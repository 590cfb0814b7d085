"""A GNOME Shell session of its own for a test: gnome-shell as a headless Wayland compositor
with one virtual monitor and Xwayland, on a session bus and a private system bus started here,
and the Shell's own D-Bus services to look at it and to act in it as a user does:

- org.gnome.Shell.Introspect.GetWindows: the windows and which one has the focus. GNOME Shell
  answers it only to the owner of a portal backend's name, so the test owns
  org.freedesktop.impl.portal.desktop.gnome on its connection first;
- org.gnome.Shell.Screenshot: the screen's pixels, answered only to the owner of
  org.gnome.Screenshot;
- org.gnome.Mutter.RemoteDesktop: real key presses, with a user's timestamp, which a window
  manager weighs when it decides whether a new window may take the focus;
- org.gnome.Shell.Eval (the Shell runs with --unsafe-mode for it): what no public interface
  tells, the start-up sequences behind the top bar's spinner, where windows lie and which one
  each dialog is transient for.

Run by /usr/bin/python3 with Debian's python3-dbus."""

import json
import os
import subprocess
import time

from desktop_session import Missing, find_tool, wait_for

try:
    import dbus
except ImportError as error:
    dbus, DBUS_MISSING = None, error

SHELL = "org.gnome.Shell"
PORTAL_NAME = "org.freedesktop.impl.portal.desktop.gnome"
SCREENSHOT_NAME = "org.gnome.Screenshot"

# X keysyms of the keys the tests press; printable Latin-1 characters are their own keysyms.
KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "space": 0x20,
           "Super_L": 0xFFEB, "Alt_L": 0xFFE9, "Control_L": 0xFFE3, "BackSpace": 0xFF08,
           "F4": 0xFFC1}

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
  </policy>
</busconfig>
"""


def check_tools():
    """Raises Missing, naming the package, when a part of the GNOME session is not installed."""
    find_tool("gnome-shell", "gnome-shell")
    find_tool("Xwayland", "xwayland")
    if dbus is None:
        raise Missing(f"python3-dbus is not installed for /usr/bin/python3 ({DBUS_MISSING})")


def start_system_bus(processes, env, folder):
    """A bus that stands in for the system bus, on a socket in folder, open to everyone: GNOME
    Shell ends at start without any system bus, and the test must not touch the machine's.
    Returns its address."""
    socket = os.path.join(folder, "system_bus_socket")
    config = os.path.join(folder, "system-bus.conf")
    with open(config, "w") as out:
        out.write(SYSTEM_BUS_CONFIG.format(socket=socket))
    bus = processes.spawn([find_tool("dbus-daemon", "dbus-daemon"), f"--config-file={config}",
                           "--nofork", "--print-address"], env, stdout=subprocess.PIPE,
                          text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise AssertionError("the stand-in system bus did not start")
    return address


class GnomeShell:
    """gnome-shell running headless in env (which holds the session bus, XDG_RUNTIME_DIR and
    the private system bus) and the test's connection to it."""

    def __init__(self, processes, env, width, height, log):
        self.env = env
        self.log_path = log.name
        self.process = processes.spawn(
            [find_tool("gnome-shell", "gnome-shell"), "--wayland", "--headless",
             "--unsafe-mode", "--virtual-monitor", f"{width}x{height}"],
            env, stdout=log, stderr=log)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        self.bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        for name in [PORTAL_NAME, SCREENSHOT_NAME]:
            self.bus.request_name(name, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
        try:
            wait_for("GNOME Shell to start", self._shell_ready, timeout=60, interval=0.2)
        except AssertionError as error:
            raise AssertionError(f"{error}; its log ends: {self.log_tail()}") from None
        self.remote = None

    def _shell_ready(self):
        if self.process.poll() is not None:
            raise AssertionError(f"gnome-shell ended with exit code {self.process.returncode}; "
                                 f"its log: {self.log_tail()}")
        if not self.bus.name_has_owner(SHELL):
            return False
        # The Shell answers Eval once its JavaScript has set up the session.
        return self.eval("Main.layoutManager._startingUp") is False

    def log_tail(self, lines=15):
        with open(self.log_path, errors="replace") as log:
            return "".join(log.readlines()[-lines:])

    def _call(self, service, path, interface, method, *args, **kwargs):
        proxy = self.bus.get_object(service, path)
        return getattr(proxy, method)(*args, dbus_interface=interface, **kwargs)

    # ---- what the Shell tells ----

    def eval(self, script):
        """The value of a JavaScript expression evaluated in the Shell, which answers it as
        JSON."""
        ok, answer = self._call(SHELL, "/org/gnome/Shell", SHELL, "Eval", script)
        if not ok:
            raise AssertionError(f"the Shell could not evaluate {script!r}: {answer}")
        return json.loads(answer) if answer else None

    def wayland_display(self):
        return wait_for("the Shell's Wayland display", lambda: self.eval(
            "GLib.getenv('WAYLAND_DISPLAY')"), timeout=20)

    def x_display(self):
        return wait_for("the Shell's Xwayland display", lambda: self.eval(
            "GLib.getenv('DISPLAY')"), timeout=20)

    def introspected_windows(self):
        """The windows as org.gnome.Shell.Introspect tells them: a list of dicts with their id,
        title, app-id, wm-class, client-type (0 Wayland, 1 X11) and has-focus."""
        windows = self._call(SHELL, "/org/gnome/Shell/Introspect", "org.gnome.Shell.Introspect",
                             "GetWindows")
        return [dict({str(k): _plain(v) for k, v in props.items()}, id=int(window_id))
                for window_id, props in windows.items()]

    def focused_window(self):
        """The window with the focus as org.gnome.Shell.Introspect tells it, or None."""
        return next((w for w in self.introspected_windows() if w.get("has-focus")), None)

    def windows(self):
        """Every window from the bottom of the stack to its top, with its frame rectangle, its
        owner's process, the window it is transient for, whether it has the focus, is dimmed (a
        modal dialog attached to it), is such an attached dialog, and whether it may be
        minimised and maximised."""
        return self.eval("""global.display.sort_windows_by_stacking(
            global.get_window_actors().map(a => a.meta_window)).map(w => {
              const r = w.get_frame_rect(), t = w.get_transient_for();
              const actor = w.get_compositor_private();
              const dim = actor && actor.get_effect('gnome-shell-window-dimmer');
              return {id: w.get_id(), title: w.get_title(), pid: w.get_pid(),
                      wm_class: w.get_wm_class(), client: w.get_client_type(),
                      type: w.get_window_type(), x: r.x, y: r.y, width: r.width,
                      height: r.height, focus: w.has_focus(), transient_for: t ? t.get_id() : null,
                      dimmed: !!(dim && dim.enabled), attached: w.is_attached_dialog(),
                      minimize: w.can_minimize(),
                      maximize: w.can_maximize(), decorated: w.decorated,
                      hidden: w.is_hidden(), skip_taskbar: w.skip_taskbar}; })""")

    def startup(self, app_id):
        """The start-up feedback the Shell shows for the application app_id (its desktop entry's
        name): the pending start-up sequences, the application's state (0 stopped, 1 starting,
        2 running), and whether the top bar's spinner turns."""
        return self.eval(f"""(() => {{
            const app = Shell.AppSystem.get_default().lookup_app({json.dumps(app_id)});
            const menu = Main.panel.statusArea.appMenu;
            return {{sequences: Shell.WindowTracker.get_default().get_startup_sequences().map(
                        s => ({{id: s.get_id(), app: s.get_application_id(),
                               wm_class: s.get_wmclass(), completed: s.get_completed()}})),
                    state: app ? app.get_state() : null, busy: app ? app.get_busy() : null,
                    spinner: !!(menu && menu._spinner && menu._spinner._isPlaying),
                    overview: Main.overview.visible}};
            }})()""")

    def screenshot(self, path):
        """Saves what the monitor shows as a PNG at path (a file the Shell's user may write)."""
        ok, written = self._call(SHELL, "/org/gnome/Shell/Screenshot",
                                 "org.gnome.Shell.Screenshot", "Screenshot", False, False, path)
        if not ok:
            raise AssertionError(f"org.gnome.Shell.Screenshot refused a screenshot to {path}")
        return str(written)

    # ---- acting as the user ----

    def _remote_session(self):
        if self.remote is None:
            path = self._call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                              "org.gnome.Mutter.RemoteDesktop", "CreateSession")
            self.remote = self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path)
            self.remote.Start(dbus_interface="org.gnome.Mutter.RemoteDesktop.Session")
        return self.remote

    def keysym(self, keysym, pressed):
        self._remote_session().NotifyKeyboardKeysym(
            dbus.UInt32(keysym), pressed, dbus_interface="org.gnome.Mutter.RemoteDesktop.Session")

    def key(self, *names):
        """Presses and releases each key in turn; "alt+F4" holds the modifiers around it."""
        for name in names:
            *modifiers, key = name.split("+")
            held = [KEYSYMS[{"alt": "Alt_L", "ctrl": "Control_L"}[m]] for m in modifiers]
            for sym in held:
                self.keysym(sym, True)
            code = KEYSYMS.get(key, ord(key) if len(key) == 1 else None)
            self.keysym(code, True)
            self.keysym(code, False)
            for sym in reversed(held):
                self.keysym(sym, False)
            time.sleep(0.03)

    def type(self, text):
        for character in text:
            self.key(character)


def _plain(value):
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte)):
        return int(value)
    return value
