"""How a function runs: progress, cancel from the progress callable, Ctrl-C,
the GIL released for other threads, two runs at once."""

import os
import pathlib
import subprocess
import sys
import textwrap
import threading

import pytest

import kwxutil
from cli_runs import cli, synth


@pytest.fixture(scope="module")
def big(tmp_path_factory):
    """A recording long enough that a run polls for a cancel many times."""
    folder = tmp_path_factory.mktemp("big")
    return synth(folder / "big.kwx", "--mb", "48", "--spike-channels", "16")


class Stop(Exception):
    pass


def test_progress_goes_from_0_to_1_with_a_status(big, tmp_path):
    calls = []
    kwxutil.save_subset(big, tmp_path / "out.kwx", from_=0,
                        progress=lambda f, s: calls.append((f, s)))
    fractions = [f for f, _ in calls]
    assert len(calls) > 3
    assert fractions == sorted(fractions)
    assert 0.0 <= fractions[0] and fractions[-1] == pytest.approx(1.0)
    assert all(isinstance(s, str) for _, s in calls)


# (id, run on the big recording into `folder`, what may stay after a cancel).
CANCELS = [
    ("subset", lambda src, folder, progress: kwxutil.save_subset(
        src, folder / "out.kwx", from_=0, progress=progress), ["out.kwx"]),
    ("extract-ddt", lambda src, folder, progress: kwxutil.extract_ddt(
        src, folder / "out.ddt", progress=progress), ["out.ddt"]),
]


@pytest.mark.parametrize("run,stays", [c[1:] for c in CANCELS], ids=[c[0] for c in CANCELS])
def test_an_exception_of_the_progress_callable_cancels_the_run(big, tmp_path, run, stays):
    calls = []

    def progress(fraction, status):
        calls.append(fraction)
        if fraction > 0.2:
            raise Stop("enough")

    with pytest.raises(Stop, match="enough"):
        run(big, tmp_path, progress)
    # The run stopped at once: no call after the one that raised.
    assert calls[-1] > 0.2 and all(f <= 0.2 for f in calls[:-1])
    # What stays is what a cancel leaves: the output, whole, holding the data so far.
    assert sorted(p.name for p in tmp_path.iterdir()) == stays
    described = kwxutil.info(tmp_path / stays[0])
    assert described["problems"] == []
    assert 0 < described["durationSeconds"] < kwxutil.info(big)["durationSeconds"] * 0.9


def test_a_cancel_leaves_what_the_command_line_cancel_leaves(big, tmp_path):
    # The command line's cancel report reads the output back; a cancelled
    # Python run leaves an output of which it says the same kind of thing.
    def progress(fraction, status):
        if fraction > 0.3:
            raise Stop

    with pytest.raises(Stop):
        kwxutil.extract_ddt(big, tmp_path / "out.ddt", stripped=tmp_path / "s.kwx",
                            progress=progress)
    info = kwxutil.info(tmp_path / "out.ddt")
    assert info["trailingBytes"] == 0 and info["problems"] == []


CTRL_C = textwrap.dedent("""
    import os, signal, sys, threading, time
    import kwxutil
    started = threading.Event()
    def interrupt():
        started.wait()
        os.kill(os.getpid(), signal.SIGINT)
    threading.Thread(target=interrupt, daemon=True).start()
    began = time.monotonic()
    try:
        kwxutil.save_subset(sys.argv[1], sys.argv[2], from_=0,
                            progress=lambda f, s: f > 0.1 and started.set())
    except KeyboardInterrupt:
        print("KeyboardInterrupt", round(time.monotonic() - began, 3))
    """)


def test_ctrl_c_cancels_the_run_and_raises_keyboard_interrupt(big, tmp_path):
    out = tmp_path / "out.kwx"
    done = subprocess.run([sys.executable, "-c", CTRL_C, str(big), str(out)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("KeyboardInterrupt"), done.stdout + done.stderr
    # As after Ctrl-C on the command line: the output keeps the blocks so far.
    described = kwxutil.info(out)
    assert described["problems"] == []
    assert described["durationSeconds"] < kwxutil.info(big)["durationSeconds"]


def test_other_threads_run_python_while_a_function_works(big, tmp_path):
    finished = threading.Event()
    worker = threading.Thread(target=lambda: (
        kwxutil.save_subset(big, tmp_path / "out.kwx", from_=0), finished.set()))
    worker.start()
    spins = 0
    while not finished.is_set() and worker.is_alive():
        spins += 1
    worker.join()
    assert finished.is_set()
    # Held GIL would let this loop run only at the interpreter's switch interval.
    assert spins > 10000


def test_two_threads_run_two_functions_at_once(big, tmp_path):
    second = synth(tmp_path / "second.kwx", "--mb", "24", "--seed", "5")
    for source in (big, second):
        cli("extract-ddt", source, "-o", tmp_path / (source.stem + ".cli.ddt"))
    errors = []
    progress = {big.stem: [], second.stem: []}

    def extract(source):
        try:
            kwxutil.extract_ddt(source, tmp_path / (source.stem + ".py.ddt"),
                                progress=lambda f, s: progress[source.stem].append(f))
        except BaseException as error:  # noqa: BLE001  (reported below)
            errors.append(error)

    threads = [threading.Thread(target=extract, args=(s,)) for s in (big, second)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    for source in (big, second):
        py = (tmp_path / (source.stem + ".py.ddt")).read_bytes()
        assert py == (tmp_path / (source.stem + ".cli.ddt")).read_bytes()
        assert progress[source.stem][-1] == pytest.approx(1.0)


def test_a_bad_progress_callable_is_an_error_of_the_caller(big, tmp_path):
    with pytest.raises(TypeError):
        kwxutil.save_subset(big, tmp_path / "out.kwx", from_=0, progress=lambda: None)
    # The run was cancelled at its first progress: no half-written leftovers
    # beyond what a cancel leaves.
    assert [p.name for p in tmp_path.iterdir()] in ([], ["out.kwx"])
