# Sourced by the script tests: a scratch folder in $work, removed on exit with the processes whose
# ids the test adds to pids; fail says why on standard error and ends the test.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
