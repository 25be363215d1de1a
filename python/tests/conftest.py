"""What the tests share: the command line to compare with, and synthetic files made by it."""

import json
import os
import subprocess
from pathlib import Path

import pytest


def cli() -> str:
    program = os.environ.get("KWXUTIL_CLI")
    if not program:
        pytest.skip("KWXUTIL_CLI names no kwxutil-cli to compare with")
    return program


def info_json(path: Path) -> dict:
    """`kwxutil-cli info --json` of a file (its exit status is 1 when it finds problems)."""
    run = subprocess.run([cli(), "info", "--json", str(path)], capture_output=True, text=True)
    assert run.returncode in (0, 1), run.stderr
    return json.loads(run.stdout)


def synth(path: Path, *options: str) -> Path:
    subprocess.run([cli(), "synth", str(path), *options], check=True, capture_output=True)
    return path
