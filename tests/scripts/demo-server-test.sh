#!/usr/bin/env bash
# The demo server as scripts/run starts it: a port named by KP_PORT that someone else holds stops
# the start with a message; a taken default port gives way to a free one, which is the one used.
#   demo-server-test.sh KP_DEMO_API ROOT
set -uo pipefail
binary=$1 root=$2
. "$(dirname "$0")/scratch.sh"
. "$root/scripts/demo-server.sh"

# Someone else's server.
mkdir -p "$work/other" "$work/ours"
unset KP_PORT
start_demo_server "$binary" "$root/config/kp.json" "$work/other" 0 || fail "the first server did not start"
pids+=("$demo_pid")
taken=$demo_port

# KP_PORT on the taken port: a clear stop, and no server of ours left running.
out=$(KP_PORT=$taken start_demo_server "$binary" "$root/config/kp.json" "$work/ours" 2>&1) && fail "started on a taken port"
grep -q "Port $taken is taken" <<<"$out" || fail "no word of the taken port: $out"
grep -q "KP_PORT=" <<<"$out" || fail "no hint how to choose another port: $out"

# The default port taken: a free one, printed, and the new server answers there.
demo_pid="" demo_port=""
out=$(start_demo_server "$binary" "$root/config/kp.json" "$work/ours" "$taken"; echo "pid=$demo_pid port=$demo_port")
pid=$(sed -n 's/.*pid=\([0-9]*\) .*/\1/p' <<<"$out")
port=$(sed -n 's/.*port=\([0-9]*\)$/\1/p' <<<"$out")
[ -n "$pid" ] && pids+=("$pid")
grep -q "Port $taken is taken; the demo server takes a free port instead" <<<"$out" || fail "no word of the free port: $out"
[ -n "$port" ] && [ "$port" != "$taken" ] || fail "no new port: $out"
reply=$(curl -s "http://127.0.0.1:$port/api/App/Init") || fail "nothing answers on $port"
grep -q '"success"' <<<"$reply" || fail "not a demo server on $port: $reply"
echo "passed"
