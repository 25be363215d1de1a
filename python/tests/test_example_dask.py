"""The Dask example: every recording of a folder extracted on a local cluster
of two worker processes gives the same files as the serial run."""

import pathlib
import subprocess
import sys

from cli_runs import files, synth

EXAMPLE = pathlib.Path(__file__).resolve().parent.parent / "examples" / "extract_folder_dask.py"


def run_example(*args):
    done = subprocess.run([sys.executable, str(EXAMPLE), *map(str, args)],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return done.stdout.split()


def test_a_local_cluster_writes_what_the_serial_run_writes(tmp_path):
    recordings = tmp_path / "recordings"
    recordings.mkdir()
    for seed in range(1, 6):
        synth(recordings / f"rec{seed}.kwx", "--seconds", "4", "--seed", seed,
              "--slow-channels", str(seed))
    (recordings / "notes.txt").write_text("not a recording")

    serial = run_example(recordings, tmp_path / "serial", "--serial")
    on_dask = run_example(recordings, tmp_path / "dask", "--workers", 2)

    names = [f"rec{seed}.ddt" for seed in range(1, 6)]
    assert [pathlib.Path(p).name for p in serial] == names
    assert [pathlib.Path(p).name for p in on_dask] == names
    assert all(pathlib.Path(p).parent == tmp_path / "dask" for p in on_dask)
    expected = files(tmp_path / "serial")
    assert sorted(expected) == names
    assert files(tmp_path / "dask") == expected
