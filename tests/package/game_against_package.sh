# Sourced by the package tests. install_and_build GAME_DIR installs the engine
# built in $build into $prefix (emptied first) and builds the game of
# GAME_DIR in $work/build against that install alone, as a game's developer
# outside this tree would; on an error it calls the caller's fail MESSAGE LOG.
# CMAKE, CXX and BUILD_TYPE, when set, choose cmake, the compiler and the
# build type of the game's build.
install_and_build() {
  local game=$1
  local cmake=${CMAKE:-cmake}
  rm -rf "$prefix" "$work"
  mkdir -p "$work"
  "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cannot install $build into $prefix" "$work/install.log"
  local configure=(-S "$game" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix")
  [ -n "${CXX:-}" ] && configure+=(-DCMAKE_CXX_COMPILER="$CXX")
  [ -n "${BUILD_TYPE:-}" ] && configure+=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
  "$cmake" "${configure[@]}" >"$work/configure.log" 2>&1 || fail "find_package(Unchained) failed" "$work/configure.log"
  "$cmake" --build "$work/build" -j"$(nproc 2>/dev/null || echo 2)" >"$work/build.log" 2>&1 ||
    fail "the game does not build against the package" "$work/build.log"
}
