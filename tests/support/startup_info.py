"""X11 start-up notification as a test sees it: the messages that a launcher ("new:") and the
started program ("remove:", once its window shows) send to the root window, by which a
desktop shows and ends its start-up feedback for X11 programs (freedesktop's startup
notification: _NET_STARTUP_INFO messages, 20 bytes each, up to a zero byte).

Run by /usr/bin/python3 with Debian's python3-xlib."""

import threading
import time

from desktop_session import Missing

try:
    from Xlib import X, display, error
except ImportError as missing:
    X, XLIB_MISSING = None, missing


class StartupInfoWatch:
    """Records the start-up messages on an X display's root window, from now on, in a thread
    of its own."""

    def __init__(self, display_name):
        if X is None:
            raise Missing(f"python3-xlib is not installed for /usr/bin/python3 ({XLIB_MISSING})")
        self.display = display.Display(display_name)
        self.display.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self.first = self.display.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.further = self.display.intern_atom("_NET_STARTUP_INFO")
        self.display.sync()
        self.lock = threading.Lock()
        # (time.monotonic(), kind, ID) of each complete message: kind is "new", "change" or
        # "remove".
        self.messages = []
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        partial = {}
        while True:
            try:
                event = self.display.next_event()
            except error.ConnectionClosedError:
                return  # the session has ended
            if event.type != X.ClientMessage:
                continue
            if event.client_type == self.first:
                partial[event.window.id] = b""
            elif event.client_type != self.further or event.window.id not in partial:
                continue
            chunk = bytes(event.data[1])
            partial[event.window.id] += chunk.split(b"\0")[0]
            if b"\0" in chunk:
                self._add(partial.pop(event.window.id).decode(errors="replace"))

    def _add(self, message):
        kind, _, fields = message.partition(":")
        identity = next((field[3:].strip('"') for field in fields.split()
                         if field.startswith("ID=")), None)
        with self.lock:
            self.messages.append((time.monotonic(), kind.strip(), identity))

    def pending(self):
        """The start-ups announced and not yet ended: the feedback a desktop shows now."""
        with self.lock:
            started = [m[2] for m in self.messages if m[1] == "new"]
            ended = {m[2] for m in self.messages if m[1] == "remove"}
        return [identity for identity in started if identity not in ended]

    def last_end(self):
        """When the last start-up ended (time.monotonic()), or None."""
        with self.lock:
            return max((t for t, kind, _ in self.messages if kind == "remove"), default=None)

    def seen(self, since):
        """The messages seen, with their seconds after the time since."""
        with self.lock:
            return [(round(t - since, 2), kind, identity) for t, kind, identity in self.messages]
