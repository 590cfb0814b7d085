"""A desktop of its own for a test that runs programs with windows: an X display (Xvfb), a
session bus with the accessibility bus, a window manager, screenshots, and waiting for things
to happen. Shared by the end-to-end tests (tests/e2e), the mail program runs
(tests/mail-clients) and the shell scripts that start the program on a scratch display.

As a command, for shell scripts:

    desktop_session.py xvfb WIDTHxHEIGHT

becomes an Xvfb on a free display with a WIDTHxHEIGHT screen, and writes the display's number
and a newline to standard output once the server takes connections."""

import glob
import os
import pwd
import shutil
import signal
import subprocess
import sys
import time

# ctest reads this exit code as a skipped test.
SKIP = 77

AT_SPI_BUS_LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher",
                        "/usr/lib/at-spi2-core/at-spi-bus-launcher"]


class Missing(Exception):
    """A tool the test needs is not installed."""


def find_tool(name, package=None):
    """The path of the program name; raises Missing, naming it and its package, without it."""
    path = shutil.which(name)
    if path is None:
        raise Missing(f"{name} is not installed" + (f" (package {package})" if package else
                                                    " (scripts/install-deps.sh installs it)"))
    return path


def find_bus_launcher():
    for path in AT_SPI_BUS_LAUNCHERS:
        if os.access(path, os.X_OK):
            return path
    raise Missing("at-spi-bus-launcher (package at-spi2-core) is not installed")


def wait_for(what, condition, timeout=10.0, interval=0.02):
    """Polls condition until it returns something true, and returns that; fails after timeout.
    An error while asking (an accessible that went away as a window closed) counts as not yet."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
        except AssertionError:
            raise
        except Exception as error:
            value, last_error = None, error
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}" +
                                 (f" (last error: {last_error})" if last_error else ""))
        time.sleep(interval)


class Processes:
    """The servers started for a test. Each runs in a process group of its own, so that ending
    it ends what it started too; they are ended in the reverse order of their start."""

    def __init__(self):
        self.started = []

    def spawn(self, argv, env, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=env, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def end_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self.started.clear()


def xvfb_command(width, height, display_fd):
    """Xvfb on a display of its own choosing, which it writes into the file display_fd once it
    takes connections: no race for a display number with other servers starting."""
    return [find_tool("Xvfb", "xvfb"), "-displayfd", str(display_fd), "-screen", "0",
            f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"]


def start_xvfb(processes, width, height):
    """Starts Xvfb with a screen of width x height and returns its display name (":N")."""
    read_end, write_end = os.pipe()
    try:
        processes.spawn(xvfb_command(width, height, write_end), os.environ,
                        pass_fds=[write_end])
    finally:
        os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise AssertionError("Xvfb did not start")
    return ":" + number


def start_session_bus(processes, env):
    """Starts a session bus and returns its address."""
    bus = processes.spawn([find_tool("dbus-daemon", "dbus-daemon"), "--session", "--nofork",
                           "--print-address"], env, stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise AssertionError("the session bus did not start")
    return address


def start_accessibility_bus(processes, env):
    """Starts the accessibility bus on the session bus of env; AT-SPI clients and the programs
    find it there."""
    processes.spawn([find_bus_launcher(), "--launch-immediately"], env)


def start_openbox(processes, env, folder):
    """Starts openbox on env's display and returns once it handles events."""
    # openbox runs its startup command when it has set itself up, key bindings included, just
    # before it handles events.
    ready = os.path.join(folder, "window-manager-ready")
    processes.spawn([find_tool("openbox", "openbox"), "--sm-disable", "--startup",
                     f"{find_tool('touch')} {ready}"], env)
    wait_for("the window manager", lambda: os.path.exists(ready), timeout=20)


def _wayland_socket(processes, env, compositor):
    """Waits for the compositor's socket in env's private XDG_RUNTIME_DIR and returns its name
    (for WAYLAND_DISPLAY); fails when the compositor ends first."""
    def socket():
        if processes.started[-1].poll() is not None:
            raise AssertionError(f"{compositor} ended with exit code "
                                 f"{processes.started[-1].returncode}")
        found = [path for path in glob.glob(os.path.join(env["XDG_RUNTIME_DIR"], "wayland-*"))
                 if not path.endswith(".lock")]
        return os.path.basename(found[0]) if found else None
    return wait_for(f"{compositor}'s Wayland socket", socket, timeout=20)


def start_mutter(processes, env, width, height, log):
    """Starts GNOME's compositor without a screen or X11, with one virtual monitor of width x
    height, on env's session bus (which it needs); returns its WAYLAND_DISPLAY. Its messages go
    to the file log."""
    processes.spawn([find_tool("mutter", "mutter"), "--wayland", "--no-x11", "--headless",
                     "--virtual-monitor", f"{width}x{height}"], env, stdout=log, stderr=log)
    return _wayland_socket(processes, env, "mutter")


def start_sway(processes, env, width, height, scale, log):
    """Starts sway on wlroots' headless backend with one output of width x height device pixels
    at scale, new windows floating at their own size and without borders, their top-left corner
    at (100, 40) logical pixels, a whole device pixel at the scales 1, 1.25, 1.5 and 2 (at a
    fraction of one, sway would resample the whole window); returns its
    WAYLAND_DISPLAY and its SWAYSOCK. Its messages go to the file log. sway does not run as
    root."""
    config = os.path.join(env["XDG_RUNTIME_DIR"], "sway.config")
    with open(config, "w") as out:
        out.write(f"output HEADLESS-1 mode {width}x{height} scale {scale}\n"
                  "xwayland disable\n"
                  "default_border none\n"
                  "default_floating_border none\n"
                  "for_window [app_id=\".*\"] floating enable, move position 100 40\n")
    env = dict(env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1")
    processes.spawn([find_tool("sway", "sway"), "--config", config], env, stdout=log, stderr=log)
    display = _wayland_socket(processes, env, "sway")
    ipc = wait_for("sway's IPC socket", lambda: glob.glob(
        os.path.join(env["XDG_RUNTIME_DIR"], "sway-ipc.*.sock")))
    return display, ipc[0]


def become_unprivileged(user="nobody"):
    """When this process runs as root, gives root up for user for the rest of its life (and
    that of all it starts after), as programs that refuse to run as root need."""
    if os.geteuid() != 0:
        return
    entry = pwd.getpwnam(user)
    os.setgroups([])
    os.setgid(entry.pw_gid)
    os.setuid(entry.pw_uid)


class Screenshot:
    """A screen's pixels, 8-bit RGB in rows from the top."""

    def __init__(self, ppm):
        """From a binary PPM (P6, maximum 255), which both ImageMagick and grim write."""
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            if ppm[at:at + 1] == b"#":
                at = ppm.index(b"\n", at)
                continue
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError(f"not an 8-bit binary PPM: {fields}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = ppm[at + 1:]
        if len(self.pixels) != self.width * self.height * 3:
            raise AssertionError(f"a {self.width} x {self.height} screenshot of "
                                 f"{len(self.pixels)} bytes")

    @classmethod
    def of_x_screen(cls, env):
        """The whole screen of env's X display."""
        return cls(subprocess.run([find_tool("import", "imagemagick"), "-window", "root",
                                   "-depth", "8", "ppm:-"], env=env, check=True,
                                  capture_output=True).stdout)

    @classmethod
    def of_wayland_output(cls, env):
        """What the Wayland compositor of env shows on its outputs (grim; wlroots compositors)."""
        return cls(subprocess.run([find_tool("grim", "grim"), "-t", "ppm", "-"], env=env,
                                  check=True, capture_output=True).stdout)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def rows(self, x, y, width, height):
        """A rectangle's pixels as RGB bytes."""
        return b"".join(self.pixels[((y + row) * self.width + x) * 3:
                                    ((y + row) * self.width + x + width) * 3]
                        for row in range(height))

    def colours(self, x, y, width, height):
        """The set of colours in a rectangle."""
        data = self.rows(x, y, width, height)
        return {data[i:i + 3] for i in range(0, len(data), 3)}

    def save_png(self, path):
        subprocess.run([find_tool("convert", "imagemagick"), "-size",
                        f"{self.width}x{self.height}", "-depth", "8", "rgb:-", path],
                       input=self.pixels, check=True)


def main(argv):
    if len(argv) == 3 and argv[1] == "xvfb" and argv[2].count("x") == 1:
        width, height = argv[2].split("x")
        try:
            command = xvfb_command(int(width), int(height), sys.stdout.fileno())
        except (ValueError, Missing) as error:
            print(f"{argv[0]}: {error}", file=sys.stderr)
            return 2
        sys.stdout.flush()
        os.execv(command[0], command)
    print(f"usage: {argv[0]} xvfb WIDTHxHEIGHT", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
