#!/usr/bin/python3
"""A mail program for the session tests: a GTK application, single instance as most mail
programs are, that opens a compose window titled "Compose: SUBJECT" for each mailto: address
or --compose it is given. A second start hands its command line to the running one, which opens
the next compose window, as a warm send meets it.

    mail_stand_in.py --log FILE [--x11] [--exit CODE] [ARGUMENT ...]

Each start appends one JSON line to FILE: the process, the arguments, and the start-up
environment it was given (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN), as the starting process
saw them and, for a handed-on command line, as the running instance received them. With
--x11 it runs under Xwayland; with --exit CODE it records and ends with CODE at once, as a mail
program that refuses its command line."""

import json
import os
import sys
import time
import urllib.parse

STARTUP_VARIABLES = ["DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"]


def record(log, entry):
    with open(log, "a") as out:
        out.write(json.dumps(entry) + "\n")


def subject_of(arguments):
    for i, argument in enumerate(arguments):
        if argument.startswith("mailto:"):
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(argument).query)
            return (query.get("subject") or [""])[0]
        if argument in ("--subject", "--compose") and i + 1 < len(arguments):
            return subject_of([arguments[i + 1]]) if argument == "--compose" else arguments[i + 1]
    return ""


def main():
    arguments = sys.argv[1:]
    log = arguments[arguments.index("--log") + 1]
    del arguments[arguments.index("--log"):arguments.index("--log") + 2]
    started = {"event": "start", "pid": os.getpid(), "time": time.time(),
               "arguments": [a for a in arguments if a != "--x11"],
               "environment": {name: os.environ.get(name) for name in STARTUP_VARIABLES}}
    if "--exit" in arguments:
        started["exit"] = int(arguments[arguments.index("--exit") + 1])
        record(log, started)
        return started["exit"]
    record(log, started)

    application_id = "example.vantoro.TestMail"
    if "--x11" in arguments:
        # As a mail program that runs under Xwayland in a Wayland session (Thunderbird in
        # Debian 12 does).
        os.environ["GDK_BACKEND"] = "x11"
        application_id += "X11"
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gio, Gtk

    app = Gtk.Application(application_id=application_id,
                          flags=Gio.ApplicationFlags.HANDLES_COMMAND_LINE)

    def compose(application, command_line):
        given = [str(a) for a in command_line.get_arguments()[1:]]
        # The running instance's own command line carries no platform data.
        platform = command_line.get_platform_data() or {}
        if not isinstance(platform, dict):
            platform = platform.unpack()
        received = {"event": "compose", "pid": os.getpid(), "time": time.time(),
                    "remote": command_line.get_is_remote(),
                    "arguments": [a for a in given if a not in ("--log", log, "--x11")],
                    "platform_data": {key: platform[key] for key in
                                      ["desktop-startup-id", "activation-token"]
                                      if key in platform}}
        window = Gtk.ApplicationWindow(application=application)
        window.set_title("Compose: " + subject_of(given))
        window.set_default_size(480, 320)
        entry = Gtk.Entry()
        entry.set_text("To:")
        window.add(entry)
        window.show_all()
        window.present()
        record(log, received)
        return 0

    app.connect("command-line", compose)
    return app.run([sys.argv[0], *sys.argv[1:]])


if __name__ == "__main__":
    sys.exit(main())
