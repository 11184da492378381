# Sourced by scripts/run and scripts/test: folders a run writes in.
#
#   need_writable_folder DIR WHAT HINT
#
# Makes DIR when missing and writes a file in it for a moment. When either fails it says which
# folder (WHAT names it) cannot be written and why, then HINT (what to do), and returns 1.
#
#   hold_build_folder DIR
#
# Holds the build folder DIR while this shell builds in it: a lock on DIR/.build.lock through a
# file this shell keeps open. When another run holds it, says so and waits for it. The lock ends
# with release_build_folder, or when this shell ends.

need_writable_folder() {
  local dir=$1 what=$2 hint=$3 error probe
  if ! error=$(mkdir -p -- "$dir" 2>&1) || ! error=$(mktemp "$dir/.write-check.XXXXXX" 2>&1); then
    # The system's reason is what follows the last ": " of the tool's message.
    echo "$what $dir cannot be written (${error##*: })." >&2
    echo "$hint" >&2
    return 1
  fi
  probe=$error
  rm -f -- "$probe"
}

hold_build_folder() {
  local dir=$1
  exec {build_folder_lock}>>"$dir/.build.lock"
  if ! flock -n "$build_folder_lock"; then
    echo "Another run is building in $dir; this one waits until that build ends, then goes on."
    flock "$build_folder_lock"
  fi
}

release_build_folder() {
  exec {build_folder_lock}>&-
}
