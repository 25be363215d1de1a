"""The program's functions, run on files as ``kwxutil-cli`` runs them.

Each function takes paths and the values of the ``kwxutil-cli`` subcommand of
the same name (the keyword arguments are named and defaulted like its
options), writes the same bytes, and returns the paths it wrote.

While a function runs:

* the GIL is released, so other Python threads go on (two functions on
  different files run at once from two threads);
* ``progress``, when given, is called as ``progress(fraction, status_text)``
  with a fraction from 0.0 to 1.0; an exception it raises cancels the run and
  is raised again once the run has stopped;
* Ctrl-C cancels the run as it cancels ``kwxutil-cli``: what stays on disk is
  what a cancel leaves (the subcommand's help says what), then
  ``KeyboardInterrupt`` is raised.

What the run says:

* a notice (the run goes on) becomes a warning of the class
  :class:`RunWarning`, once the run is over;
* an error raises a subclass of :class:`kwxutil.Error` with the program's text
  (several errors one per line): :class:`kwxutil.RefusedError` when the values
  or the inputs were refused, before any output was written (the same
  refusals and texts as the command line) or on the way (a merged file that
  does not fit the others); once writing began, :class:`kwxutil.WriteError`
  when the system failed to write an output ("Cannot write file ...", "There
  is not enough disk space ...") and :class:`kwxutil.ReadError` when it failed
  to read an input or found it broken ("Error reading file ...", "Invalid
  timestamp ..."). Whatever a failed run leaves is what the command line leaves.

Calling with options the command line does not allow together (``first_mb``
with a time range, ``start`` with ``start_event``, ...) raises ``TypeError``.
"""

from __future__ import annotations

import json
import os
from collections.abc import Callable, Iterable
from typing import Any, Optional, Union

from . import _kwxutil

__all__ = [
    "RunWarning",
    "Progress",
    "save_subset",
    "merge",
    "channel_subset",
    "channel_files",
    "extract_ddt",
    "split_ddt_by_channel",
    "split_ddt_by_time",
    "unmerge",
    "info",
]

PathLike = Union[str, "os.PathLike[str]"]
#: The type of a progress callable: (fraction 0.0..1.0, status text) -> None.
Progress = Callable[[float, str], Any]


class RunWarning(UserWarning):
    """A notice of a run: something the user should know; the run went on."""


def _path(path: PathLike) -> str:
    return os.fspath(path)


def _optional_path(path: Optional[PathLike]) -> Optional[str]:
    return None if path is None else os.fspath(path)


def _exclusive(**given: Any) -> None:
    named = [name for name, value in given.items() if value is not None and value is not False]
    if len(named) > 1:
        raise TypeError(f"{named[0]} and {named[1]} cannot be given together")


def save_subset(
    src: PathLike,
    output: PathLike,
    *,
    first_mb: Optional[int] = None,
    from_: Optional[float] = None,
    to: Optional[float] = None,
    zero_timestamps: bool = False,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Save the first N MB or a time range of a KWX file into a new KWX file.

    Like ``kwxutil-cli subset SRC -o OUTPUT``.

    Args:
        src: the source KWX file.
        output: the KWX file to write.
        first_mb: save the first N MB (1 MB = 1048576 bytes; more than 0).
            Not with ``from_``, ``to`` or ``zero_timestamps``.
        from_: start of the time range in seconds (default 0; ``--from``).
        to: end of the time range in seconds (default: the end of the file).
        zero_timestamps: subtract the range start from every written timestamp.
        sync: flush the output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    One of ``first_mb``, ``from_`` and ``to`` must be given.

    Returns:
        ``[output]``.

    Raises:
        RefusedError: a value that means nothing (``--first-mb 0``, a range
            that ends before it starts or starts after the end of the file),
            or an input that cannot be read.
        ReadError, WriteError: the run failed while writing.
        KeyboardInterrupt: Ctrl-C; the output keeps the blocks copied so far.
    """
    if first_mb is None and from_ is None and to is None:
        raise TypeError("save_subset() needs first_mb, from_ or to")
    if first_mb is not None:
        _exclusive(first_mb=first_mb, from_=from_)
        _exclusive(first_mb=first_mb, to=to)
        _exclusive(first_mb=first_mb, zero_timestamps=zero_timestamps)
    return _kwxutil.save_subset(
        _path(src), _path(output), first_mb, from_, to, zero_timestamps, sync=sync,
        progress=progress)


def merge(
    inputs: Iterable[PathLike],
    output: PathLike,
    *,
    gap: int = 1,
    no_markers: bool = False,
    sort: bool = False,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Merge KWX files recorded with the same settings into one KWX file.

    Like ``kwxutil-cli merge IN... -o OUTPUT``: the files one after the other on
    a common time axis.

    Args:
        inputs: the KWX files, in merge order.
        output: the merged KWX file.
        gap: seconds between the largest timestamp of one file and the start
            of the next (0 or more).
        no_markers: do not add the 'FileStart' and 'FileStop' event channels
            and events (without them, ``unmerge`` cannot split the result).
        sort: merge in order of creation time (birth time where the file
            system records it, else last-write time); equal times keep the
            given order.
        sync: flush the output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    Returns:
        ``[output]``.

    Raises:
        RefusedError: files that cannot be merged (different settings, an
            output that is one of the inputs, a negative gap, ...).
        ReadError, WriteError: the run failed while writing.
        KeyboardInterrupt: Ctrl-C; the output keeps the blocks copied so far.

    A file whose settings may not fit (another number of continuous
    channels) gives a :class:`RunWarning` and is merged.
    """
    paths = [_path(p) for p in inputs]
    return _kwxutil.merge(paths, _path(output), gap, no_markers, sort, sync=sync,
                          progress=progress)


def channel_subset(
    src: PathLike,
    output: PathLike,
    *,
    channels: Optional[str] = None,
    channel_list: Optional[str] = None,
    start: Optional[float] = None,
    start_event: Optional[int] = None,
    end: Optional[float] = None,
    end_event: Optional[int] = None,
    no_analog: bool = False,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Save chosen spike channels, all events and the continuous channels of a stretch.

    Like ``kwxutil-cli channel-subset SRC -o OUTPUT``.

    Args:
        src: the source KWX file.
        output: the KWX file to write.
        channels: keep the spike channels from A to B, ``"A-B"`` or ``"A"``
            (1..128; default all). Not with ``channel_list``.
        channel_list: keep the listed spike channels: numbers and ranges
            separated by commas or spaces, e.g. ``"1-4,7"``.
        start: start at this time in seconds (default 0). Not with ``start_event``.
        start_event: start at the first event on this event channel (1..16).
        end: end at this time in seconds (default: the end of the file).
            Not with ``end_event``.
        end_event: end at the next event on this event channel after the start (1..16).
        no_analog: leave the continuous channels out.
        sync: flush the output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    Returns:
        ``[output]``.

    Raises:
        RefusedError: a bad channel range or list, a stretch that ends before
            it starts or starts after the end of the file, an event channel
            the file does not have, an input that cannot be read.
        ReadError, WriteError: the run failed while writing.
        KeyboardInterrupt: Ctrl-C; the output keeps the blocks copied so far.
    """
    _exclusive(channels=channels, channel_list=channel_list)
    _exclusive(start=start, start_event=start_event)
    _exclusive(end=end, end_event=end_event)
    for name, value in (("--start-event", start_event), ("--end-event", end_event)):
        if value is not None and not 1 <= value <= 16:
            raise _refused(f"{name}: Value {value} not in range 1 to 16")
    return _kwxutil.channel_subset(
        _path(src), _path(output), channels, channel_list, start, start_event, end, end_event,
        no_analog, sync=sync, progress=progress)


def channel_files(
    src: PathLike,
    *,
    header: Optional[PathLike] = None,
    no_pca: bool = False,
    pca_limit: int = 10000,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Make a header file (.kwx0) and one waveform file per spike channel (.kwx001 ...).

    Like ``kwxutil-cli channel-files SRC``.

    Args:
        src: the source KWX file.
        header: the header file (default: ``src`` followed by 0; its extension
            becomes .kwx0). The channel files take its name with the channel
            number as extension.
        no_pca: do not calculate PCA vectors.
        pca_limit: use at most about N waveforms per channel for the PCA
            (0 or less: all).
        sync: flush each output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    Returns:
        The header file, then the channel files written (channels with waveforms).

    Raises:
        RefusedError, ReadError, WriteError: as the command line fails.
        KeyboardInterrupt: Ctrl-C; the channel files hold the waveforms read
            so far, without their waveform lists.
    """
    return _kwxutil.channel_files(_path(src), _optional_path(header), no_pca, pca_limit,
                                  sync=sync, progress=progress)


def extract_ddt(
    src: PathLike,
    output: PathLike,
    *,
    stripped: Optional[PathLike] = None,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Extract the enabled continuous channels of a KWX file into a DDT file.

    Like ``kwxutil-cli extract-ddt SRC -o OUTPUT``.

    Args:
        src: the source KWX file.
        output: the DDT file to write.
        stripped: also write a copy of the KWX file without its continuous data.
        sync: flush each output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    Returns:
        ``[output]``, then ``stripped`` when given.

    Raises:
        RefusedError: a file without continuous channels, outputs that would
            overwrite the input or each other, ...
        ReadError, WriteError: the run failed while writing.
        KeyboardInterrupt: Ctrl-C; the DDT file keeps the data up to where it stopped.

    Channels that differ in digitizing frequency or gain give a
    :class:`RunWarning`.
    """
    return _kwxutil.extract_ddt(_path(src), _path(output), _optional_path(stripped), sync=sync,
                                progress=progress)


def split_ddt_by_channel(
    src: PathLike,
    *,
    base: Optional[str] = None,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Split a DDT file into one DDT file per channel (<base>_ch001.ddt, ...).

    Like ``kwxutil-cli ddt-split-channels SRC``.

    Args:
        src: the DDT file to split.
        base: the base output name (default: the input's folder and name
            without its extension; ``""`` means the input path followed by 0).
        sync: flush each output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    Returns:
        The channel files, in channel order.

    Raises:
        RefusedError, ReadError, WriteError: as the command line fails.
        KeyboardInterrupt: Ctrl-C; the files keep the data up to where it stopped.
    """
    return _kwxutil.split_ddt_by_channel(_path(src), base, sync=sync, progress=progress)


def split_ddt_by_time(
    src: PathLike,
    seconds: float,
    *,
    base: Optional[str] = None,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Split a DDT file into files of ``seconds`` seconds each (<base>_001.ddt, ...).

    Like ``kwxutil-cli ddt-split-time SRC --seconds S``.

    Args:
        src: the DDT file to split.
        seconds: seconds of data in each output file (more than 0). More than
            the whole file gives a :class:`RunWarning` and one file.
        base: the base output name (default: the input's folder and name
            without its extension; ``""`` means the input path followed by 0).
        sync: flush each output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    Returns:
        The files written, in time order.

    Raises:
        RefusedError: ``seconds`` 0, negative or not finite; a file that is
            not a DDT file.
        ReadError, WriteError: the run failed while writing.
        KeyboardInterrupt: Ctrl-C; the files written so far stay, the last as it stood.
    """
    return _kwxutil.split_ddt_by_time(_path(src), float(seconds), base, sync=sync,
                                      progress=progress)


def unmerge(
    merged: PathLike,
    *,
    base: Optional[str] = None,
    sync: bool = False,
    progress: Optional[Progress] = None,
) -> list[str]:
    """Split a KWX file merged with markers back into one KWX file per merged file.

    Like ``kwxutil-cli unmerge MERGED``: <base>_001.kwx, ..., each on its own clock.

    Args:
        merged: a KWX file written by :func:`merge` with markers.
        base: the base output name (default: the input's folder and name
            without its extension; ``""`` means the input path followed by 0).
        sync: flush each output to the disk before it takes its name.
        progress: called as ``progress(fraction, status_text)`` while it runs.

    Returns:
        The files written, one per merged file.

    Raises:
        RefusedError: a file that is not a merge with markers (nothing is written).
        ReadError, WriteError: the run failed while writing.
        KeyboardInterrupt: Ctrl-C; the files finished before it stay, each whole.
    """
    return _kwxutil.unmerge(_path(merged), base, sync=sync, progress=progress)


def info(path: PathLike, *, ddt: bool = False) -> dict[str, Any]:
    """Describe a KWX recording, a .kwx0 header file, a per-channel waveform file or a DDT file.

    The dict ``kwxutil-cli info --json PATH`` prints: the kind of file by its
    content, the header fields, the channels, the block counts, and the
    ``problems`` found (an empty list for a sound file).

    Args:
        path: the file.
        ddt: read it as a DDT file whatever it ends in.

    Raises:
        ReadError: the file cannot be described at all (the ``error`` of the
            command line's JSON).
    """
    return json.loads(_kwxutil.info_json(_path(path), ddt))


def _refused(text: str) -> Exception:
    from ._errors import RefusedError

    return RefusedError(text)
