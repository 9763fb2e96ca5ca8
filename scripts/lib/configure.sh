# Sourced by the scripts that build the tree in build/ or build-asan/, so that
# each folder is configured the same way whichever script comes first.
#
# tavro_configure DIR [cmake arguments...]
#   Configures DIR for a Debug build: with clang when the machine has it (it
#   builds this tree in two thirds of GCC's time, Boost.Beast's templates
#   above all), with Ninja and ccache when present. A folder configured
#   before with another compiler starts afresh; one configured before keeps
#   its generator. The arguments given are added on every call.

tavro_configure() {
  local dir=$1 root
  shift
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

  local compiler=() wanted=""
  if command -v clang++ >/dev/null && command -v clang >/dev/null; then
    compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    wanted=clang++
  fi
  if [ -n "$wanted" ] && [ -f "$dir/CMakeCache.txt" ]; then
    local configured
    configured=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
    if [ "$(basename "$configured")" != "$wanted" ]; then
      echo "configure: $dir was configured with $configured; starting it afresh with $wanted"
      rm -rf "$dir"
    fi
  fi

  # A folder configured before keeps its compiler (naming it again would
  # reset the cache) and its generator.
  local generator=()
  if [ -f "$dir/CMakeCache.txt" ]; then
    compiler=()
  elif command -v ninja >/dev/null; then
    generator=(-GNinja)
  fi
  # ccache makes a rebuild after a switch of branch cheap.
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$dir" "${generator[@]}" "${compiler[@]}" -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" "$@" >/dev/null
}
