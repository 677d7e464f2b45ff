# SPDX-License-Identifier: Apache-2.0
"""The README's Dask example on a LocalCluster of two workers reads the corpus as one local
run does."""

import os
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "examples"))
import dask_read  # noqa: E402

CORPUS = pathlib.Path(os.environ.get("TAVLIN_CORPUS_DIR", "/nonexistent"))


def test_two_workers_read_like_one_local_run():
    distributed = pytest.importorskip("dask.distributed")
    paths = [str(p) for folder in ("datamatrix", "aztec")
             for p in sorted((CORPUS / folder).glob("*.png"))]
    assert paths, f"no corpus at {CORPUS}"
    local = dict(dask_read.read_one(p) for p in paths)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            spread = dask_read.read_all(client, paths)
            assert len(client.scheduler_info()["workers"]) == 2
    assert spread == local
    assert sum(1 for found in local.values() if found) > len(paths) // 2
