#!/usr/bin/env bash
# Builds the game for the browser (WebGL2) into build/web/: index.html, the wasm and the
# preloaded assets. Installs Debian's emscripten, fetches the Debian source packages of Bullet,
# ImGui and SDL2 into build/web/src and compiles them into static archives (kept between runs),
# then compiles the game's own sources with em++.
#   scripts/web.sh            build (as root, or with the packages already installed)
#   scripts/web.sh --clean    forget the compiled libraries and the game's objects first
# Serve with: scripts/web-serve.py (prints the address on 127.0.0.1). The browser test in tests/
# uses Debian's chromium and python3-websocket, which this script installs as well.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/web"
src="$out/src"
lib="$out/lib"
obj="$out/obj"
jobs="${JOBS:-4}"

if [[ "${1:-}" == "--clean" ]]; then rm -rf "$lib" "$obj"; fi
mkdir -p "$src" "$lib" "$obj"

# --- tools and source packages ------------------------------------------------------------
need=()
command -v em++ >/dev/null || need+=(emscripten)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
command -v chromium >/dev/null || need+=(chromium)
/usr/bin/python3 -c 'import fontTools' 2>/dev/null || need+=(python3-fonttools)
/usr/bin/python3 -c 'import websocket' 2>/dev/null || need+=(python3-websocket)
[[ -f /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf ]] || need+=(fonts-ipafont-gothic)
if ((${#need[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

# apt-get source needs a deb-src entry for the archive the binaries came from.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  cat > /etc/apt/sources.list.d/debian-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update -qq
fi

fetch() {  # fetch PACKAGE: unpacks the Debian source package into build/web/src once
  if ! compgen -G "$src/$1-[0-9]*/" >/dev/null; then
    (cd "$src" && apt-get source -qq "$1" >/dev/null)
  fi
  compgen -G "$src/$1-[0-9]*/" | head -n1
}

# compile ARCHIVE FLAGS... -- SOURCES...: compiles each source with emcc/em++ (by extension) into
# build/web/obj/ARCHIVE/ in parallel and archives the objects; skipped when the archive exists.
compile() {
  local name="$1"; shift
  local flags=()
  while [[ "$1" != "--" ]]; do flags+=("$1"); shift; done
  shift
  local archive="$lib/lib$name.a" dir="$obj/$name"
  [[ -f "$archive" ]] && return 0
  echo "web: compiling $name ($# files)"
  mkdir -p "$dir"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c '
    f="$1"; shift; o="'"$dir"'/$(echo "$f" | md5sum | cut -c1-12)_$(basename "$f").o"
    case "$f" in *.c) cc=emcc;; *) cc=em++;; esac
    [[ -f "$o" ]] || $cc "$@" -c "$f" -o "$o"' _ {} "${flags[@]}"
  emar rcs "$archive" "$dir"/*.o
}

opt=(-O2)

# --- Bullet: the collision, dynamics (Featherstone included) and linear-math libraries --------
bullet="$(fetch bullet)src"
mapfile -t files < <(find "$bullet/BulletCollision" "$bullet/BulletDynamics" "$bullet/LinearMath" -name '*.cpp' | sort)
compile bullet "${opt[@]}" -I"$bullet" -w -- "${files[@]}"

# --- ImGui with its SDL2 and OpenGL ES 3 back ends --------------------------------------------
imgui="$(fetch imgui)"
sdl="$(fetch libsdl2)"
compile imgui "${opt[@]}" -I"$imgui" -I"$sdl/include" -DIMGUI_IMPL_OPENGL_ES3 -w -- \
  "$imgui"/imgui.cpp "$imgui"/imgui_draw.cpp "$imgui"/imgui_tables.cpp "$imgui"/imgui_widgets.cpp \
  "$imgui"/imgui_demo.cpp "$imgui"/backends/imgui_impl_sdl.cpp "$imgui"/backends/imgui_impl_opengl3.cpp

# --- SDL2: its emscripten back ends, compiled from the source list (faster than its CMake) ----
s="$sdl/src"
mapfile -t files < <(ls "$s"/*.c "$s"/atomic/*.c "$s"/audio/*.c "$s"/audio/emscripten/*.c "$s"/audio/disk/*.c \
  "$s"/audio/dummy/*.c "$s"/cpuinfo/*.c "$s"/dynapi/*.c "$s"/events/*.c "$s"/file/*.c "$s"/filesystem/emscripten/*.c \
  "$s"/haptic/*.c "$s"/haptic/dummy/*.c "$s"/joystick/*.c "$s"/joystick/emscripten/*.c "$s"/joystick/virtual/*.c \
  "$s"/libm/*.c "$s"/loadso/dlopen/*.c "$s"/locale/*.c "$s"/locale/emscripten/*.c "$s"/misc/*.c \
  "$s"/misc/emscripten/*.c "$s"/power/*.c "$s"/power/emscripten/*.c "$s"/render/*.c "$s"/render/*/*.c \
  "$s"/sensor/*.c "$s"/sensor/dummy/*.c "$s"/stdlib/*.c "$s"/thread/*.c "$s"/thread/generic/*.c \
  "$s"/timer/*.c "$s"/timer/unix/*.c "$s"/video/*.c "$s"/video/emscripten/*.c "$s"/video/yuv2rgb/*.c)
compile sdl2 "${opt[@]}" -I"$sdl/include" -I"$s" -w -- "${files[@]}"

# --- headers reached through a folder of links, so that no system include folder is searched --
inc="$out/include"
mkdir -p "$inc/SDL2" "$inc/backends"
ln -sfn /usr/include/nlohmann "$inc/nlohmann"
for h in stb_image.h stb_image_write.h; do ln -sfn "/usr/include/stb/$h" "$inc/$h"; done
for h in "$sdl"/include/*.h; do ln -sfn "$h" "$inc/SDL2/$(basename "$h")"; done
for h in "$imgui"/*.h; do ln -sfn "$h" "$inc/$(basename "$h")"; done
for h in "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_opengl3*.h; do
  ln -sfn "$h" "$inc/backends/$(basename "$h")"
done

# --- stb: the image reader and PNG writer (on the desktop Debian's libstb holds them) ---------
printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' > "$out/stb.c"
compile stb "${opt[@]}" -isystem "$inc" -w -- "$out/stb.c"

# --- the game ---------------------------------------------------------------------------------
# Exceptions are on (routines and engine callbacks report errors by them); the assets are
# preloaded at /assets, which the resource lookup finds as "<source dir>/assets". The warnings
# turned off are clang's alone (the code is kept clean against g++'s) and the experimental
# coroutine header's, which is what libc++ 13 has. Coroutines hand over to one another by tail
# calls (WebAssembly's tail-call feature, in every current browser).
game=(-std=c++20 "${opt[@]}" -fexceptions -mtail-call -include "$root/src/engine/platform/LibcxxCompat.h" -Wall -Wextra -Werror
  -Wno-deprecated-experimental-coroutine -Wno-inconsistent-missing-override -Wno-unused-private-field
  -I"$root/src" -I"$root" -I"$root/apps/tensewalk"
  -isystem "$inc" -isystem "$inc/SDL2" -isystem "$sdl/include" -isystem "$bullet" -DTW_SOURCE_DIR='"/"' -DIMGUI_IMPL_OPENGL_ES3)
mapfile -t files < <(find "$root/src/engine" "$root/src/math" "$root/src/mesh" "$root/src/framework" "$root/src/game" \
  "$root/support" "$root/apps/tensewalk" -name '*.cpp' | sort)
echo "web: compiling the game (${#files[@]} files)"
mkdir -p "$obj/game"
# An object is rebuilt when it is missing or older than its source or any header it included.
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} bash -c '
  f="$1"; shift; o="'"$obj/game"'/$(echo "$f" | md5sum | cut -c1-12)_$(basename "$f").o"
  if [[ -f "$o" && -f "$o.d" ]]; then
    stale=0
    for dep in $(sed -e "s/^[^:]*://" -e "s/\\\\$//" "$o.d"); do [[ "$dep" -nt "$o" ]] && { stale=1; break; }; done
    ((stale)) || exit 0
  fi
  em++ "$@" -MMD -MF "$o.d" -c "$f" -o "$o"' _ {} "${game[@]}"

# --- sounds: synthesised by the desktop tool (built through the release preset if need be) -------
sounds="$root/build/release/assets/Sounds"
if [[ ! -d "$sounds" ]]; then
  echo "web: synthesising the sounds (desktop release preset)"
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target sounds -j 3 >/dev/null)
fi

# --- fonts: reduced copies of IPA Gothic and IPA P Gothic -------------------------------------
# The installed fonts are 6 MB each; the game needs the glyphs of its own texts (the sources and
# assets hold them all), kana and the common punctuation for the body font, and Latin-1 with the
# digit-group separators for the display font. Renamed and shipped with the licence, which asks
# both of a modified copy.
fonts="$out/fonts"
ipa=/usr/share/fonts/opentype/ipafont-gothic
mkdir -p "$fonts"
mapfile -t texts < <(find "$root/src" "$root/apps" "$root/assets" -name '*.cpp' -o -name '*.h' -o -name '*.json' | sort)
/usr/bin/python3 "$root/scripts/web-font.py" "$ipa/ipag.ttf" "$fonts/Gothic.ttf" "Tensewalk Gothic" \
  20-7e,a0-ff,2010-2027,2030-203b,2190-2193,221e,3000-30ff,ff01-ff9f "${texts[@]}"
/usr/bin/python3 "$root/scripts/web-font.py" "$ipa/ipagp.ttf" "$fonts/GothicP.ttf" "Tensewalk PGothic" 20-7e,a0-ff,2019,202f,221e
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$fonts/LICENSE.txt"
cat > "$fonts/README.txt" <<'TXT'
Gothic.ttf and GothicP.ttf are reduced copies of IPA Gothic (ipag.ttf) and IPA P Gothic
(ipagp.ttf) 003.03, under the IPA Font License in LICENSE.txt: only the glyphs the game shows are
kept, without hinting, and the fonts are renamed. To use the original fonts instead, put ipag.ttf
and ipagp.ttf (Debian's fonts-ipafont-gothic) in their place under these names.
TXT

# --- link: the page, its script and wasm, and the assets packed for preloading ----------------
echo "web: linking"
export NODE_PATH=/usr/share/nodejs
em++ "${opt[@]}" -fexceptions -mtail-call "$obj"/game/*.o "$lib"/libimgui.a "$lib"/libbullet.a "$lib"/libsdl2.a "$lib"/libstb.a \
  -lopenal -lidbfs.js -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 \
  -sMINIFY_HTML=0 --shell-file "$root/scripts/web-shell.html" --preload-file "$root/assets@/assets" \
  --preload-file "$sounds@/assets/Sounds" --preload-file "$fonts@/assets/Fonts" -o "$out/index.html"
total=0
for f in "$out"/index.{html,js,wasm,data}; do
  gz=$(gzip -9c "$f" | wc -c)
  total=$((total + gz))
  echo "web: $(basename "$f") $(stat -c%s "$f") bytes, $gz gzipped"
done
echo "web: download $total bytes gzipped; serve with scripts/web-serve.py"
