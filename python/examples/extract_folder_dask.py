#!/usr/bin/env python3
"""Extract the continuous data of every KWX recording in a folder into DDT
files, one task per recording, on a Dask cluster.

    extract_folder_dask.py FOLDER OUTPUT_FOLDER [--workers N]
    extract_folder_dask.py FOLDER OUTPUT_FOLDER --scheduler tcp://host:8786
    extract_folder_dask.py FOLDER OUTPUT_FOLDER --serial

Without --scheduler the script starts a LocalCluster of N worker processes on
this machine. With --scheduler it sends the tasks to a running cluster; its
workers must see FOLDER and OUTPUT_FOLDER at the same paths and be able to
import kwxutil. --serial runs the same tasks one after the other in this
process, without Dask.

Each recording <name>.kwx gives OUTPUT_FOLDER/<name>.ddt. The script prints
the files written, one per line.
"""

from __future__ import annotations

import argparse
import os
import pathlib
import sys

import kwxutil


def extract(recording: str, output_folder: str) -> list[str]:
    """One task: a plain function on paths, so any worker can run it."""
    output = pathlib.Path(output_folder) / (pathlib.Path(recording).stem + ".ddt")
    return kwxutil.extract_ddt(recording, output)


def recordings(folder: pathlib.Path) -> list[str]:
    return sorted(str(p) for p in folder.iterdir() if p.suffix.lower() == ".kwx")


def run_serial(sources: list[str], output_folder: str) -> list[str]:
    return [path for source in sources for path in extract(source, output_folder)]


def run_on_dask(sources: list[str], output_folder: str, workers: int,
                scheduler: str | None) -> list[str]:
    from dask.distributed import Client, LocalCluster

    if scheduler:
        client = Client(scheduler)
        cluster = None
    else:
        # The worker processes import kwxutil as this process does: they get
        # the folder it came from on their PYTHONPATH.
        package_parent = str(pathlib.Path(kwxutil.__file__).resolve().parent.parent)
        paths = [package_parent, *filter(None, os.environ.get("PYTHONPATH", "").split(os.pathsep))]
        os.environ["PYTHONPATH"] = os.pathsep.join(dict.fromkeys(paths))
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        futures = [client.submit(extract, source, output_folder, pure=False) for source in sources]
        return [path for written in client.gather(futures) for path in written]
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", type=pathlib.Path, help="folder of KWX recordings")
    parser.add_argument("output_folder", type=pathlib.Path, help="folder for the DDT files")
    parser.add_argument("--workers", type=int, default=2,
                        help="worker processes of the local cluster (default 2)")
    parser.add_argument("--scheduler", help="address of a running cluster's scheduler")
    parser.add_argument("--serial", action="store_true", help="run here, one after the other")
    args = parser.parse_args(argv)

    sources = recordings(args.folder)
    args.output_folder.mkdir(parents=True, exist_ok=True)
    output_folder = str(args.output_folder.resolve())
    if args.serial:
        written = run_serial(sources, output_folder)
    else:
        written = run_on_dask(sources, output_folder, args.workers, args.scheduler)
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
