"""The example drawing one channel's units writes its picture."""

import os
import subprocess
import sys
from pathlib import Path

from conftest import synth

EXAMPLE = Path(__file__).resolve().parents[1] / "examples" / "draw_units.py"


def run_example(*arguments):
    return subprocess.run(
        [sys.executable, str(EXAMPLE), *map(str, arguments)], capture_output=True, text=True, env=os.environ
    )


def test_draws_a_synthetic_recording_into_a_png(tmp_path):
    recording = synth(tmp_path / "s.kwx", "--seconds", "5", "--event-channels", "2", "--seed", "3")
    for channel in ([], ["--channel", "1"]):
        out = tmp_path / f"units{len(channel)}.png"
        run = run_example(recording, *channel, "--out", out)
        assert run.returncode == 0, run.stderr
        assert out.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and out.stat().st_size > 10000


def test_a_damaged_recording_is_reported_not_drawn(tmp_path):
    recording = tmp_path / "cut.kwx"
    recording.write_bytes(b"\0" * 100)
    run = run_example(recording, "--out", tmp_path / "never.png")
    assert run.returncode == 1 and "7504-byte file header" in run.stderr
    assert not (tmp_path / "never.png").exists()
