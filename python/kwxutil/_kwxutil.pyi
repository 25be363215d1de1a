"""The compiled core of the kwxutil package (type stubs for editors)."""

from collections.abc import Callable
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

# The program's functions (kwxutil/_functions.py documents them). Each returns
# the paths it wrote.
_Progress = Optional[Callable[[float, str], Any]]

def save_subset(src: str, output: str, first_mb: Optional[int], from_: Optional[float],
                to: Optional[float], zero_timestamps: bool, sync: bool = False,
                progress: _Progress = None) -> list[str]: ...
def merge(inputs: list[str], output: str, gap: int, no_markers: bool, sort: bool,
          sync: bool = False, progress: _Progress = None) -> list[str]: ...
def channel_subset(src: str, output: str, channels: Optional[str], channel_list: Optional[str],
                   start: Optional[float], start_event: Optional[int], end: Optional[float],
                   end_event: Optional[int], no_analog: bool, sync: bool = False,
                   progress: _Progress = None) -> list[str]: ...
def channel_files(src: str, header: Optional[str], no_pca: bool, pca_limit: int,
                  sync: bool = False, progress: _Progress = None) -> list[str]: ...
def extract_ddt(src: str, output: str, stripped: Optional[str], sync: bool = False,
                progress: _Progress = None) -> list[str]: ...
def split_ddt_by_channel(src: str, base: Optional[str], sync: bool = False,
                         progress: _Progress = None) -> list[str]: ...
def split_ddt_by_time(src: str, seconds: float, base: Optional[str], sync: bool = False,
                      progress: _Progress = None) -> list[str]: ...
def unmerge(merged: str, base: Optional[str], sync: bool = False,
            progress: _Progress = None) -> list[str]: ...
def info_json(path: str, ddt: bool = False) -> str: ...
