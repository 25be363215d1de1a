"""One measurement for python_read_bench.sh, in a process of its own so that
its peak memory is its own: prints one line of figures.

    python_read_bench.py spikes RECORDING   -> seconds peak_growth_bytes array_bytes
    python_read_bench.py headers RECORDING  -> seconds of spikes(waveforms=False)
    python_read_bench.py fill BYTES         -> seconds to fill as many fresh bytes (numpy.ones)
    python_read_bench.py ddt DDT            -> seconds rss_growth_bytes frames channels
"""

import resource
import sys
import time

import kwxutil


def peak_bytes() -> int:
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024  # KiB on Linux


def current_bytes() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


def spikes(path: str) -> None:
    rec = kwxutil.open(path)
    before = peak_bytes()
    start = time.perf_counter()
    s = rec.spikes()
    seconds = time.perf_counter() - start
    arrays = s.timestamps.nbytes + s.channels.nbytes + s.units.nbytes + s.waveforms.nbytes
    print(f"{seconds:.3f} {peak_bytes() - before} {arrays}")


def headers(path: str) -> None:
    rec = kwxutil.open(path)
    start = time.perf_counter()
    rec.spikes(waveforms=False)
    print(f"{time.perf_counter() - start:.3f}")


def fill(count: str) -> None:
    import numpy

    start = time.perf_counter()
    numpy.ones(int(count), dtype=numpy.uint8)
    print(f"{time.perf_counter() - start:.3f}")


def ddt(path: str) -> None:
    before = current_bytes()
    start = time.perf_counter()
    d = kwxutil.open_ddt(path)
    last = int(d.samples[-1, -1])  # the last frame is there without reading the rest
    seconds = time.perf_counter() - start
    print(f"{seconds:.6f} {current_bytes() - before} {d.samples.shape[0]} {d.samples.shape[1]} {last}")


if __name__ == "__main__":
    {"spikes": spikes, "headers": headers, "fill": fill, "ddt": ddt}[sys.argv[1]](sys.argv[2])
