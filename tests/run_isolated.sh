#!/bin/sh
# Runs one test program with a fresh HOME and TMPDIR of its own on Qt's offscreen
# platform, so no test ever touches the user's files or needs a display.
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
mkdir -p "$dir/home" "$dir/tmp" "$dir/runtime"
chmod 700 "$dir/runtime"
HOME="$dir/home" TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=offscreen \
    "$@"
