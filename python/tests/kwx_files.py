"""Small KWX and DDT files built byte by byte for the tests, in the order of
their layouts (all numbers little-endian):

    KwxFile(tick_rate=40000).slow_channels([1000]).spike(1, 0, 400, [1, 2, 3]).write(path)
"""

from __future__ import annotations

import struct
from pathlib import Path
from typing import Sequence

FILE_HEADER_SIZE = 7504
SPIKE_CHANNEL_HEADER_SIZE = 1020
EVENT_CHANNEL_HEADER_SIZE = 296
SLOW_CHANNEL_HEADER_SIZE = 296
BLOCK_HEADER_SIZE = 16
DDT_HEADER_SIZE = 432

SPIKE, EVENT, CONTINUOUS = 1, 4, 5


def block_header(kind: int, channel: int, unit: int, ticks: int, waveform_count: int, words: int) -> bytes:
    """Type, TimestampHigh, TimestampLow, Channel, Unit, WaveformCount, WordsPerWaveform."""
    high, low = (ticks >> 32) & 0xFFFF, ticks & 0xFFFFFFFF
    return struct.pack("<hHIhhhh", kind, high, low, channel, unit, waveform_count, words)


class KwxFile:
    """A recording: the file header, the channel-header sections, then blocks in the order added."""

    def __init__(
        self, tick_rate: int = 40000, points_per_waveform: int = 4, comment: str = "built by a test"
    ) -> None:
        self.tick_rate = tick_rate
        self.points_per_waveform = points_per_waveform
        self.comment = comment
        self.date = (2026, 12, 16, 9, 30, 15)
        self.spike_channel_count = 0
        self.event_channels_: list[tuple[str, int]] = []
        self.slow_channels_: list[tuple[int, int, int, int]] = []
        self.blocks = bytearray()
        self.last_timestamp = 0.0

    def spike_channels(self, count: int) -> "KwxFile":
        self.spike_channel_count = count
        return self

    def event_channels(self, names_and_channels: Sequence[tuple[str, int]]) -> "KwxFile":
        self.event_channels_ = list(names_and_channels)
        return self

    def slow_channels(
        self, frequencies: Sequence[int], gain: int = 2, enabled: int = 1, pre_amp_gain: int = 1000
    ) -> "KwxFile":
        self.slow_channels_ = [(f, gain, enabled, pre_amp_gain) for f in frequencies]
        return self

    def block(
        self,
        kind: int,
        channel: int,
        unit: int,
        ticks: int,
        samples: Sequence[int] = (),
        waveform_count: int | None = None,
        words: int | None = None,
    ) -> "KwxFile":
        count = (1 if samples else 0) if waveform_count is None else waveform_count
        words = len(samples) if words is None else words
        self.blocks += block_header(kind, channel, unit, ticks, count, words)
        self.blocks += struct.pack(f"<{len(samples)}h", *samples)
        self.last_timestamp = max(self.last_timestamp, ticks + 1.0)
        return self

    def spike(self, channel: int, unit: int, ticks: int, samples: Sequence[int] = ()) -> "KwxFile":
        return self.block(SPIKE, channel, unit, ticks, samples)

    def event(self, channel: int, ticks: int) -> "KwxFile":
        return self.block(EVENT, channel, 0, ticks)

    def continuous(self, channel: int, ticks: int, samples: Sequence[int]) -> "KwxFile":
        return self.block(CONTINUOUS, channel, 0, ticks, samples)

    def raw(self, data: bytes) -> "KwxFile":
        self.blocks += data
        return self

    def header_bytes(self) -> bytes:
        h = bytearray(FILE_HEADER_SIZE)
        h[0:8] = bytes(range(0xA0, 0xA8))
        comment = self.comment.encode()[:127]
        h[8 : 8 + len(comment)] = comment
        struct.pack_into(
            "<5i",
            h,
            136,
            self.tick_rate,
            self.spike_channel_count,
            len(self.event_channels_),
            len(self.slow_channels_),
            self.points_per_waveform,
        )
        struct.pack_into("<6i", h, 160, *self.date)
        struct.pack_into("<iid", h, 184, 0, self.tick_rate, self.last_timestamp)
        h[203] = 12
        return bytes(h)

    def bytes(self) -> bytes:
        out = bytearray(self.header_bytes())
        out += bytes(SPIKE_CHANNEL_HEADER_SIZE) * self.spike_channel_count
        for name, channel in self.event_channels_:
            record = bytearray(EVENT_CHANNEL_HEADER_SIZE)
            record[0 : len(name)] = name.encode()
            struct.pack_into("<i", record, 32, channel)
            out += record
        for frequency, gain, enabled, pre_amp_gain in self.slow_channels_:
            record = bytearray(SLOW_CHANNEL_HEADER_SIZE)
            struct.pack_into("<4i", record, 36, frequency, gain, enabled, pre_amp_gain)
            out += record
        return bytes(out + self.blocks)

    def data_offset(self) -> int:
        return (
            FILE_HEADER_SIZE
            + SPIKE_CHANNEL_HEADER_SIZE * self.spike_channel_count
            + EVENT_CHANNEL_HEADER_SIZE * (len(self.event_channels_) + len(self.slow_channels_))
        )

    def write(self, path: Path) -> Path:
        Path(path).write_bytes(self.bytes())
        return Path(path)


def ddt_bytes(
    frames: Sequence[Sequence[int]],
    channels: int,
    frequency: float = 1000.0,
    data_offset: int = DDT_HEADER_SIZE,
    comment: str = "test ddt",
) -> bytes:
    """A DDT file: the 432-byte header, then int16 frames of `channels` samples each."""
    h = bytearray(DDT_HEADER_SIZE)
    struct.pack_into("<iidi6ii", h, 0, 102, data_offset, frequency, channels, 2026, 12, 16, 9, 0, 0, 1000)
    h[48 : 48 + len(comment)] = comment.encode()
    h[176] = 12
    for c in range(64):
        h[177 + c] = 10 + c
    out = bytearray(h) + bytes(max(0, data_offset - DDT_HEADER_SIZE))
    for frame in frames:
        out += struct.pack(f"<{len(frame)}h", *frame)
    return bytes(out)
