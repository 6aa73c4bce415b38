# Shared by scripts/run and scripts/test: installing what is missing and configuring a build.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# TARNWICK_JOBS lowers the parallelism on a shared machine.
jobs="${TARNWICK_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# One compiler cache for every checkout of the project on this machine.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$root"

ensure_deps() {
  "$root/scripts/install-deps"
}

# configure BUILD_DIR [cmake options...]
configure() {
  local dir="$1"; shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_UNITY=ON "${launcher[@]}" \
    "$@" >/dev/null
}
