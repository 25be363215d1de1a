#!/usr/bin/env python3
"""Draws one spike channel of a KWX recording into a PNG: each unit's
waveforms (mean and spread) and a raster of its spikes and of the events over
time.

    python3 draw_units.py recording.kwx --channel 2 --out units.png

Without --channel, the channel with the most spikes is drawn.
"""

from __future__ import annotations

import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import kwxutil  # noqa: E402


def busiest_channel(rec: kwxutil.Recording) -> int:
    channels = rec.spikes(waveforms=False).channels
    if len(channels) == 0:
        raise SystemExit(f"{rec.path}: no spikes to draw")
    values, counts = np.unique(channels, return_counts=True)
    return int(values[np.argmax(counts)])


def draw(path: str, channel: int | None, out: str) -> None:
    with kwxutil.open(path) as rec:
        if channel is None:
            channel = busiest_channel(rec)
        spikes = rec.spikes(channels=channel)
        events = rec.events()
        rate = rec.header["WaveformRate"] or rec.tick_rate

        figure, (shapes, raster) = plt.subplots(
            1, 2, figsize=(11, 4.2), gridspec_kw={"width_ratios": [1, 2]}
        )
        units = np.unique(spikes.units)
        colours = plt.get_cmap("tab10")
        width = spikes.waveforms.shape[1]
        milliseconds = np.arange(width) * 1000.0 / rate
        for k, unit in enumerate(units):
            rows = spikes.waveforms[spikes.units == unit].astype(np.float64)
            mean, spread = rows.mean(axis=0), rows.std(axis=0)
            colour = colours(k % 10)
            shapes.plot(milliseconds, mean, color=colour, label=f"unit {unit} ({len(rows)})")
            shapes.fill_between(milliseconds, mean - spread, mean + spread, color=colour, alpha=0.25)
        shapes.set_title(f"Channel {channel}: mean ± 1 SD per unit")
        shapes.set_xlabel("ms")
        shapes.set_ylabel("sample value")
        shapes.legend(fontsize="small")

        labels = []
        for k, unit in enumerate(units):
            times = rec.ticks_to_seconds(spikes.timestamps[spikes.units == unit])
            raster.vlines(times, k + 0.6, k + 1.4, color=colours(k % 10), linewidth=0.6)
            labels.append(f"unit {unit}")
        names = {c["channel"]: c["name"] for c in rec.eventChannels}
        for j, event_channel in enumerate(np.unique(events.channels)):
            row = len(units) + j + 1
            times = rec.ticks_to_seconds(events.timestamps[events.channels == event_channel])
            raster.vlines(times, row - 0.4, row + 0.4, color="black", linewidth=0.8)
            labels.append(names.get(int(event_channel), f"event {event_channel}"))
        raster.set_yticks(range(1, len(labels) + 1), labels)
        raster.set_ylim(0.4, len(labels) + 0.6)
        raster.invert_yaxis()
        raster.set_xlabel("s")
        raster.set_title("Spikes and events over time")
        figure.suptitle(f"{os.path.basename(path)}: {rec.header['Comment']}", fontsize="small")
        figure.tight_layout()
        figure.savefig(out, dpi=80)
        plt.close(figure)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("recording", help="a KWX recording")
    parser.add_argument("--channel", type=int, help="the spike channel (default: the busiest)")
    parser.add_argument("--out", default="units.png", help="the PNG to write")
    args = parser.parse_args(argv)
    try:
        draw(args.recording, args.channel, args.out)
    except kwxutil.ReadError as error:
        print(error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
