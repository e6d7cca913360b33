#!/usr/bin/env bash
# Start-up of Varnel.exe next to Wine's notepad, on the current display with a
# warm Wine server (run it through scripts/with-display): the time from process
# start to its main window being visible (for Varnel without its fixed 1000 ms
# splash pause), and the peak memory of the process. Prints figures; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# name, window title, pause to subtract (ms), command...
measure() {
  local name=$1 title=$2 pause=$3
  shift 3
  local times=() peaks=()
  for _ in $(seq "$runs"); do
    local start pid shown
    start=$(now_ms)
    "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do sleep 0.005; done
    shown=$(now_ms)
    sleep 0.3  # settle, then read the peak of the Windows process itself
    local win_pid
    win_pid=$(pgrep -n -f "$name" || true)
    peaks+=("$(awk '/VmHWM/ {print $2}' "/proc/$win_pid/status" 2>/dev/null || echo 0)")
    times+=("$((shown - start - pause))")
    kill "$win_pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sleep 0.3
  done
  local sorted median peak
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n1)
  printf '%-12s start to visible window: median %4d ms (runs: %s); peak memory %d KiB\n' \
    "$name" "$median" "$(echo $sorted | tr ' ' ,)" "$peak"
}

measure Varnel.exe 'Varnel 2.00' 1000 bash -c 'cd build/win32/bin && exec ../../../scripts/wine-run Varnel.exe'
measure notepad.exe '记事本' 0 scripts/wine-run notepad
