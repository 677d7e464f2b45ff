# SPDX-License-Identifier: Apache-2.0
"""Reading many pictures on a Dask cluster: the same code runs on a LocalCluster or on a
cluster's scheduler (python3 dask_read.py tcp://scheduler:8786 FILE...).

Every worker needs the tavlin package and sight of the files (shared storage)."""

import sys

from dask.distributed import Client, LocalCluster

import tavlin


def read_one(path):
    """Plain data back (Barcode objects stay on the worker)."""
    return path, [(b.format, b.text, b.corners) for b in tavlin.read_barcodes(path)]


def read_all(client, paths):
    return dict(client.gather(client.map(read_one, paths)))


if __name__ == "__main__":
    address, files = sys.argv[1], sys.argv[2:]
    if address == "local":
        with LocalCluster(n_workers=2, threads_per_worker=1) as cluster, Client(cluster) as client:
            results = read_all(client, files)
    else:
        with Client(address) as client:
            results = read_all(client, files)
    for path in files:
        print(path, results[path])
