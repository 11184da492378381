# Sourced by scripts/run: holds the run's data folder, starts the demo server on loopback and waits
# until it listens.
#
#   hold_run_data DATA
#
# Takes DATA for this run, or stops with a message when another run holds it: two servers on one
# folder would cut each other's log and share one database. The hold is a lock on DATA/run.lock
# through a file this shell keeps open; the server and the app inherit it, so the folder stays
# held while any of them runs, and the lock ends with the last of them.
#
#   start_demo_server BINARY CONFIG DATA [DEFAULT_PORT]
#
# The port is $KP_PORT when set: when something else already listens there it stops with a message
# instead of leaving the app to talk to someone else's server. Without KP_PORT it is DEFAULT_PORT
# (8780), or any free port when that one is taken. Sets demo_pid and demo_port; the server's output
# goes to DATA/demo-server.log.

hold_run_data() {
  local data=$1
  exec {run_data_lock}>>"$data/run.lock"
  if ! flock -n "$run_data_lock"; then
    # Name what holds it: after a kill -9 of scripts/run its server or app may run on alone.
    local holders="" fd pid
    for fd in /proc/[0-9]*/fd/*; do
      [ "$(readlink "$fd" 2>/dev/null)" = "$(readlink -f "$data/run.lock")" ] || continue
      pid=${fd#/proc/}
      pid=${pid%%/*}
      [ "$pid" = "$$" ] && continue
      case " $holders " in *" $pid "*) ;; *) holders="$holders $pid" ;; esac
    done
    echo "The data folder $data is in use by another scripts/run (its demo server or app still runs)." >&2
    for pid in $holders; do
      echo "  held by process $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-120)" >&2
    done
    if [ -n "$holders" ]; then
      echo "Close that run's window or press Ctrl-C in its terminal; if it was killed, end what is left with: kill$holders" >&2
    fi
    echo "Or give this run a folder of its own, e.g. KP_RUN_DATA=/tmp/kp-run-2 scripts/run" >&2
    exec {run_data_lock}>&-
    return 1
  fi
}

# KP_PORT, when set, is a port: 1 to 65535. Says so and returns 1 otherwise.
need_valid_port() {
  [ -z "${KP_PORT:-}" ] && return 0
  if [[ $KP_PORT =~ ^[0-9]{1,5}$ ]] && [ "$((10#$KP_PORT))" -ge 1 ] && [ "$((10#$KP_PORT))" -le 65535 ]; then
    return 0
  fi
  echo "KP_PORT=$KP_PORT is no port: give a number from 1 to 65535, e.g. KP_PORT=8790 scripts/run" >&2
  return 1
}

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_demo_server() {
  local binary=$1 config=$2 data=$3 port=${KP_PORT:-${4:-8780}}
  need_valid_port || return 1
  if port_taken "$port"; then
    if [ -n "${KP_PORT:-}" ]; then
      echo "Port $port is taken: something else already listens on 127.0.0.1:$port." >&2
      echo "Stop it, or choose a free port for the demo server, e.g. KP_PORT=8790 scripts/run" >&2
      return 1
    fi
    echo "Port $port is taken; the demo server takes a free port instead."
    port=0
  fi
  local log="$data/demo-server.log" line
  : >"$log"
  "$binary" --config "$config" --db "$data/demo.sqlite" --port "$port" --show-sent-codes >"$log" 2>&1 &
  demo_pid=$!
  # The server prints "kp-demo-api listening on 127.0.0.1:PORT" once it listens (the first start
  # seeds the sample course first).
  for _ in $(seq 300); do
    if line=$(grep -m1 "listening on" "$log"); then
      demo_port=${line##*:}
      return 0
    fi
    if ! kill -0 "$demo_pid" 2>/dev/null; then
      echo "The demo server did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "The demo server did not listen within 30 seconds; its output is in $log" >&2
  kill "$demo_pid" 2>/dev/null || true
  return 1
}
