#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""CPU and wall time of one tavlin-cli recognize process over a set of pictures, against
Debian's ZXingReader given the same files in one process, and how many each read.

usage: batch_vs_peer.py BIN_DIR [--corpus DIR] [--generated DIR | --seed N --count N]
   e.g. tavlin/cli/bench/batch_vs_peer.py build/bin

Sets: the labelled corpus (TAVLIN_CORPUS_DIR or --corpus, default the repository's corpus/) and
a generated one (made with the shared gen_synthetic.py into a temporary folder from --seed
and --count when --generated is not given). For each set it prints tavlin-cli with
--jobs 1 and --jobs 2, ZXingReader (which reads its files one after the other), the CPU and
wall ratios, and the pictures read correctly by each (a content equal to NAME.txt or
NAME.bin). Times come from the operating system's accounting of the finished child.
"""
import argparse
import base64
import json
import os
import re
import resource
import subprocess
import sys
import tempfile
import time


def pictures(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.join(root, n) for n in names if n.endswith('.png')]
    return sorted(found)


def expected(picture):
    stem = picture[:-4]
    for ext, is_text in (('.txt', True), ('.bin', False)):
        if os.path.exists(stem + ext):
            with open(stem + ext, 'rb') as f:
                return f.read(), is_text
    return None, False


def accepted(content, want, is_text):
    if content == want:
        return True
    if is_text:
        try:
            return content == want.decode('utf-8').encode('latin-1')
        except (UnicodeDecodeError, UnicodeEncodeError):
            return False
    return False


def timed(command, stdin_text=None):
    """Runs command; (stdout bytes, cpu seconds, wall seconds) of that child alone."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(command, input=stdin_text, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return done.stdout, cpu, wall


def tavlin_read(cli, files, jobs):
    listing = ''.join(f + '\n' for f in files).encode()
    out, cpu, wall = timed([cli, 'recognize', '--json', '--jobs', str(jobs),
                            '--timeout-ms', '10000', '--files-from', '-'], listing)
    read = {}
    for line in out.decode('utf-8', 'replace').splitlines():
        obj = json.loads(line)
        read[obj['file']] = [base64.b64decode(s['bytes']) for s in obj.get('symbols', [])]
    return read, cpu, wall


def zxing_read(files):
    """The peer's one line per symbol: FILE FORMAT "TEXT" (non-graphical characters
    escaped in angle brackets, so such contents never compare equal: a lower bound), or
    FILE None."""
    out, cpu, wall = timed(['ZXingReader', '-1'] + files)
    read = {}
    line_form = re.compile(r'^(.*) (\S+) "(.*)"$')
    for line in out.decode('utf-8', 'replace').splitlines():
        match = line_form.match(line)
        if match:
            read.setdefault(match.group(1), []).append(match.group(3).encode('utf-8'))
    return read, cpu, wall


def count_read(read, files):
    good = 0
    for f in files:
        want, is_text = expected(f)
        if want is not None and any(accepted(c, want, is_text) for c in read.get(f, [])):
            good += 1
    return good


def report(name, files, cli):
    print(f'{name}: {len(files)} pictures')
    zx, zx_cpu, zx_wall = zxing_read(files)
    zx_good = count_read(zx, files)
    print(f'  ZXingReader            cpu {zx_cpu:7.3f} s  wall {zx_wall:7.3f} s  '
          f'read {zx_good}')
    for jobs in (1, 2):
        got, cpu, wall = tavlin_read(cli, files, jobs)
        good = count_read(got, files)
        print(f'  tavlin-cli --jobs {jobs}    cpu {cpu:7.3f} s  wall {wall:7.3f} s  '
              f'read {good}  cpu ratio {cpu / max(zx_cpu, 1e-9):5.2f}  '
              f'wall ratio {wall / max(zx_wall, 1e-9):5.2f}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('bin_dir')
    repository_corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..',
                                     'corpus')
    parser.add_argument('--corpus', default=os.environ.get('TAVLIN_CORPUS_DIR', repository_corpus))
    parser.add_argument('--generated')
    parser.add_argument('--seed', type=int, default=2020)
    parser.add_argument('--count', type=int, default=20)
    parser.add_argument('--generator', default='/work/shared/bench/gen_synthetic.py')
    args = parser.parse_args()
    cli = os.path.join(args.bin_dir, 'tavlin-cli')
    if os.path.isdir(args.corpus):
        report('corpus ' + args.corpus, pictures(args.corpus), cli)
    generated = args.generated
    with tempfile.TemporaryDirectory(prefix='tavlin-generated-') as scratch:
        if generated is None and os.path.exists(args.generator):
            generated = scratch
            subprocess.run([sys.executable, args.generator, scratch, str(args.seed),
                            str(args.count)], check=True, stdout=subprocess.DEVNULL)
        if generated is not None:
            report('generated ' + generated, pictures(generated), cli)


if __name__ == '__main__':
    main()
