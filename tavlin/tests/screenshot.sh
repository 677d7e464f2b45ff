#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Starts the desktop program on a virtual X display and saves a picture of its window.
# Usage: screenshot.sh [WORKING_FOLDER [OUTPUT.png]]
# The working folder defaults to build/bin of the repository, the picture to tavlin-window.png.
# The program runs on a copy of the folder's settings, since it writes them back as it closes:
# the folder itself is left as it was.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
out=${2:-tavlin-window.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$bin/data" "$work/data"
for shared in dll help; do
    if [ -e "$bin/$shared" ]; then ln -s "$bin/$shared" "$work/$shared"; fi
done
# The program grabs its own window once it is shown, then closes.
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$bin/tavlin" --workdir "$work" --screenshot "$out"
echo "$out"
