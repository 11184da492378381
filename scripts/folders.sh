# Sourced by scripts/run and scripts/test: folders a run writes in.
#
#   need_writable_folder DIR WHAT HINT
#
# Makes DIR when missing and writes a file in it for a moment. When either fails it says which
# folder (WHAT names it) cannot be written and why, then HINT (what to do), and returns 1. A folder
# on a disk with less than 64 MB free is said to be on a full disk, and returns 1 too.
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
  # An empty file still goes onto a full disk: what the run writes there later (the database, the
  # log-in) would not. Ask for room as well.
  local free_kb
  free_kb=$(df -Pk -- "$dir" 2>/dev/null | awk 'NR == 2 { print $4 }')
  if [ -n "$free_kb" ] && [ "$free_kb" -lt "$min_free_kb" ]; then
    echo "$what $dir is on a disk that is full: $((free_kb / 1024)) MB free, $((min_free_kb / 1024)) MB needed at least." >&2
    echo "Free some space on that disk, or give the run a folder on another one." >&2
    return 1
  fi
}

# The room a folder needs at least (kB) for need_writable_folder.
min_free_kb=65536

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
