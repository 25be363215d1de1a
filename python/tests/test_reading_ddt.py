"""kwxutil.open_ddt: the header, and the samples mapped read-only over the file."""

import numpy as np
import pytest

import kwxutil
from conftest import info_json, synth
from kwx_files import ddt_bytes


def frames(count, channels):
    """Samples distinct across frames and channels, so a misplaced one shows."""
    t = np.arange(count, dtype=np.int64)[:, None]
    c = np.arange(channels, dtype=np.int64)[None, :]
    return ((t * 7 + c * 4099 + 1) % 65536 - 32768).astype(np.int16)


@pytest.mark.parametrize(
    "frame_count, channels, data_offset, trailing",
    [(500, 3, 432, 0), (1, 1, 432, 0), (0, 2, 432, 0), (10, 4, 1000, 0), (20, 2, 432, 3)],
)
def test_samples_are_the_frames_as_written(tmp_path, frame_count, channels, data_offset, trailing):
    expected = frames(frame_count, channels)
    data = ddt_bytes(expected.tolist(), channels, frequency=250.0, data_offset=data_offset)
    path = tmp_path / "f.ddt"
    path.write_bytes(data + bytes(trailing))
    with kwxutil.open_ddt(path) as ddt:
        assert ddt.samples.shape == (frame_count, channels)
        assert ddt.samples.dtype == np.int16
        assert np.array_equal(ddt.samples, expected)
        assert not ddt.samples.flags.writeable
        with pytest.raises(ValueError):
            ddt.samples[..., 0] = 1
        assert ddt.frameCount == frame_count and ddt.trailingBytes == trailing
        assert ddt.frequency == 250.0
        if frame_count:
            assert isinstance(ddt.samples, np.memmap)
    assert ddt.samples.shape[0] == 0  # closing lets the mapping go
    assert path.read_bytes() == data + bytes(trailing)


def test_header_carries_the_names_and_values_of_info(tmp_path):
    path = synth(tmp_path / "s.ddt", "--channels", "5", "--frequency", "2000", "--seconds", "3")
    info = info_json(path)
    ddt = kwxutil.open_ddt(path)
    header = {k: list(v) if isinstance(v, tuple) else v for k, v in ddt.header.items()}
    assert header == info["header"]
    for name in ("length", "frameCount", "durationSeconds", "trailingBytes"):
        assert getattr(ddt, name) == info[name], name
    assert ddt.samples.shape == (info["frameCount"], 5)
    raw = np.fromfile(path, dtype="<i2", offset=info["header"]["DataOffset"]).reshape(-1, 5)
    assert np.array_equal(ddt.samples, raw)
