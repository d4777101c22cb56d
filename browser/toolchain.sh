# The browser build's toolchain, shared by ./web and the browser test.
# Debian's emscripten has a frozen cache (its own SDL2 port would be downloaded), so SDL2 and Bullet
# are built once from Debian's source packages into a prefix outside the source tree.
HAUL_WEB_CACHE="${HAUL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/haulstrap-web}"
# The libraries are built for size and for link-time optimisation with the game (and SDL without the
# subsystems and software blitters a WebGL game never calls); a prefix of another recipe keeps its name.
HAUL_WEB_PREFIX="$HAUL_WEB_CACHE/prefix-oz-lto"
# emcc's optimiser needs Debian's acorn; the machine's node may not be Debian's.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

haul_web_sudo() { if [[ $(id -u) -ne 0 ]]; then sudo "$@"; else "$@"; fi; }

# True when the compiler, the browser and the built libraries are all there.
haul_web_ready() {
  command -v emcc >/dev/null && command -v chromium >/dev/null &&
    [[ -f "$HAUL_WEB_PREFIX/lib/libSDL2.a" && -f "$HAUL_WEB_PREFIX/lib/libBulletDynamics.a" ]]
}

haul_web_install_packages() {
  local missing=() pkg
  # zopfli and optipng make the download smaller (the same gzip and the same pixels, packed tighter).
  for pkg in emscripten chromium fonttools zopfli optipng; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    haul_web_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive haul_web_sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# A deb-src twin of every Debian entry, so that `apt-get source` finds the packages.
haul_web_enable_sources() {
  local list=/etc/apt/sources.list.d/haulstrap-web-src.sources
  if grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
  echo "Adding Debian source entries ($list)"
  local tmp
  tmp=$(mktemp)
  sed -n '/^Types:/s/.*/Types: deb-src/p;/^Types:/!p' /etc/apt/sources.list.d/debian.sources >"$tmp"
  haul_web_sudo install -m 644 "$tmp" "$list"
  rm -f "$tmp"
  haul_web_sudo apt-get update -qq
}

# haul_web_source <package> <dir>: unpacks Debian's source package into <dir>/<package>-*.
haul_web_source() {
  local pkg="$1" dir="$2"
  mkdir -p "$dir"
  if ! compgen -G "$dir/$pkg*/CMakeLists.txt" >/dev/null; then
    (cd "$dir" && apt-get source -qq "$pkg" >/dev/null)
  fi
  compgen -G "$dir/$pkg*/CMakeLists.txt" | head -1 | xargs dirname
}

haul_web_build_libraries() {
  [[ -f "$HAUL_WEB_PREFIX/lib/libSDL2.a" && -f "$HAUL_WEB_PREFIX/lib/libBulletDynamics.a" ]] && return
  command -v dpkg-source >/dev/null || DEBIAN_FRONTEND=noninteractive haul_web_sudo apt-get install -y -qq dpkg-dev
  haul_web_enable_sources
  local src="$HAUL_WEB_CACHE/src" start=$SECONDS dir
  if [[ ! -f "$HAUL_WEB_PREFIX/lib/libSDL2.a" ]]; then
    dir=$(haul_web_source libsdl2 "$src")
    echo "Building SDL2 for the browser from $dir (a few minutes, once)"
    # The game takes video (a WebGL 2 canvas), events and timers from SDL; sound is OpenAL's.
    rm -rf "$HAUL_WEB_CACHE/build-sdl2-oz-lto"
    emcmake cmake -S "$dir" -B "$HAUL_WEB_CACHE/build-sdl2-oz-lto" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS_RELEASE="-Oz -flto -DNDEBUG -DSDL_LEAN_AND_MEAN=1" \
      -DCMAKE_INSTALL_PREFIX="$HAUL_WEB_PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
      -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF \
      -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOADSO=OFF >/dev/null
    cmake --build "$HAUL_WEB_CACHE/build-sdl2-oz-lto" --target install >/dev/null
  fi
  if [[ ! -f "$HAUL_WEB_PREFIX/lib/libBulletDynamics.a" ]]; then
    dir=$(haul_web_source bullet "$src")
    echo "Building Bullet for the browser from $dir"
    rm -rf "$HAUL_WEB_CACHE/build-bullet-oz-lto"
    emcmake cmake -S "$dir" -B "$HAUL_WEB_CACHE/build-bullet-oz-lto" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS_RELEASE="-Oz -flto -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$HAUL_WEB_PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF \
      -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
      -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON >/dev/null
    cmake --build "$HAUL_WEB_CACHE/build-bullet-oz-lto" --target install >/dev/null
  fi
  echo "Browser libraries built into $HAUL_WEB_PREFIX in $((SECONDS - start)) s"
}

# Header-only libraries from Debian, through a folder of links: emcc must never see /usr/include.
haul_web_includes() {
  local dir="$HAUL_WEB_CACHE/include" name
  mkdir -p "$dir"
  for name in nlohmann glm; do ln -sfn "/usr/include/$name" "$dir/$name"; done
  for name in /usr/include/stb/*.h; do ln -sfn "$name" "$dir/$(basename "$name")"; done
  echo "$dir"
}

# DejaVu Sans cut down to the Latin scripts (the game's texts and European names), without its
# hinting programs (cvt, fpgm, prep and each glyph's instructions): the game draws its text from the
# outlines through stb_truetype, which never runs them, so outlines, advances and kerning are the
# same bytes. About a twentieth of the download of the whole font.
haul_web_fonts() {
  local dir="$HAUL_WEB_CACHE/fonts-unhinted" name
  mkdir -p "$dir"
  for name in DejaVuSans DejaVuSans-Bold; do
    if [[ ! -f "$dir/$name.ttf" ]]; then
      pyftsubset "/usr/share/fonts/truetype/dejavu/$name.ttf" --output-file="$dir/$name.ttf" \
        --unicodes="U+0020-007E,U+00A0-024F,U+2010-205E,U+20AC,U+2122,U+2190-2193,U+2212" --layout-features='*' --no-hinting 2>/dev/null
    fi
  done
  echo "$dir"
}

# Configures (once) and builds the game into build/web/; the staging step prints the download size.
# HAUL_WEB_JOBS limits the compile jobs (default: one per core).
haul_web_build_game() {
  local obj="$HAUL_ROOT/build/web-cmake" out="$HAUL_ROOT/build/web" start=$SECONDS
  local fonts
  fonts="$(haul_web_fonts)"
  # A tree configured with another font folder or library prefix is configured again.
  if [[ ! -f "$obj/build.ninja" ]] || ! grep -qx "HAUL_WEB_FONTS:PATH=$fonts" "$obj/CMakeCache.txt" ||
    ! grep -qx "HAUL_WEB_PREFIX:PATH=$HAUL_WEB_PREFIX" "$obj/CMakeCache.txt"; then
    emcmake cmake -S "$HAUL_ROOT/browser" -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DHAUL_WEB_PREFIX="$HAUL_WEB_PREFIX" -DHAUL_WEB_INCLUDES="$(haul_web_includes)" -DHAUL_WEB_FONTS="$fonts" -DHAUL_WEB_OUT="$out" >/dev/null
  fi
  cmake --build "$obj" -j "${HAUL_WEB_JOBS:-$(nproc)}"
  echo "Built $out in $((SECONDS - start)) s"
}
