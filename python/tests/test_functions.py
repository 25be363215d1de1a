"""Every function run through Python and through kwxutil-cli with the same
values: the same files with the same bytes, the paths returned, the same
refusals with the same texts, notices as warnings."""

import json
import math
import shutil
import warnings

import pytest

import kwxutil
from cli_runs import cli, files, make_inputs


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    return make_inputs(tmp_path_factory.mktemp("inputs"))


def folder_with_inputs(inputs, tmp_path, name):
    folder = tmp_path / name
    shutil.copytree(inputs, folder)
    return folder


# (id, kwxutil-cli arguments, the same run in Python). Paths are relative:
# both run in a copy of the inputs, and some outputs hold the paths they were given.
RUNS = [
    ("subset-first-mb", ["subset", "a.kwx", "-o", "out.kwx", "--first-mb", "1"],
     lambda: kwxutil.save_subset("a.kwx", "out.kwx", first_mb=1)),
    ("subset-range-zeroed",
     ["subset", "a.kwx", "-o", "out.kwx", "--from", "1.5", "--to", "4", "--zero-timestamps"],
     lambda: kwxutil.save_subset("a.kwx", "out.kwx", from_=1.5, to=4, zero_timestamps=True)),
    ("subset-from-to-end", ["subset", "a.kwx", "-o", "out.kwx", "--from", "2"],
     lambda: kwxutil.save_subset("a.kwx", "out.kwx", from_=2)),
    ("merge-gap", ["merge", "a.kwx", "b.kwx", "-o", "m.kwx", "--gap", "3"],
     lambda: kwxutil.merge(["a.kwx", "b.kwx"], "m.kwx", gap=3)),
    ("merge-no-markers-sorted", ["merge", "b.kwx", "a.kwx", "-o", "m.kwx", "--no-markers", "--sort"],
     lambda: kwxutil.merge(["b.kwx", "a.kwx"], "m.kwx", no_markers=True, sort=True)),
    ("channel-subset-range-times",
     ["channel-subset", "a.kwx", "-o", "c.kwx", "--channels", "2-5", "--start", "1", "--end", "3"],
     lambda: kwxutil.channel_subset("a.kwx", "c.kwx", channels="2-5", start=1, end=3)),
    ("channel-subset-list-events",
     ["channel-subset", "a.kwx", "-o", "c.kwx", "--channel-list", "1-3,7", "--start-event", "1",
      "--end-event", "2", "--no-analog"],
     lambda: kwxutil.channel_subset("a.kwx", "c.kwx", channel_list="1-3,7", start_event=1,
                                    end_event=2, no_analog=True)),
    ("channel-files-header-pca-limit",
     ["channel-files", "a.kwx", "--header", "parts.kwx0", "--pca-limit", "40"],
     lambda: kwxutil.channel_files("a.kwx", header="parts.kwx0", pca_limit=40)),
    ("channel-files-no-pca", ["channel-files", "b.kwx", "--no-pca"],
     lambda: kwxutil.channel_files("b.kwx", no_pca=True)),
    ("extract-ddt-stripped", ["extract-ddt", "a.kwx", "-o", "e.ddt", "--stripped", "s.kwx"],
     lambda: kwxutil.extract_ddt("a.kwx", "e.ddt", stripped="s.kwx")),
    ("ddt-split-channels-base", ["ddt-split-channels", "d.ddt", "--base", "part"],
     lambda: kwxutil.split_ddt_by_channel("d.ddt", base="part")),
    ("ddt-split-channels-no-base", ["ddt-split-channels", "d.ddt", "--base", ""],
     lambda: kwxutil.split_ddt_by_channel("d.ddt", base="")),
    ("ddt-split-time", ["ddt-split-time", "d.ddt", "--seconds", "0.7"],
     lambda: kwxutil.split_ddt_by_time("d.ddt", 0.7)),
    ("unmerge", ["unmerge", "ab.kwx"], lambda: kwxutil.unmerge("ab.kwx")),
]


@pytest.mark.parametrize("args,run", [r[1:] for r in RUNS], ids=[r[0] for r in RUNS])
def test_writes_what_the_command_line_writes(inputs, tmp_path, monkeypatch, args, run):
    # One folder for both runs: the channel files hold the header file's full path.
    folder = folder_with_inputs(inputs, tmp_path, "run")
    before = files(inputs)
    cli(*args, cwd=folder)
    cli_outputs = {n: b for n, b in files(folder).items() if n not in before}
    for name in cli_outputs:
        (folder / name).unlink()
    monkeypatch.chdir(folder)
    returned = run()

    python_outputs = {n: b for n, b in files(folder).items() if n not in before}
    assert cli_outputs, "the command line wrote nothing"
    assert sorted(python_outputs) == sorted(cli_outputs)
    for name, data in cli_outputs.items():
        assert python_outputs[name] == data, f"{name} differs"
    assert sorted(returned) == sorted(python_outputs)
    assert all(isinstance(path, str) for path in returned)
    # The inputs are left as they were.
    assert {n: b for n, b in files(folder).items() if n in before} == before


def test_paths_come_back_in_the_order_written(inputs, tmp_path, monkeypatch):
    monkeypatch.chdir(folder_with_inputs(inputs, tmp_path, "python"))
    assert kwxutil.split_ddt_by_time("d.ddt", 1) == ["d_001.ddt", "d_002.ddt", "d_003.ddt"]
    assert kwxutil.split_ddt_by_channel("d.ddt") == [f"d_ch00{c}.ddt" for c in range(1, 5)]
    names = kwxutil.channel_files("b.kwx")
    assert names[0] == "b.kwx0" and names[1:] == [f"b.kwx00{c}" for c in range(1, 9)]


INFO_FILES = ["a.kwx", "ab.kwx", "d.ddt", "noslow.kwx"]


@pytest.mark.parametrize("name", INFO_FILES)
def test_info_is_the_json_the_command_line_prints(inputs, monkeypatch, name):
    monkeypatch.chdir(inputs)
    printed = cli("info", "--json", name, cwd=inputs).stdout
    assert kwxutil.info(name) == json.loads(printed)


def test_info_of_a_channel_file_and_as_ddt(inputs, tmp_path, monkeypatch):
    folder = folder_with_inputs(inputs, tmp_path, "python")
    monkeypatch.chdir(folder)
    kwxutil.channel_files("b.kwx")
    for args, call in [(["b.kwx003"], lambda: kwxutil.info("b.kwx003")),
                       (["--ddt", "a.kwx"], lambda: kwxutil.info("a.kwx", ddt=True))]:
        printed = cli("info", "--json", *args, cwd=folder, check=False).stdout
        assert call() == json.loads(printed)
    assert kwxutil.info("a.kwx", ddt=True)["problems"]


def test_info_of_a_file_it_cannot_describe_raises_read_error(inputs, monkeypatch):
    monkeypatch.chdir(inputs)
    printed = json.loads(cli("info", "--json", "missing.kwx", cwd=inputs, check=False).stdout)
    with pytest.raises(kwxutil.ReadError) as raised:
        kwxutil.info("missing.kwx")
    assert str(raised.value) == printed["error"]


# (id, kwxutil-cli arguments, the same run in Python, the exception class).
REFUSALS = [
    ("first-mb-zero", ["subset", "a.kwx", "-o", "x.kwx", "--first-mb", "0"],
     lambda: kwxutil.save_subset("a.kwx", "x.kwx", first_mb=0), kwxutil.RefusedError),
    ("range-backwards", ["subset", "a.kwx", "-o", "x.kwx", "--from", "3", "--to", "1"],
     lambda: kwxutil.save_subset("a.kwx", "x.kwx", from_=3, to=1), kwxutil.RefusedError),
    ("range-not-finite", ["subset", "a.kwx", "-o", "x.kwx", "--from", "nan"],
     lambda: kwxutil.save_subset("a.kwx", "x.kwx", from_=math.nan), kwxutil.RefusedError),
    ("range-after-the-end", ["subset", "a.kwx", "-o", "x.kwx", "--from", "60"],
     lambda: kwxutil.save_subset("a.kwx", "x.kwx", from_=60), kwxutil.RefusedError),
    ("missing-input", ["subset", "missing.kwx", "-o", "x.kwx", "--from", "0"],
     lambda: kwxutil.save_subset("missing.kwx", "x.kwx", from_=0), kwxutil.RefusedError),
    ("channels-backwards", ["channel-subset", "a.kwx", "-o", "x.kwx", "--channels", "5-2"],
     lambda: kwxutil.channel_subset("a.kwx", "x.kwx", channels="5-2"), kwxutil.RefusedError),
    ("channel-list-bad-entry", ["channel-subset", "a.kwx", "-o", "x.kwx", "--channel-list", "1,x,200"],
     lambda: kwxutil.channel_subset("a.kwx", "x.kwx", channel_list="1,x,200"),
     kwxutil.RefusedError),
    ("event-channel-out-of-bounds", ["channel-subset", "a.kwx", "-o", "x.kwx", "--start-event", "20"],
     lambda: kwxutil.channel_subset("a.kwx", "x.kwx", start_event=20), kwxutil.RefusedError),
    ("event-channel-not-in-file", ["channel-subset", "a.kwx", "-o", "x.kwx", "--end-event", "9"],
     lambda: kwxutil.channel_subset("a.kwx", "x.kwx", end_event=9), kwxutil.RefusedError),
    ("merge-over-an-input", ["merge", "a.kwx", "b.kwx", "-o", "a.kwx"],
     lambda: kwxutil.merge(["a.kwx", "b.kwx"], "a.kwx"), kwxutil.RefusedError),
    ("merge-other-tick-rate", ["merge", "a.kwx", "fast.kwx", "-o", "x.kwx"],
     lambda: kwxutil.merge(["a.kwx", "fast.kwx"], "x.kwx"), kwxutil.RefusedError),
    ("merge-negative-gap", ["merge", "a.kwx", "b.kwx", "-o", "x.kwx", "--gap", "-1"],
     lambda: kwxutil.merge(["a.kwx", "b.kwx"], "x.kwx", gap=-1), kwxutil.RefusedError),
    ("extract-without-continuous", ["extract-ddt", "noslow.kwx", "-o", "x.ddt"],
     lambda: kwxutil.extract_ddt("noslow.kwx", "x.ddt"), kwxutil.RefusedError),
    ("split-zero-seconds", ["ddt-split-time", "d.ddt", "--seconds", "0"],
     lambda: kwxutil.split_ddt_by_time("d.ddt", 0), kwxutil.RefusedError),
    ("split-negative-seconds", ["ddt-split-time", "d.ddt", "--seconds", "-2"],
     lambda: kwxutil.split_ddt_by_time("d.ddt", -2), kwxutil.RefusedError),
    ("split-a-recording", ["ddt-split-channels", "a.kwx"],
     lambda: kwxutil.split_ddt_by_channel("a.kwx"), kwxutil.RefusedError),
    ("split-empty-path", ["ddt-split-time", "", "--seconds", "1"],
     lambda: kwxutil.split_ddt_by_time("", 1), kwxutil.RefusedError),
    ("unmerge-no-merge", ["unmerge", "a.kwx"],
     lambda: kwxutil.unmerge("a.kwx"), kwxutil.RefusedError),
]


@pytest.mark.parametrize("args,run,error", [r[1:] for r in REFUSALS], ids=[r[0] for r in REFUSALS])
def test_refuses_what_the_command_line_refuses(inputs, tmp_path, monkeypatch, args, run, error):
    folder = folder_with_inputs(inputs, tmp_path, "python")
    done = cli(*args, cwd=folder, check=False)
    assert done.returncode in (1, 2)
    monkeypatch.chdir(folder)
    before = files(folder)
    with pytest.raises(error) as raised:
        run()
    # The CLI's usage errors add a hint line of its own.
    shown = done.stderr.removesuffix("Run with --help for more information.\n").strip()
    if "empty path" in shown:
        shown = "empty path"
    # The core's text as it is (some end in a line break the command line prints too).
    assert str(raised.value).rstrip("\n") == shown
    assert files(folder) == before, "a refused run wrote something"


def test_options_the_command_line_does_not_take_together_are_a_type_error(inputs, monkeypatch):
    monkeypatch.chdir(inputs)
    for call in [lambda: kwxutil.save_subset("a.kwx", "x.kwx"),
                 lambda: kwxutil.save_subset("a.kwx", "x.kwx", first_mb=1, to=2),
                 lambda: kwxutil.channel_subset("a.kwx", "x.kwx", start=1, start_event=1),
                 lambda: kwxutil.channel_subset("a.kwx", "x.kwx", channels="1", channel_list="2")]:
        with pytest.raises(TypeError):
            call()


def test_a_notice_becomes_a_warning_and_the_run_goes_on(inputs, tmp_path, monkeypatch):
    folder = folder_with_inputs(inputs, tmp_path, "python")
    printed = cli("ddt-split-time", "d.ddt", "--seconds", "50", "--base", "cli", cwd=folder).stderr
    monkeypatch.chdir(folder)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        written = kwxutil.split_ddt_by_time("d.ddt", 50, base="py")
    assert written == ["py_001.ddt"]
    assert [str(w.message) for w in caught] == [printed.strip()]
    assert caught[0].category is kwxutil.RunWarning
    assert caught[0].filename == __file__  # names the caller's line
    assert (folder / "py_001.ddt").read_bytes() == (folder / "cli_001.ddt").read_bytes()


def test_a_warning_turned_into_an_error_raises_it(inputs, tmp_path, monkeypatch):
    monkeypatch.chdir(folder_with_inputs(inputs, tmp_path, "python"))
    with warnings.catch_warnings():
        warnings.simplefilter("error", kwxutil.RunWarning)
        with pytest.raises(kwxutil.RunWarning):
            kwxutil.split_ddt_by_time("d.ddt", 50)


def test_paths_may_be_path_objects(inputs, tmp_path):
    folder = folder_with_inputs(inputs, tmp_path, "python")
    written = kwxutil.save_subset(folder / "a.kwx", folder / "x.kwx", from_=1, to=2)
    assert written == [str(folder / "x.kwx")]
