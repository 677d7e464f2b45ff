#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""CPU of one tavlin-cli recognize process over a set of pictures (--jobs 1), at each effort,
against Debian's ZXingReader given the same files in one process, and how many each read.

usage: batch_vs_peer.py BIN_DIR [--corpus DIR] [--generated DIR | --seed N --count N]
                        [--runs N] [--efforts default,fast,try-harder] [--no-textured]
   e.g. tavlin/cli/bench/batch_vs_peer.py build/bin

Sets: the labelled corpus (TAVLIN_CORPUS_DIR or --corpus, default the repository's corpus/:
photographs, symbols and distortions), a generated one (made with the shared gen_synthetic.py
into a temporary folder from --seed and --count when --generated is not given), both together,
and a textured 1600 x 1200 picture without a symbol (made here with ImageMagick: plasma and
lines of text), where a reader does all its work for nothing.

Each command runs --runs times; the figure is the median of user + system CPU of the finished
process and its children, from the operating system's accounting. Read counts (a content
equal to NAME.txt or NAME.bin) come from the first run, per folder of the corpus.
"""
import argparse
import base64
import json
import os
import re
import resource
import statistics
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


def repeated(run, runs):
    """(first run's reads, median CPU, median wall) of runs runs of run()."""
    results = [run() for _ in range(runs)]
    return (results[0][0], statistics.median(r[1] for r in results),
            statistics.median(r[2] for r in results))


def tavlin_read(cli, files, effort):
    listing = ''.join(f + '\n' for f in files).encode()
    options = [] if effort == 'default' else ['--' + effort]
    out, cpu, wall = timed([cli, 'recognize', '--json', '--jobs', '1', '--timeout-ms', '10000']
                           + options + ['--files-from', '-'], listing)
    read = {}
    for line in out.decode('utf-8', 'replace').splitlines():
        obj = json.loads(line)
        read[obj['file']] = [base64.b64decode(s['bytes']) for s in obj.get('symbols', [])]
    return read, cpu, wall


def zxing_read(files):
    """The peer's one line per symbol: FILE FORMAT "TEXT" (non-graphical characters
    escaped in angle brackets, so such contents never compare equal: a lower bound), or
    FILE None. It is given only the two symbologies read here."""
    out, cpu, wall = timed(['ZXingReader', '-1', '-format', 'DataMatrix,Aztec'] + files)
    read = {}
    line_form = re.compile(r'^(.*) (\S+) "(.*)"$')
    for line in out.decode('utf-8', 'replace').splitlines():
        match = line_form.match(line)
        if match:
            read.setdefault(match.group(1), []).append(match.group(3).encode('utf-8'))
    return read, cpu, wall


def read_counts(read, files, root):
    """Pictures read correctly per folder under root (the folder's path below it)."""
    counts = {}
    for f in files:
        folder = os.path.relpath(os.path.dirname(f), root)
        want, is_text = expected(f)
        good = want is not None and any(accepted(c, want, is_text) for c in read.get(f, []))
        total, ok = counts.get(folder, (0, 0))
        counts[folder] = (total + 1, ok + good)
    return counts


def report(name, files, root, cli, efforts, runs, per_folder=True):
    print(f'{name}: {len(files)} pictures, median of {runs} runs')
    zx, zx_cpu, zx_wall = repeated(lambda: zxing_read(files), runs)
    rows = [('ZXingReader', read_counts(zx, files, root), zx_cpu, zx_wall)]
    for effort in efforts:
        got, cpu, wall = repeated(lambda e=effort: tavlin_read(cli, files, e), runs)
        rows.append((f'tavlin-cli {effort}', read_counts(got, files, root), cpu, wall))
    for label, counts, cpu, wall in rows:
        read = sum(ok for _, ok in counts.values())
        print(f'  {label:22s} cpu {cpu:7.3f} s  wall {wall:7.3f} s  read {read:4d}  '
              f'cpu ratio {cpu / max(zx_cpu, 1e-9):5.2f}')
    folders = sorted(rows[0][1])
    if per_folder and len(folders) > 1:
        print('  read per folder: ' + ' | '.join(label for label, *_ in rows))
        for folder in folders:
            cells = ' | '.join(str(counts[folder][1]) for _, counts, *_ in rows)
            print(f'    {folder:32s} {rows[0][1][folder][0]:4d}  {cells}')


def textured_picture(folder):
    """A 1600 x 1200 picture with texture and text and no symbol; None without ImageMagick."""
    path = os.path.join(folder, 'textured.png')
    lines = ['Lot 4471 best before 2027-03-01', 'Made in Norway - keep dry',
             'Serial 00981-A7 handle with care']
    command = ['/usr/bin/convert', '-size', '1600x1200', '-seed', '7', 'plasma:fractal',
               '-font', 'DejaVu-Sans', '-fill', 'black', '-pointsize', '40']
    for i, text in enumerate(lines):
        command += ['-draw', f"text 50,{150 + 400 * i} '{text}'"]
    done = subprocess.run(command + [path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False)
    return path if done.returncode == 0 and os.path.exists(path) else None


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
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--efforts', default='default,fast,try-harder')
    parser.add_argument('--no-textured', action='store_true')
    args = parser.parse_args()
    cli = os.path.join(args.bin_dir, 'tavlin-cli')
    efforts = [e for e in args.efforts.split(',') if e]
    corpus = os.path.normpath(args.corpus)
    corpus_files = pictures(corpus) if os.path.isdir(corpus) else []
    if corpus_files:
        report('corpus ' + corpus, corpus_files, corpus, cli, efforts, args.runs)
    generated = args.generated
    with tempfile.TemporaryDirectory(prefix='tavlin-bench-') as scratch:
        if generated is None and os.path.exists(args.generator):
            generated = os.path.join(scratch, 'generated')
            subprocess.run([sys.executable, args.generator, generated, str(args.seed),
                            str(args.count)], check=True, stdout=subprocess.DEVNULL)
        if generated is not None:
            generated_files = pictures(generated)
            report('generated ' + generated, generated_files, generated, cli, efforts,
                   args.runs)
            if corpus_files:
                both = corpus_files + generated_files
                report('corpus and generated together', both, os.path.commonpath(both), cli,
                       efforts, args.runs, per_folder=False)
        textured = None if args.no_textured else textured_picture(scratch)
        if textured is not None:
            report('textured picture without a symbol', [textured], scratch, cli, efforts,
                   args.runs)


if __name__ == '__main__':
    main()
