#!/usr/bin/env bash
# The README's CI recipe, as it stands there: the desk's encoder for one CI
# job, a card laid, the job's own program run against it, and its card read
# back by quabel, every call kept by quabel watch. No sleep: `read` waits
# for the host's ready line and for the watch's.
set -euo pipefail

export QUABEL_ENCODER=ci-$$             # this job's own host
coproc HOST { exec quabel serve; }
host=$HOST_PID
trap 'kill "$host" 2>/dev/null || true' EXIT
read -r ready <&"${HOST[0]}"           # "quabel serve: ... is ready ..."
exec {watch}< <(exec quabel watch --json 2>&1 >calls.jsonl)
watcher=$!
read -r joined <&"$watch"              # "quabel watch: watching ..."

quabel sim put 1                         # a blank card in the field
./my_desk                                # your program, on that encoder
quabel lock-no coID=0 | grep -F '"0315"'  # the guest card it wrote

kill "$host"
wait "$host"
wait "$watcher"                          # it ends with the host
grep -F '"program":"my_desk"' calls.jsonl | grep -F '"function":"GuestCard"'
