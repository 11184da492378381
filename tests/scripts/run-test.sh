#!/usr/bin/env bash
# scripts/run as a second terminal meets it.
#   run-test.sh data-folder KP_DEMO_API KP_APP ROOT   a run on a data folder another run holds
#       stops at once, says so naming KP_RUN_DATA, and leaves the first run's server and log alone
#   run-test.sh help KP_DEMO_API KP_APP ROOT          --help describes scripts/run, then kp-app's
#       options
set -uo pipefail
what=$1 binary=$2 app=$3 root=$4
. "$(dirname "$0")/scratch.sh"

# A root of its own: scripts/run finds its tree beside itself and the app in build-run/, so
# nothing here builds, and the source tree's out/run is never touched.
mkdir -p "$work/root/build-run" "$work/data"
cp -r "$root/scripts" "$work/root/"
ln -s "$app" "$work/root/build-run/kp-app"
run="$work/root/scripts/run"

case $what in
data-folder)
  # The first run: its data folder held and its demo server started, as scripts/run does.
  (
    . "$root/scripts/demo-server.sh"
    hold_run_data "$work/data" || exit 1
    unset KP_PORT
    start_demo_server "$binary" "$root/config/kp.json" "$work/data" 0 || exit 1
    echo "$demo_pid $demo_port" >"$work/first"
    wait "$demo_pid"
  ) &
  pids+=($!)
  for _ in $(seq 600); do [ -s "$work/first" ] && break; sleep 0.1; done
  read -r server port <"$work/first" || fail "the first run's server did not start"
  pids+=("$server")
  log_before=$(cat "$work/data/demo-server.log")

  out=$(KP_RUN_DATA="$work/data" timeout 300 "$run" --server-only 2>&1) && fail "a second run on the folder started: $out"
  grep -q "The data folder $work/data is in use" <<<"$out" || fail "no word of the folder in use: $out"
  grep -q "KP_RUN_DATA=" <<<"$out" || fail "no hint how to choose another folder: $out"
  grep -q "Demo server:" <<<"$out" && fail "the second run started a server: $out"
  [ "$(cat "$work/data/demo-server.log")" = "$log_before" ] || fail "the first run's log changed"
  curl -sf "http://127.0.0.1:$port/api/App/Init" | grep -q '"success"' || fail "the first run's server no longer answers"

  # Once the first run has ended, the folder is free again.
  kill "$server" "${pids[0]}" 2>/dev/null
  wait "${pids[0]}" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
  (. "$root/scripts/demo-server.sh"; hold_run_data "$work/data") || fail "the folder stayed held after its run ended"
  ;;
help)
  out=$("$run" --help 2>&1) || fail "--help failed: $out"
  [ "$(head -1 <<<"$out")" = "usage: scripts/run [--server-only | kp-app options]" ] || fail "--help does not start with scripts/run: $out"
  # scripts/run's own part, each setting in it, comes before kp-app's options.
  app_at=$(grep -n -- "--virtual-clock" <<<"$out" | head -1 | cut -d: -f1)
  [ -n "$app_at" ] || fail "no kp-app options: $out"
  for word in "--server-only" "KP_PORT" "KP_RUN_DATA" "KP_RUN_LOG"; do
    at=$(grep -n -- "$word" <<<"$out" | head -1 | cut -d: -f1)
    [ -n "$at" ] && [ "$at" -lt "$app_at" ] || fail "$word is not described before kp-app's options: $out"
  done
  ;;
*) fail "unknown check $what" ;;
esac
echo "passed"
