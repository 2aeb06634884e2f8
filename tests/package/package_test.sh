#!/usr/bin/env bash
# The Debian package, seen from outside: builds it with cpack from the build
# folder, checks its contents and its dependencies, unpacks it into a scratch
# root and runs the unpacked programs on the demo host, whose answer must be
# the built program's. Exits 77 (skipped) where the packaging tools are missing.
#
#   package_test.sh SOURCE_DIR BUILD_DIR CPACK
set -euo pipefail
source_dir=$1 build=$2 cpack=$3

for tool in "$cpack" dpkg dpkg-deb dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps --test)"
    exit 77
  fi
done

scratch=$(mktemp -d "$build/package-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Build the package.
(cd "$build" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/zarsearch_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no zarsearch_*.deb in $scratch/out"
deb=${debs[0]}

# Its contents: the three programs and the manual page, in the usual places.
dpkg-deb -c "$deb" | awk '{print $1, $NF}' >"$scratch/contents"
for entry in "-rwxr-xr-x ./usr/bin/zarsearch" "-rwxr-xr-x ./usr/bin/ndxtool" \
  "-rwxr-xr-x ./usr/bin/mkhost" "-rw-r--r-- ./usr/share/man/man1/zarsearch.1.gz"; do
  grep -qxF -- "$entry" "$scratch/contents" || { cat "$scratch/contents"; fail "missing: $entry"; }
done
[ "$(grep -c '^-' "$scratch/contents")" -eq 4 ] || { cat "$scratch/contents"; fail "other files"; }

root=$scratch/root
dpkg -x "$deb" "$root"
gzip -t "$root/usr/share/man/man1/zarsearch.1.gz"

# Its dependencies: every shared library a program needs comes from a package
# the package depends on (a static program needs none, and then none is named).
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
for program in zarsearch ndxtool mkhost; do
  for soname in $(LC_ALL=C objdump -p "$root/usr/bin/$program" 2>/dev/null |
    awk '$1 == "NEEDED" {print $2}'); do
    owners=$({ dpkg -S "*/$soname" 2>/dev/null || true; } |
      sed 's|: /.*||; s/, /\n/g' | sed 's/:.*//' | sort -u)
    found=0
    for owner in $owners; do
      grep -qxF "$owner" <<<"$depends_names" && found=1
    done
    [ $found -eq 1 ] || fail "$program needs $soname (from: $owners), Depends: $depends"
  done
done
if ! LC_ALL=C file "$root"/usr/bin/* | grep -q "dynamically linked"; then
  [ -z "$depends" ] || fail "static programs, yet Depends: $depends"
fi

# The unpacked programs on the demo host: the answer is the built program's.
answer() {  # answer PROGRAM FOLDER: indexes every demo area, answers DEMO.ZQS
  local program=$1 folder=$2 area
  "$root/usr/bin/mkhost" -p "$folder" -t "$source_dir/scripts/demo-host" "$folder/host" >/dev/null
  ln -s "$program" "$folder/zarsearch"
  for area in "$source_dir"/scripts/demo-host/*/; do
    "$folder/zarsearch" "/A:$(basename "$area")" >/dev/null </dev/null
  done
  printf '%s\r\n' "modem AND fast" "zip NOT doom" "archiver" "<SEARCH>" \
    QL000101.DBF QL000102.DBF QL000201.DBF QL000202.DBF QL000301.DBF >"$folder/DEMO.ZQS"
  "$folder/zarsearch" /S:DEMO >/dev/null </dev/null
}
answer "$root/usr/bin/zarsearch" "$scratch/installed"
answer "$build/zarsearch" "$scratch/built"
[ -s "$scratch/installed/DEMO.RES" ] || fail "no response from the installed program"
cmp "$scratch/installed/DEMO.RES" "$scratch/built/DEMO.RES" || fail "the responses differ"
"$root/usr/bin/ndxtool" check "$(find "$scratch/installed/INDEXES" -name '*.NDX' | head -n 1)" \
  >/dev/null || fail "ndxtool check"

# Started by name through the command path, it refuses and creates nothing.
mkdir "$scratch/cwd"
set +e
message=$(cd "$scratch/cwd" && PATH="$root/usr/bin:$PATH" zarsearch /S:DEMO 2>&1 </dev/null)
status=$?
set -e
[ $status -eq 1 ] || fail "started through the command path: exit status $status"
grep -q "folder of its own" <<<"$message" || fail "started through the command path: $message"
[ -z "$(ls -A "$scratch/cwd" "$root/usr/bin" | grep -v -e : -e '^$' -e '^zarsearch$' \
  -e '^ndxtool$' -e '^mkhost$')" ] || fail "files created by a refused start"
echo "package $(basename "$deb"): contents, dependencies and the demo answer as built"
