"""Reading recordings and DDT files into numpy arrays.

One walk over the blocks in the compiled core fills each result's arrays; no
Python object is made per block. Times given as arguments are in seconds;
timestamps come back in ticks of the recording's clock (see
:meth:`Recording.ticks_to_seconds` and :func:`ticks_to_seconds`).
"""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Any, Iterable, Optional, Union

import numpy as np

from . import _kwxutil

__all__ = [
    "open",
    "open_ddt",
    "ticks_to_seconds",
    "Recording",
    "Spikes",
    "Events",
    "Continuous",
    "DdtFile",
]

PathLike = Union[str, "os.PathLike[str]"]


def ticks_to_seconds(ticks: Any, tick_rate: int) -> Any:
    """Timestamps in ticks (a number or an array) as seconds at `tick_rate` ticks per second."""
    if tick_rate <= 0:
        raise ValueError(f"a tick rate of {tick_rate} converts no timestamp to seconds")
    if np.isscalar(ticks):
        return ticks / tick_rate
    return np.asarray(ticks, dtype=np.float64) / tick_rate


@dataclass(frozen=True)
class Spikes:
    """Spike blocks in file order.

    timestamps: int64 ticks; channels, units: int16 (an unsorted unit, -1 in
    the file, reads as 0 as in every function of the program); waveforms:
    int16 of shape (spikes, samples), a block with fewer samples than the
    widest padded with zeros, or None when not asked for.
    """

    timestamps: np.ndarray
    channels: np.ndarray
    units: np.ndarray
    waveforms: Optional[np.ndarray]

    def __len__(self) -> int:
        return len(self.timestamps)


@dataclass(frozen=True)
class Events:
    """Event blocks in file order: timestamps (int64 ticks) and channels (int16)."""

    timestamps: np.ndarray
    channels: np.ndarray

    def __len__(self) -> int:
        return len(self.timestamps)


@dataclass(frozen=True)
class Continuous:
    """The samples of one slow channel and the fragments they come in.

    samples: int16, every fragment's samples one after the other.
    fragments: int64 of shape (fragments, 3), one row per run of samples one
    sample period apart: (start tick, index of its first sample in
    `samples`, sample count). Continuous data may have gaps; blocks that
    follow one another without one make a single fragment.
    """

    samples: np.ndarray
    fragments: np.ndarray

    def fragment_samples(self) -> list[np.ndarray]:
        """The samples split by fragment (views, no copies)."""
        return [self.samples[i : i + n] for _, i, n in self.fragments]


def _numbers(value: Optional[Union[int, Iterable[int]]]) -> Optional[list[int]]:
    if value is None:
        return None
    if isinstance(value, (int, np.integer)):
        value = [value]
    # A number no block can carry selects nothing; -1 stands for it.
    return [int(v) if 0 <= int(v) <= 65535 else -1 for v in value]


class Recording:
    """A KWX recording opened by :func:`open`.

    The header fields carry the names ``kwxutil-cli info --json`` gives them:
    ``header`` (Comment, TickRate, SpikeChannelCount, EventChannelCount,
    SlowChannelCount, PointsPerWaveform, Date, Time, EventWaveformMode,
    WaveformRate, LastTimestamp, SlowSampleBits), ``eventChannels`` (name,
    channel), ``slowChannels`` (DigitizingFrequency, Gain, Enabled,
    PreAmpGain), and ``firstTimestamp``, ``lastTimestamp`` (ticks; None
    without blocks) and ``durationSeconds``, which take one walk over the
    blocks the first time one of them is asked for.

    Each read walks the file afresh; a file that the walk finds bad raises
    :class:`kwxutil.ReadError` naming the file and the position, in the
    words of ``info``'s problems. Use it as a context manager, or call
    :meth:`close`, to end its use.
    """

    def __init__(self, path: PathLike) -> None:
        self.path: str = os.fspath(path)
        read = _kwxutil.read_recording_headers(self.path)
        self.length: int = read["length"]
        self.header: dict[str, Any] = read["header"]
        self.eventChannels: list[dict[str, Any]] = read["eventChannels"]
        self.slowChannels: list[dict[str, Any]] = read["slowChannels"]
        self._span: Optional[tuple[Optional[int], Optional[int]]] = None
        self._closed = False

    def __enter__(self) -> "Recording":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return f"<kwxutil.Recording {self.path!r}{' closed' if self._closed else ''}>"

    def close(self) -> None:
        """Ends the use of the recording; reads after it raise ValueError."""
        self._closed = True

    @property
    def closed(self) -> bool:
        return self._closed

    @property
    def tick_rate(self) -> int:
        """Timestamp ticks per second (the header's TickRate)."""
        return int(self.header["TickRate"])

    def _check_open(self) -> None:
        if self._closed:
            raise ValueError(f"{self.path}: the recording is closed")

    def _timestamp_span(self) -> tuple[Optional[int], Optional[int]]:
        if self._span is None:
            self._check_open()
            span = _kwxutil.read_timestamp_span(self.path)
            self._span = (None, None) if span is None else (int(span[0]), int(span[1]))
        return self._span

    @property
    def firstTimestamp(self) -> Optional[int]:
        """The first block's timestamp in ticks; None without blocks."""
        return self._timestamp_span()[0]

    @property
    def lastTimestamp(self) -> Optional[int]:
        """The largest block timestamp in ticks; None without blocks."""
        return self._timestamp_span()[1]

    @property
    def durationSeconds(self) -> float:
        """(largest - first timestamp) / TickRate; 0.0 without blocks or tick rate."""
        first, last = self._timestamp_span()
        if first is None or last is None or self.tick_rate <= 0:
            return 0.0
        return (last - first) / self.tick_rate

    def ticks_to_seconds(self, ticks: Any) -> Any:
        """Timestamps in ticks (a number or an array) as seconds of this recording's clock."""
        return ticks_to_seconds(ticks, self.tick_rate)

    def seconds_to_ticks(self, seconds: float) -> int:
        """Seconds as ticks, truncated toward zero, as the program's functions take times."""
        return int(_kwxutil.seconds_to_ticks(self.tick_rate, float(seconds)))

    def _ticks(self, seconds: Optional[float]) -> Optional[int]:
        return None if seconds is None else self.seconds_to_ticks(seconds)

    def spikes(
        self,
        channels: Optional[Union[int, Iterable[int]]] = None,
        units: Optional[Union[int, Iterable[int]]] = None,
        start: Optional[float] = None,
        stop: Optional[float] = None,
        waveforms: bool = True,
    ) -> Spikes:
        """The spike blocks, in file order.

        channels, units: a number or numbers to take (None: all).
        start, stop: seconds; a block is taken when start <= its time < stop.
        waveforms: False to leave the samples out (faster, less memory).
        """
        self._check_open()
        t, c, u, w = _kwxutil.read_spikes(
            self.path,
            _numbers(channels),
            _numbers(units),
            self._ticks(start),
            self._ticks(stop),
            waveforms,
        )
        return Spikes(t, c, u, w)

    def events(
        self,
        channels: Optional[Union[int, Iterable[int]]] = None,
        start: Optional[float] = None,
        stop: Optional[float] = None,
    ) -> Events:
        """The event blocks, in file order; arguments as for :meth:`spikes`."""
        self._check_open()
        t, c = _kwxutil.read_events(
            self.path, _numbers(channels), self._ticks(start), self._ticks(stop)
        )
        return Events(t, c)

    def continuous(
        self, channel: int, start: Optional[float] = None, stop: Optional[float] = None
    ) -> Continuous:
        """The samples of slow channel `channel`, with the fragments they come in.

        start, stop: seconds; a sample is taken when start <= its time < stop,
        its time being its block's timestamp plus its index times
        TickRate / DigitizingFrequency of the channel's header.
        """
        self._check_open()
        samples, fragments = _kwxutil.read_continuous(
            self.path, int(channel), self._ticks(start), self._ticks(stop)
        )
        return Continuous(samples, fragments)


def open(path: PathLike) -> Recording:  # noqa: A001  (the package's reading entry, like io.open)
    """Opens a KWX recording: its headers now, its blocks when read.

    >>> with kwxutil.open("session.kwx") as rec:
    ...     spikes = rec.spikes(channels=[1], start=10.0, stop=20.0)
    ...     seconds = rec.ticks_to_seconds(spikes.timestamps)

    Raises :class:`kwxutil.ReadError` when the file does not open or ends
    inside its headers.
    """
    return Recording(path)


class DdtFile:
    """A DDT file opened by :func:`open_ddt`.

    ``header`` carries the names ``kwxutil-cli info --json`` gives the fields
    (Version, DataOffset, Frequency, ChannelCount, Date, Time, PreAmpGain,
    Comment, BitsPerSample, ChannelGains); ``frameCount``,
    ``durationSeconds`` and ``trailingBytes`` as there. ``samples`` is a
    read-only numpy.memmap of shape (frames, channels), int16, over the
    file itself: nothing is read until it is used, so files larger than
    memory work.
    """

    def __init__(self, path: PathLike) -> None:
        self.path: str = os.fspath(path)
        read = _kwxutil.read_ddt_header(self.path)
        self.length: int = read["length"]
        self.header: dict[str, Any] = read["header"]
        self.frameCount: int = read["frameCount"]
        self.durationSeconds: float = read["durationSeconds"]
        self.trailingBytes: int = read["trailingBytes"]
        channels = int(self.header["ChannelCount"])
        self.samples: np.ndarray
        if self.frameCount == 0:
            self.samples = np.empty((0, channels), dtype=np.int16)
            self.samples.flags.writeable = False
        else:
            self.samples = np.memmap(
                self.path,
                dtype="<i2",
                mode="r",
                offset=int(self.header["DataOffset"]),
                shape=(self.frameCount, channels),
            )

    @property
    def frequency(self) -> float:
        """Frames per second (the header's Frequency)."""
        return float(self.header["Frequency"])

    def close(self) -> None:
        """Lets the mapping go (it closes once no view of `samples` is left)."""
        self.samples = np.empty((0, int(self.header["ChannelCount"])), dtype=np.int16)

    def __enter__(self) -> "DdtFile":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return f"<kwxutil.DdtFile {self.path!r} {self.frameCount} x {self.header['ChannelCount']}>"


def open_ddt(path: PathLike) -> DdtFile:
    """Opens a DDT file: its header, and its samples mapped as a read-only
    numpy.memmap of shape (frames, channels), int16, in constant time.

    >>> with kwxutil.open_ddt("session.ddt") as ddt:
    ...     first_second = ddt.samples[: int(ddt.frequency)]

    Raises :class:`kwxutil.ReadError` when the file does not open or its
    header cannot be used, in the words of ``info``.
    """
    return DdtFile(path)
