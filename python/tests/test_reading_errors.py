"""Damaged inputs: each read raises kwxutil.ReadError naming the file and the
position in the words `info` lists the problem with, and nothing crashes."""

import random
import struct

import pytest

import kwxutil
from conftest import info_json
from kwx_files import CONTINUOUS, EVENT, SPIKE, KwxFile, block_header, ddt_bytes


def good():
    f = KwxFile().event_channels([("Start", 1)]).slow_channels([1000])
    return f.spike(1, 0, 10, [1, 2, 3, 4]).event(1, 20).continuous(0, 30, [5, 6])


def header_with_counts(spike, event, slow):
    h = bytearray(KwxFile().header_bytes())
    struct.pack_into("<3i", h, 140, spike, event, slow)
    return bytes(h)


def with_int(data, offset, value):
    changed = bytearray(data)
    struct.pack_into("<i", changed, offset, value)
    return bytes(changed)


# name -> the bytes of a recording whose headers are damaged: open() refuses it
DAMAGED_HEADERS = {
    "empty": lambda: b"",
    "header cut short": lambda: good().bytes()[:7000],
    "channel headers cut short": lambda: good().bytes()[: 7504 + 296 + 100],
    "a huge channel count": lambda: header_with_counts(2**31 - 1, 0, 0),
}

# name -> the bytes of a recording with a damaged block: every read stops there
DAMAGED_BLOCKS = {
    "block header cut short": lambda: good().raw(block_header(SPIKE, 1, 0, 40, 1, 4)[:9]).bytes(),
    "samples past the end": lambda: good().raw(block_header(SPIKE, 1, 0, 40, 1, 4) + bytes(6)).bytes(),
    "negative sample count": lambda: good().block(SPIKE, 1, 0, 40, [], 1, -5).bytes(),
    "too many samples": lambda: good().block(SPIKE, 1, 0, 40, [0] * 514, 2, 257).bytes(),
    "spike channel 129": lambda: good().spike(129, 0, 40, [1]).bytes(),
    "unit -2": lambda: good().spike(1, -2, 40, [1]).bytes(),
    "event channel 512": lambda: good().block(EVENT, 512, 0, 40).bytes(),
    "slow channel 128": lambda: good().block(CONTINUOUS, 128, 0, 40, [1, 2]).bytes(),
}


def reads(path):
    """Every read of the package on the file, one after the other."""
    with kwxutil.open(path) as rec:
        assert rec.firstTimestamp is None or rec.firstTimestamp >= 0
        rec.spikes()
        rec.spikes(waveforms=False, channels=[1])
        rec.events()
        rec.continuous(0, start=0.0, stop=1.0)


@pytest.mark.parametrize("name", DAMAGED_BLOCKS)
def test_a_damaged_block_raises_read_error_in_the_words_of_info(tmp_path, name):
    path = tmp_path / "damaged.kwx"
    path.write_bytes(DAMAGED_BLOCKS[name]())
    problems = info_json(path)["problems"]
    with kwxutil.open(path) as rec:
        for read in (rec.spikes, rec.events, lambda: rec.continuous(0), lambda: rec.firstTimestamp):
            with pytest.raises(kwxutil.ReadError) as raised:
                read()
            assert str(raised.value).startswith(f"{path}: ")
            assert str(raised.value)[len(f"{path}: ") :] in problems


@pytest.mark.parametrize("name", DAMAGED_HEADERS)
def test_damaged_headers_are_refused_by_open(tmp_path, name):
    path = tmp_path / "damaged.kwx"
    path.write_bytes(DAMAGED_HEADERS[name]())
    with pytest.raises(kwxutil.ReadError) as raised:
        kwxutil.open(path)
    assert str(raised.value)[len(f"{path}: ") :] in info_json(path)["problems"]


def test_a_missing_file_is_named_as_info_names_it(tmp_path):
    path = tmp_path / "missing.kwx"
    for opening in (kwxutil.open, kwxutil.open_ddt):
        with pytest.raises(kwxutil.ReadError) as raised:
            opening(path)
        assert str(raised.value) == info_json(path)["error"]


DAMAGED_DDT = {
    "too small": lambda: ddt_bytes([], 2)[:100],
    "no channels": lambda: ddt_bytes([[1, 2]], 0),
    "no frequency": lambda: ddt_bytes([[1, 2]], 2, frequency=0.0),
    "data offset past the end": lambda: with_int(ddt_bytes([[1, 2]], 2), 4, 5000),
}


@pytest.mark.parametrize("name", DAMAGED_DDT)
def test_a_ddt_header_that_cannot_be_used_raises_read_error(tmp_path, name):
    path = tmp_path / "damaged.ddt"
    path.write_bytes(DAMAGED_DDT[name]())
    with pytest.raises(kwxutil.ReadError) as raised:
        kwxutil.open_ddt(path)
    assert str(raised.value) == f"{path}: {info_json(path)['problems'][0]}"


def test_mangled_files_never_crash_the_interpreter(tmp_path):
    """Bytes changed or cut at random: every read returns or raises ReadError."""
    original = good().spike(2, 1, 50, [7] * 8).event(1, 60).continuous(0, 70, [1] * 30).bytes()
    generator = random.Random(20)
    path = tmp_path / "mangled.kwx"
    for _ in range(300):
        data = bytearray(original)
        for _ in range(generator.randint(1, 6)):
            at = generator.randrange(7504, len(data))
            data[at] = generator.randrange(256)
        if generator.random() < 0.3:
            data = data[: generator.randrange(len(data) + 1)]
        path.write_bytes(bytes(data))
        try:
            reads(path)
        except kwxutil.ReadError:
            pass
