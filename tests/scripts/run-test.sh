#!/usr/bin/env bash
# scripts/run as a second terminal meets it.
#   run-test.sh data-folder KP_DEMO_API KP_APP ROOT   a run on a data folder another run holds
#       stops at once, says so naming KP_RUN_DATA, and leaves the first run's server and log alone
#   run-test.sh help KP_DEMO_API KP_APP ROOT          --help describes scripts/run, then kp-app's
#       options
#   run-test.sh two-builds KP_DEMO_API KP_APP ROOT    two runs at once on two data folders build one
#       after the other in build-run/: the second says it waits, then goes on to start the app
#   run-test.sh read-only KP_DEMO_API KP_APP ROOT     a data folder or an app data folder that cannot
#       be written stops the run with a message naming it, before anything starts
#   run-test.sh full-disk KP_DEMO_API KP_APP ROOT     a data folder on a full disk stops the run,
#       saying so; a KP_PORT that is no port says so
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
  # It names what holds the folder and how to end it (after a kill -9 of scripts/run, its server
  # runs on alone).
  grep -q "held by process $server: .*kp-demo-api" <<<"$out" || fail "the server holding the folder is not named: $out"
  grep -Eq "kill( [0-9]+)* $server" <<<"$out" || fail "no word of how to end it: $out"
  grep -q "Demo server:" <<<"$out" && fail "the second run started a server: $out"
  [ "$(cat "$work/data/demo-server.log")" = "$log_before" ] || fail "the first run's log changed"
  curl -sf "http://127.0.0.1:$port/api/App/Init" | grep -q '"success"' || fail "the first run's server no longer answers"

  # Once the first run has ended, the folder is free again.
  kill "$server" "${pids[0]}" 2>/dev/null
  wait "${pids[0]}" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
  (. "$root/scripts/demo-server.sh"; hold_run_data "$work/data") || fail "the folder stayed held after its run ended"
  ;;
two-builds)
  # Stand-ins for the build and the app: each cmake call holds the build folder for a second and
  # notes a call that came while another one was in it.
  mkdir -p "$work/bin" "$work/root/build-run/server"
  ln -s "$binary" "$work/root/build-run/server/kp-demo-api"
  cp -r "$root/config" "$work/root/"
  rm "$work/root/build-run/kp-app"
  printf '#!/bin/sh\necho "kp-app ran"\n' >"$work/root/build-run/kp-app"
  printf '#!/bin/sh\n' >"$work/root/scripts/setup"
  cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
if ! mkdir "$KP_TEST_BUSY" 2>/dev/null; then
  echo "$KP_TEST_NAME: $1 while another build ran" >>"$KP_TEST_CALLS"
  exit 1
fi
echo "$KP_TEST_NAME: $1" >>"$KP_TEST_CALLS"
# The first run's build lasts until the second run has said that it waits (a minute at most), so
# the turns do not depend on how fast a loaded machine starts the second run.
if [ "$KP_TEST_NAME" = first ] && [ "$1" = --build ]; then
  for _ in $(seq 600); do grep -q "waits" "$KP_TEST_SECOND_OUT" 2>/dev/null && break; sleep 0.1; done
fi
sleep 1
rmdir "$KP_TEST_BUSY"
CMAKE
  chmod +x "$work/root/build-run/kp-app" "$work/root/scripts/setup" "$work/bin/cmake"
  export PATH="$work/bin:$PATH" KP_TEST_BUSY="$work/busy" KP_TEST_CALLS="$work/calls" KP_TEST_SECOND_OUT="$work/second.out"
  unset KP_PORT KP_RUN_LOG
  KP_TEST_NAME=first KP_RUN_DATA="$work/first" timeout 120 "$run" >"$work/first.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do grep -q first "$work/calls" 2>/dev/null && break; sleep 0.1; done
  grep -q first "$work/calls" || fail "the first run did not start building: $(cat "$work/first.out")"
  KP_TEST_NAME=second KP_RUN_DATA="$work/second" timeout 120 "$run" >"$work/second.out" 2>&1
  second=$?
  wait "${pids[0]}"
  first=$?
  calls=$(cat "$work/calls")
  [ "$calls" = "$(printf 'first: -S\nfirst: --build\nsecond: -S\nsecond: --build')" ] ||
    fail "the builds did not take turns: $calls"
  grep -q "this one waits until that build ends" "$work/second.out" || fail "the second run did not say it waits: $(cat "$work/second.out")"
  grep -q "waits" "$work/first.out" && fail "the first run waited: $(cat "$work/first.out")"
  for run_name in first second; do
    [ "$run_name" = first ] && rc=$first || rc=$second
    [ "$rc" = 0 ] && grep -q "kp-app ran" "$work/$run_name.out" ||
      fail "the $run_name run did not go on to the app (status $rc): $(cat "$work/$run_name.out")"
  done
  ;;
read-only)
  # A folder made read-only for the command that follows: a read-only mount of it in a namespace
  # of its own for root (whom file modes do not stop), its modes otherwise.
  read_only() {
    local dir=$1
    shift
    if [ "$(id -u)" != 0 ]; then
      chmod a-w "$dir"
      "$@"
      local rc=$?
      chmod u+w "$dir"
      return $rc
    fi
    unshare -rm bash -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' \
      bash "$dir" "$@"
  }
  unshare -rm true 2>/dev/null || [ "$(id -u)" != 0 ] || fail "root without unshare cannot make a folder read-only here"
  unset KP_PORT
  for folder in data app; do
    mkdir -p "$work/ro/app"
    [ $folder = data ] && locked="$work/ro" || locked="$work/ro/app"
    out=$(KP_RUN_DATA="$work/ro" read_only "$locked" timeout 60 "$run" --server-only 2>&1) &&
      fail "a run on a read-only $folder folder went on: $out"
    grep -qF "$locked cannot be written (Read-only file system)" <<<"$out" ||
      grep -qF "$locked cannot be written (Permission denied)" <<<"$out" ||
      fail "no word of the $folder folder that cannot be written: $out"
    grep -q "Make it writable" <<<"$out" || fail "no word of what to do: $out"
    grep -Eq "line [0-9]+:|unbound variable|Demo server:" <<<"$out" && fail "the run went on past the folder: $out"
  done
  ;;
full-disk)
  # A data folder on a disk that filled up (a 4 MB memory disk of a namespace of its own) stops
  # the run before anything starts, saying the disk is full: an empty file still fits there.
  unshare -rm true 2>/dev/null || fail "unshare cannot make a namespace here"
  unset KP_PORT
  mkdir -p "$work/full"
  out=$(KP_RUN_DATA="$work/full" unshare -rm bash -c 'mount -t tmpfs -o size=4m tmpfs "$1" && shift && exec "$@"' \
    bash "$work/full" timeout 60 "$run" --server-only 2>&1) && fail "a run on a full disk went on: $out"
  grep -qF "The data folder $work/full is on a disk that is full" <<<"$out" || fail "no word of the full disk: $out"
  grep -q "Free some space" <<<"$out" || fail "no word of what to do: $out"
  grep -q "Demo server:" <<<"$out" && fail "the run went on: $out"
  # A port setting that is no port says so, before anything is built or started.
  out=$(KP_PORT=99999 KP_RUN_DATA="$work/data" timeout 60 "$run" --server-only 2>&1) && fail "KP_PORT=99999 went on: $out"
  grep -qF "KP_PORT=99999 is no port: give a number from 1 to 65535" <<<"$out" || fail "no word of the port: $out"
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
