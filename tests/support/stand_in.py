"""Stand-ins for programs in tests: copies of stand-in.sh, which record the arguments of each
run next to themselves. The C++ tests use the same script (StandIn.h)."""

import os
import re
import shutil

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand-in.sh")


def add_stand_in(folder, name):
    """Makes the stand-in folder/name and returns its path."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    shutil.copyfile(SCRIPT, path)
    os.chmod(path, 0o755)
    return path


def complete_runs(path):
    """The numbers of the complete runs of the stand-in at path, in the order they ran."""
    folder, name = os.path.split(path)
    done = re.compile(re.escape(name) + r"\.run-(\d+)\.done")
    return sorted(int(m.group(1)) for m in map(done.fullmatch, os.listdir(folder)) if m)


def recorded_runs(path):
    """The argument lists of the complete runs of the stand-in at path, in the order they ran."""
    runs = []
    for number in complete_runs(path):
        with open(f"{path}.run-{number}") as record:
            runs.append(record.read().splitlines())
    return runs


def recorded_launch_variables(path):
    """The launch variables (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN) that each complete run of
    the stand-in at path was given, as dictionaries, in the order the runs ran."""
    runs = []
    for number in complete_runs(path):
        with open(f"{path}.run-{number}.env") as record:
            runs.append(dict(line.split("=", 1) for line in record.read().splitlines()))
    return runs
