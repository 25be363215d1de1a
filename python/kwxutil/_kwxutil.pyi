"""The compiled core of the kwxutil package (type stubs for editors)."""

from typing import Any, Optional

import numpy as np
import numpy.typing as npt

# Reading (kwxutil._reading wraps these).

def read_recording_headers(path: str) -> dict[str, Any]:
    """The file, channel and slow channel headers of a KWX recording."""

def read_timestamp_span(path: str) -> Optional[tuple[int, int]]:
    """(first, largest) block timestamp in ticks, or None without blocks."""

def read_spikes(
    path: str,
    channels: Optional[list[int]],
    units: Optional[list[int]],
    start: Optional[int],
    stop: Optional[int],
    waveforms: bool,
) -> tuple[
    npt.NDArray[np.int64],
    npt.NDArray[np.int16],
    npt.NDArray[np.int16],
    Optional[npt.NDArray[np.int16]],
]:
    """(timestamps, channels, units, waveforms or None) of the spike blocks taken."""

def read_events(
    path: str, channels: Optional[list[int]], start: Optional[int], stop: Optional[int]
) -> tuple[npt.NDArray[np.int64], npt.NDArray[np.int16]]:
    """(timestamps, channels) of the event blocks taken."""

def read_continuous(
    path: str, channel: int, start: Optional[int], stop: Optional[int]
) -> tuple[npt.NDArray[np.int16], npt.NDArray[np.int64]]:
    """(samples, fragments x (start tick, first index, count)) of one slow channel."""

def read_ddt_header(path: str) -> dict[str, Any]:
    """The header of a DDT file and the frames it holds."""

def seconds_to_ticks(tick_rate: int, seconds: float) -> int:
    """TickRate x seconds, truncated toward zero and clamped to int64."""
