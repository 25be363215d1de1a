"""kwxutil.open: headers, spikes, events and continuous data as the file holds them."""

import numpy as np
import pytest

import kwxutil
from conftest import info_json, synth
from kwx_files import KwxFile


@pytest.fixture
def built(tmp_path):
    """A recording of every kind of block, with its records as the test wrote them."""
    f = (
        KwxFile(tick_rate=40000, points_per_waveform=4, comment="two units")
        .spike_channels(3)
        .event_channels([("Start", 1), ("Lever", 2)])
        .slow_channels([1000, 2000])
    )
    f.spike(1, 0, 100, [1, -2, 3, 32767])
    f.event(1, 150)
    f.continuous(0, 200, [10, 11, 12])
    f.spike(2, 1, 300, [-32768, 5, 6, 7])
    f.continuous(0, 200 + 3 * 40, [13, 14])  # right after the block before: one fragment
    f.spike(1, -1, 400, [8, 9])  # an unsorted spike, and a shorter waveform
    f.event(2, 40000)
    f.continuous(1, 500, [20, 21])
    f.continuous(0, 10000, [15, 16, 17])  # after a gap: a second fragment
    f.block(9, 0, 0, 41000)  # a type no reader takes, still a timestamp of the file
    f.spike(3, 2, 80000, [])  # a spike without samples
    return f.write(tmp_path / "built.kwx")


def test_every_record_the_test_wrote_comes_back(built):
    with kwxutil.open(built) as rec:
        spikes = rec.spikes()
        assert spikes.timestamps.dtype == np.int64 and spikes.waveforms.dtype == np.int16
        assert spikes.timestamps.tolist() == [100, 300, 400, 80000]
        assert spikes.channels.tolist() == [1, 2, 1, 3]
        assert spikes.units.tolist() == [0, 1, 0, 2]
        assert spikes.waveforms.tolist() == [
            [1, -2, 3, 32767],
            [-32768, 5, 6, 7],
            [8, 9, 0, 0],
            [0, 0, 0, 0],
        ]
        events = rec.events()
        assert events.timestamps.tolist() == [150, 40000]
        assert events.channels.tolist() == [1, 2]

        slow = rec.continuous(0)
        assert slow.samples.tolist() == [10, 11, 12, 13, 14, 15, 16, 17]
        assert slow.fragments.tolist() == [[200, 0, 5], [10000, 5, 3]]
        assert [s.tolist() for s in slow.fragment_samples()] == [[10, 11, 12, 13, 14], [15, 16, 17]]
        assert rec.continuous(1).samples.tolist() == [20, 21]
        assert len(rec.continuous(5).samples) == 0

        assert rec.firstTimestamp == 100 and rec.lastTimestamp == 80000
        assert rec.durationSeconds == pytest.approx((80000 - 100) / 40000)


def test_a_spike_wider_than_those_before_widens_every_row(tmp_path):
    f = KwxFile().spike(0, 0, 1, [1, 2]).spike(0, 0, 2, [3, 4, 5, 6, 7]).spike(0, 0, 3, [8])
    path = f.write(tmp_path / "w.kwx")
    with kwxutil.open(path) as rec:
        assert rec.spikes().waveforms.tolist() == [[1, 2, 0, 0, 0], [3, 4, 5, 6, 7], [8, 0, 0, 0, 0]]


@pytest.mark.parametrize(
    "arguments, timestamps",
    [
        ({"channels": 1}, [100, 400]),
        ({"channels": [2, 3]}, [300, 80000]),
        ({"channels": [7, -1, 100000, 2**40]}, []),
        ({"units": 0}, [100, 400]),
        ({"units": [1, 2]}, [300, 80000]),
        ({"channels": [1, 2], "units": [1]}, [300]),
        ({"start": 300 / 40000}, [300, 400, 80000]),
        ({"stop": 400 / 40000}, [100, 300]),  # stop is not included
        ({"start": 0.005, "stop": 1.0}, [300, 400]),
        ({"start": 3.0}, []),
    ],
)
def test_spike_selections(built, arguments, timestamps):
    with kwxutil.open(built) as rec:
        spikes = rec.spikes(**arguments)
        assert spikes.timestamps.tolist() == timestamps
        assert len(spikes.channels) == len(spikes.units) == len(spikes.waveforms) == len(timestamps)
        assert rec.spikes(waveforms=False, **arguments).waveforms is None


@pytest.mark.parametrize(
    "arguments, timestamps",
    [({"channels": 2}, [40000]), ({"start": 0.5}, [40000]), ({"stop": 1.0}, [150]), ({"channels": [3]}, [])],
)
def test_event_selections(built, arguments, timestamps):
    with kwxutil.open(built) as rec:
        assert rec.events(**arguments).timestamps.tolist() == timestamps


@pytest.mark.parametrize(
    "start_tick, stop_tick, samples, fragments",
    [
        # 40 ticks per sample at 1000 Hz; sample i of a block falls at its timestamp + 40 i.
        (240, None, [11, 12, 13, 14, 15, 16, 17], [[240, 0, 4], [10000, 4, 3]]),
        (241, 10041, [12, 13, 14, 15, 16], [[280, 0, 3], [10000, 3, 2]]),
        (None, 320, [10, 11, 12], [[200, 0, 3]]),
        (400, 10000, [], []),
    ],
)
def test_continuous_samples_are_taken_by_their_own_time(built, start_tick, stop_tick, samples, fragments):
    seconds = lambda t: None if t is None else t / 40000  # noqa: E731
    with kwxutil.open(built) as rec:
        slow = rec.continuous(0, start=seconds(start_tick), stop=seconds(stop_tick))
        assert slow.samples.tolist() == samples
        assert slow.fragments.reshape(-1, 3).tolist() == fragments


def test_headers_carry_the_names_and_values_of_info(built):
    info = info_json(built)
    with kwxutil.open(built) as rec:
        header = {k: list(v) if isinstance(v, tuple) else v for k, v in rec.header.items()}
        assert header == info["header"]
        assert rec.eventChannels == info["eventChannels"]
        assert rec.slowChannels == info["slowChannels"]
        assert rec.length == info["length"]
        assert (rec.firstTimestamp, rec.lastTimestamp) == (info["firstTimestamp"], info["lastTimestamp"])
        assert rec.durationSeconds == info["durationSeconds"]
        assert rec.tick_rate == 40000
        assert rec.ticks_to_seconds(np.array([0, 20000])).tolist() == [0.0, 0.5]
        assert rec.seconds_to_ticks(0.5) == 20000


def test_a_recording_without_blocks_has_no_timestamps(tmp_path):
    with kwxutil.open(KwxFile().write(tmp_path / "empty.kwx")) as rec:
        assert rec.firstTimestamp is None and rec.lastTimestamp is None and rec.durationSeconds == 0.0
        spikes = rec.spikes()
        assert spikes.timestamps.shape == (0,) and spikes.waveforms.shape == (0, 0)
        assert rec.continuous(0).fragments.shape == (0, 3)


@pytest.mark.parametrize("options", [[], ["--slow-channels", "3", "--event-channels", "4", "--seconds", "7"]])
def test_synthetic_recordings_match_the_counts_of_info(tmp_path, options):
    path = synth(tmp_path / "synth.kwx", "--seed", "5", *options)
    info = info_json(path)
    assert info["problems"] == []
    with kwxutil.open(path) as rec:
        spikes = rec.spikes()
        per_channel = {str(c): int(n) for c, n in zip(*np.unique(spikes.channels, return_counts=True))}
        assert per_channel == info["blocks"]["spikeBlocksPerChannel"]
        assert spikes.waveforms.shape == (len(spikes), info["header"]["PointsPerWaveform"])
        events = rec.events()
        per_channel = {str(c): int(n) for c, n in zip(*np.unique(events.channels, return_counts=True))}
        assert per_channel == info["blocks"]["eventBlocksPerChannel"]
        for channel, count in info["blocks"]["continuousSamplesPerChannel"].items():
            slow = rec.continuous(int(channel))
            assert len(slow.samples) == count == slow.fragments[:, 2].sum()
        assert (rec.firstTimestamp, rec.lastTimestamp) == (info["firstTimestamp"], info["lastTimestamp"])


def test_the_context_manager_closes(built):
    with kwxutil.open(built) as rec:
        assert not rec.closed
    assert rec.closed
    with pytest.raises(ValueError, match="closed"):
        rec.spikes()
