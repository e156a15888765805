#!/usr/bin/env bash
# Installs a 200 MB sound pack from a loopback HTTPS server and compares wall time and
# peak memory with `curl -o` followed by `unzip` of the same pack, in the same run.
# Goals: at most 1.1 × their time; peak memory at most the archive's size + 64 MB.
#
#   bench/install-pack.sh [BUILD_DIR] [ROUNDS]     (defaults: build-sounds, 3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-build-sounds}
rounds=${2:-3}
work=$(mktemp -d -t sonvale-install-bench-XXXXXX)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$root/$build_dir" -j2 --target install_pack_bench >/dev/null
bench_bin=$(find "$root/$build_dir" -name install_pack_bench -type f -perm -u+x | head -n1)

# 82 recordings of about 2.4 MB of incompressible bytes (like MP3s, stored) and the marker.
python3 - "$root/tools/sound-pack" "$work/library" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import catalogue
for path in catalogue.pack_paths():
    target = os.path.join(sys.argv[2], path[len("sounds/"):])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(os.urandom(44 if path == catalogue.MARKER else 200 * 1000 * 1000 // 82))
PY
python3 "$root/tools/sound-pack/build_pack.py" "$work/library" "$work/sounds.zip" >/dev/null
rm -rf "$work/library"
archive_bytes=$(stat -c %s "$work/sounds.zip")

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$root/tools/sound-pack/serve_pack.py" "$work/sounds.zip" --port "$port" --state-dir "$work/tls" --quiet \
  >"$work/server.log" &
server_pid=$!
url="https://127.0.0.1:$port/sounds.zip"
for _ in $(seq 100); do
  grep -q '^url:' "$work/server.log" 2>/dev/null && break
  sleep 0.1
done
ca="$work/tls/ca.pem"

# Prints "seconds peak_kib" of one command.
measure() { /usr/bin/time -f '%e %M' -o "$work/time.out" "$@" >/dev/null; cat "$work/time.out"; }

baseline_times=() installer_times=() baseline_peak=0 installer_peak=0
for round in $(seq "$rounds"); do
  rm -rf "$work/unzipped" "$work/data" "$work/fetched.zip"
  read -r curl_s curl_kib < <(measure curl -sS --cacert "$ca" -o "$work/fetched.zip" "$url")
  read -r unzip_s unzip_kib < <(measure unzip -oq "$work/fetched.zip" -d "$work/unzipped")
  baseline_times+=("$(python3 -c "print(round($curl_s + $unzip_s, 3))")")
  baseline_peak=$(( curl_kib > baseline_peak ? curl_kib : baseline_peak ))
  baseline_peak=$(( unzip_kib > baseline_peak ? unzip_kib : baseline_peak ))

  read -r _ own_s _ own_kib _ own_download_s < <("$bench_bin" "$url" "$ca" "$work/data")
  installer_times+=("$own_s")
  installer_peak=$(( own_kib > installer_peak ? own_kib : installer_peak ))
  echo "round $round: curl+unzip ${baseline_times[-1]} s (curl $curl_s, unzip $unzip_s), installer $own_s s (download $own_download_s), installer peak $((own_kib / 1024)) MiB"
done

python3 - "$archive_bytes" "$baseline_peak" "$installer_peak" "${baseline_times[*]}" "${installer_times[*]}" <<'PY'
import statistics, sys
archive, baseline_peak, installer_peak = (int(v) for v in sys.argv[1:4])
baseline = statistics.median(float(v) for v in sys.argv[4].split())
installer = statistics.median(float(v) for v in sys.argv[5].split())
mib = 1024 * 1024
print(f"archive: {archive / mib:.1f} MiB")
print(f"median wall time: installer {installer:.3f} s, curl -o + unzip {baseline:.3f} s, ratio {installer / baseline:.2f} (goal <= 1.10)")
print(f"peak memory: installer {installer_peak / 1024:.1f} MiB (goal <= {(archive + 64 * mib) / mib:.1f} MiB),"
      f" curl/unzip {baseline_peak / 1024:.1f} MiB")
PY
