"""Running kwxutil-cli beside the Python functions: synthetic inputs, and the
files a run leaves in a folder."""

import os
import pathlib
import subprocess

CLI = os.environ.get("KWXUTIL_CLI", "kwxutil-cli")


def cli(*args, cwd=None, check=True):
    """Runs kwxutil-cli; the finished process (text output)."""
    done = subprocess.run([CLI, *map(str, args)], cwd=cwd, capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"kwxutil-cli {' '.join(map(str, args))}: {done.stderr}")
    return done


def synth(path, *options):
    cli("synth", path, *options)
    return path


def files(folder):
    """Every file in `folder` by name: its bytes."""
    return {p.name: p.read_bytes() for p in pathlib.Path(folder).iterdir() if p.is_file()}


def make_inputs(folder):
    """The inputs the tables name, written into `folder`: two recordings of
    the same settings, one without continuous channels, a DDT file and a merge
    of the two recordings."""
    folder = pathlib.Path(folder)
    synth(folder / "a.kwx", "--seconds", "6", "--spike-channels", "8")
    synth(folder / "b.kwx", "--seconds", "3", "--spike-channels", "8", "--seed", "2")
    synth(folder / "noslow.kwx", "--seconds", "2", "--slow-channels", "0")
    synth(folder / "fast.kwx", "--seconds", "2", "--tick-rate", "20000")
    synth(folder / "d.ddt", "--seconds", "3", "--channels", "4")
    cli("merge", "a.kwx", "b.kwx", "-o", "ab.kwx", cwd=folder)
    return folder
