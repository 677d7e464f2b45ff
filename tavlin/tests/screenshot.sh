#!/bin/sh
# Starts the desktop program on a virtual X display and saves a picture of its window.
# Usage: screenshot.sh [WORKING_FOLDER [OUTPUT.png]]
# The working folder defaults to build/bin of the repository, the picture to tavlin-window.png.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/bin}
out=${2:-tavlin-window.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
# The program grabs its own window once it is shown, then closes.
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$bin/tavlin" --workdir "$bin" --screenshot "$out"
echo "$out"
