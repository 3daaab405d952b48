#!/usr/bin/env bash
# Builds the codec libraries from Debian's own source packages into a prefix, and caches them.
#   tools/codecs.sh cross  [--prefix DIR] [lib ...]   MinGW-w64 static libraries (two LGPL DLLs)
#   tools/codecs.sh native [--prefix DIR] [lib ...]   clang under ASan/UBSan with fuzzer coverage
# Default prefix: ${VIMORA_BUILD:-build}/codecs/<target>; without libs, the target's default set.
# The prefix then holds exactly the libraries asked for and what they need.
# Each library is one recipe, tools/codecs/<lib>.sh: its source package, the pinned Debian version,
# what it needs, and its build. A built library is kept under a key made of that version and a hash
# of its recipe, its patches, tools/codecs/common.sh, the toolchain file, the compilers and the keys
# of what it needs: in <prefix>/../store (the build folder) and in
# ${VIMORA_CODEC_CACHE:-~/.cache/vimora/codecs}, so a new clone on the same machine builds nothing. Checked source packages are kept in that cache too.
# The sources are fetched with `apt-get source` from deb-src entries derived from this machine's own
# apt sources, in a private apt configuration: the system's apt setup is left as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
recipes=$root/tools/codecs

# What each target can build; each library starts as soon as what it needs is in the prefix.
# Without library arguments a target builds its default set. Natively the HEIC and JPEG XL
# libraries cost about twelve CPU minutes under the sanitizers: each joins the default set with
# the fuzz target that reaches it (JPEG XL's has).
cross_libs="zlib jpeg png gif webp lcms2 dav1d de265 heif hwy brotli jxl"
cross_default=$cross_libs
native_libs="zlib jpeg png gif webp lcms2 dav1d de265 heif hwy brotli jxl"
native_default="zlib jpeg png gif webp lcms2 dav1d hwy brotli jxl"

die() { echo "codecs: $*" >&2; exit 1; }

target=${1:-}
case "$target" in cross|native) shift ;; *) die "usage: tools/codecs.sh cross|native [--prefix DIR] [lib ...]" ;; esac
prefix=
libs=()
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix=$2; shift 2 ;;
        --prefix=*) prefix=${1#--prefix=}; shift ;;
        -*) die "unknown option $1" ;;
        *) libs+=("$1"); shift ;;
    esac
done
[ -n "$prefix" ] || prefix=${VIMORA_BUILD:-$root/build}/codecs/$target
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
case "$prefix" in /|"${HOME:-/}"|"$root") die "refusing $prefix as the prefix: it is emptied before each assembly" ;; esac
cache=${VIMORA_CODEC_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/vimora/codecs}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
store=$(dirname "$prefix")/store/$target
work=$(dirname "$prefix")/work/$target
jobs=${VIMORA_JOBS:-$(nproc 2>/dev/null || echo 4)}
parallel=${VIMORA_CODEC_PARALLEL:-99}  # libraries built at once (1: one after another, to time each)

case "$target" in
    cross) target_libs=$cross_libs default_libs=$cross_default ;;
    native) target_libs=$native_libs default_libs=$native_default ;;
esac
[ ${#libs[@]} -gt 0 ] || libs=($default_libs)
. "$recipes/common.sh"

# ---------------------------------------------------------------------------------------------
# The private apt configuration: deb-src twins of the machine's deb entries.
apt_dir=$cache/apt
apt_opts=(-o Dir::Etc::sourcelist="$apt_dir/sources.list" -o Dir::Etc::sourceparts="$apt_dir/sources.list.d"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
          -o Dir::Cache::archives="$apt_dir/cache/archives" -o APT::Get::Only-Source=true
          -o APT::Sandbox::User=root)
apt_ready=
apt_prepare() {
    [ -n "$apt_ready" ] && return 0
    command -v apt-get >/dev/null || die "apt-get is missing: the sources come from Debian's source packages"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    # One-line entries: "deb [options] uri suite components" becomes "deb-src ...".
    local lines=""
    [ -f /etc/apt/sources.list ] && lines=$(sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && lines+=$'\n'$(sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f")
    done
    printf '%s\n' "$lines" >"$apt_dir/sources.list.new"
    mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
    # deb822 stanzas whose Types include deb, with Types: deb-src.
    rm -f "$apt_dir/sources.list.d"/*.sources
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; ORS = "" }
             { n = split($0, l, "\n"); deb = 0; s = ""
               for (i = 1; i <= n; i++) {
                   if (l[i] ~ /^Types:/) { t = " " substr(l[i], 7) " "; gsub(/\t/, " ", t)
                                           if (t ~ / deb /) deb = 1; l[i] = "Types: deb-src" }
                   s = s l[i] "\n" }
               if (deb) print s "\n" }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    grep -qs . "$apt_dir/sources.list" "$apt_dir/sources.list.d"/*.sources \
        || die "no deb entries in this machine's apt sources to derive deb-src entries from"
    echo "codecs: reading the source indexes"
    flock "$apt_dir/.lock" apt-get "${apt_opts[@]}" -qq update </dev/null >"$apt_dir/update.log" 2>&1 \
        || { cat "$apt_dir/update.log" >&2; die "apt-get update of the source indexes failed"; }
    apt_ready=1
}

# Checks every file the .dsc names: size and SHA-256.
verify_dsc() {
    local dir=$1 dsc=$2 n=0
    while read -r sum size name; do
        [ -f "$dir/$name" ] || { echo "codecs: $name (named by $dsc) is missing" >&2; return 1; }
        [ "$(stat -c %s "$dir/$name")" = "$size" ] || { echo "codecs: $name: size is not $size" >&2; return 1; }
        [ "$(sha256sum "$dir/$name" | cut -d' ' -f1)" = "$sum" ] || { echo "codecs: $name: SHA-256 differs from $dsc" >&2; return 1; }
        n=$((n + 1))
    done < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print }' "$dir/$dsc")
    [ $n -gt 0 ] || { echo "codecs: $dsc lists no SHA-256 checksums" >&2; return 1; }
}

# Fetches (once) and checks the source package; prints the folder holding it.
fetch_source() {
    local package=$1 version=$2  # $3: the recipe's name
    local plain=${version#*:}
    local dir=$cache/src/${package}_$plain
    local dsc=${package}_$plain.dsc
    if [ -f "$dir/.checked" ]; then
        verify_dsc "$dir" "$dsc" >&2 || die "the cached $package source in $dir no longer matches its .dsc (remove that folder to fetch it again)"
        echo "$dir"; return 0
    fi
    apt_prepare >&2
    local served
    served=$(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null | awk -v p="$package" '/^Package:/ { ok = ($2 == p) } ok && /^Version:/ { print $2 }' | sort -u | tr '\n' ' ')
    case " $served " in
        *" $version "*) ;;
        *) die "$package $version is pinned (tools/codecs/$3.sh), but Debian's sources here serve: ${served:-nothing}" ;;
    esac
    local tmp=$cache/src/.fetch-$package-$$
    rm -rf "$tmp"; mkdir -p "$tmp"
    echo "codecs: fetching $package $version" >&2
    (cd "$tmp" && apt-get "${apt_opts[@]}" -qq --download-only source "$package=$version" </dev/null >fetch.log 2>&1) \
        || { cat "$tmp/fetch.log" >&2; rm -rf "$tmp"; die "apt-get source $package=$version failed"; }
    rm -f "$tmp/fetch.log"
    [ -f "$tmp/$dsc" ] || { rm -rf "$tmp"; die "apt-get source gave no $dsc"; }
    verify_dsc "$tmp" "$dsc" >&2 || { rm -rf "$tmp"; die "$package: the fetched files do not match $dsc"; }
    touch "$tmp/.checked"
    mkdir -p "$cache/src"
    if ! mv -T "$tmp" "$dir" 2>/dev/null; then rm -rf "$tmp"; fi  # another run put it there first
    echo "$dir"
}

# ---------------------------------------------------------------------------------------------
# Contents only, so the same recipe hashes the same in every clone.
hash_of() { local f; for f in "$@"; do sha256sum <"$f"; done | sha256sum | cut -c1-16; }
compiler_id() { { "$CC" --version | head -1; "$CXX" --version | head -1; } | sha256sum | cut -c1-16; }
comp=$(compiler_id)
declare -A key

recipe_var() { (. "$recipes/$1.sh"; eval "echo \"\${$2[*]:-}\""); }

# The key of a library: its pinned version, and a hash of everything its build reads.
compute_key() {
    local lib=$1 files=("$recipes/$1.sh" "$recipes/common.sh")
    [ -n "$toolchain" ] && files+=("$root/cmake/mingw-w64-x86_64.cmake")
    [ -d "$recipes/patches/$lib" ] && files+=($(find "$recipes/patches/$lib" -type f | sort))
    local deps d deps_keys=""
    deps=$(recipe_var "$lib" deps)
    for d in $deps; do
        [ -n "${key[$d]:-}" ] || compute_key "$d"
        deps_keys+="${key[$d]}"
    done
    local version
    version=$(recipe_var "$lib" version)
    key[$lib]=$lib-${version#*:}-$( { hash_of "${files[@]}"; echo "$comp $target $deps_keys"; } | sha256sum | cut -c1-16)
}

# Builds one library into a fresh tree, then files it in the store and the cache.
build_lib() {
    local lib=$1 k=${key[$1]}
    local package version
    package=$(recipe_var "$lib" package)
    version=$(recipe_var "$lib" version)
    local srcdir
    srcdir=$(fetch_source "$package" "$version" "$lib")
    local w=$work/$lib
    rm -rf "$w"; mkdir -p "$w"
    dpkg-source -q -x "$srcdir/${package}_${version#*:}.dsc" "$w/src" >"$w/unpack.log" 2>&1 \
        || { cat "$w/unpack.log"; die "$lib: dpkg-source -x failed"; }
    local p
    if [ -d "$recipes/patches/$lib" ]; then
        for p in $(find "$recipes/patches/$lib" -name '*.patch' | sort); do
            patch -d "$w/src" -p1 --forward --no-backup-if-mismatch -s <"$p" >>"$w/unpack.log" 2>&1 \
                || { cat "$w/unpack.log"; die "$lib: our patch $(basename "$p") does not apply"; }
        done
    fi
    local out=$w/out
    mkdir -p "$out"
    # A plain command (not the left of ||), so errexit holds inside the recipe.
    set +e
    (
        set -e
        src=$w/src bld=$w/build out=$out
        mkdir -p "$bld"
        cd "$w/src"
        . "$recipes/$lib.sh"
        build
    ) >"$w/build.log" 2>&1
    local rc=$?
    set -e
    [ $rc -eq 0 ] || { tail -60 "$w/build.log"; die "$lib: build failed (log: $w/build.log)"; }
    # Only what a build against the prefix reads: CMake package files would name this work folder.
    rm -rf "$out/lib/cmake" "$out/share"
    # pkg-config files that find their own tree wherever it is copied.
    find "$out" -name '*.pc' -exec sed -i "s|^prefix=.*|prefix=\${pcfiledir}/../..|; s|$out|\${prefix}|g" {} +
    local t
    for t in "$store/$k" "$cache/$target/$k"; do
        mkdir -p "$(dirname "$t")"
        rm -rf "$t.tmp.$$"
        cp -a "$out" "$t.tmp.$$"
        mv -T "$t.tmp.$$" "$t" 2>/dev/null || rm -rf "$t.tmp.$$"
    done
    rm -rf "$w"
}

# Puts one library's tree into the prefix, from the store, the cache, or a fresh build.
provide_lib() {
    local lib=$1 k=${key[$1]} start=$SECONDS how
    if [ -d "$store/$k" ]; then
        how="from the build folder's store"
        if [ ! -d "$cache/$target/$k" ]; then  # a build made with another cache
            mkdir -p "$cache/$target"
            cp -a "$store/$k" "$cache/$target/$k.tmp.$$" \
                && { mv -T "$cache/$target/$k.tmp.$$" "$cache/$target/$k" 2>/dev/null || rm -rf "$cache/$target/$k.tmp.$$"; }
        fi
    elif [ -d "$cache/$target/$k" ]; then
        mkdir -p "$store"
        cp -a "$cache/$target/$k" "$store/$k.tmp.$$" && { mv -T "$store/$k.tmp.$$" "$store/$k" 2>/dev/null || rm -rf "$store/$k.tmp.$$"; }
        how="from the cache"
    else
        # One build of a library at a time across concurrent runs; the second finds it cached.
        mkdir -p "$cache/$target"
        exec {lock}>"$cache/$target/.lock-$lib"
        flock "$lock"
        if [ -d "$cache/$target/$k" ]; then
            cp -a "$cache/$target/$k" "$store/$k.tmp.$$" && { mv -T "$store/$k.tmp.$$" "$store/$k" 2>/dev/null || rm -rf "$store/$k.tmp.$$"; }
            how="from the cache"
        else
            build_lib "$lib"
            how="built"
        fi
        exec {lock}>&-
    fi
    # The shared cache keeps a library's four builds used last, none older than a fortnight (other
    # clones may be on other keys).
    if [ -d "$cache/$target/$k" ]; then
        touch "$cache/$target/$k"
        local old
        for old in $(ls -td "$cache/$target/$lib"-* 2>/dev/null | tail -n +5) \
                   $(find "$cache/$target" -mindepth 1 -maxdepth 1 -type d -name "$lib-*" -mtime +14); do
            case "$old" in *.tmp.*|"$cache/$target/$k") ;; *) rm -rf "$old" ;; esac
        done
    fi
    echo "codecs: $target $lib ($k) $how in $((SECONDS - start)) s"
}

for lib in "${libs[@]}"; do
    [ "$lib" != common ] && [ -f "$recipes/$lib.sh" ] || die "no recipe tools/codecs/$lib.sh"
    compute_key "$lib"
done
# The libraries asked for, with everything they need.
want=()
add_want() {
    local d
    for d in $(recipe_var "$1" deps); do add_want "$d"; done
    case " ${want[*]:-} " in *" $1 "*) ;; *) want+=("$1") ;; esac
}
for lib in "${libs[@]}"; do add_want "$lib"; done
for lib in "${want[@]}"; do
    case " $target_libs " in *" $lib "*) ;; *) die "$lib is not built for the $target target" ;; esac
done
keys=$(for lib in "${want[@]}"; do echo "${key[$lib]}"; done | sort)

# ---------------------------------------------------------------------------------------------
# The licence notices of what the program ships: for each library, its own licence files as its
# unpacked Debian source holds them, and Debian's copyright file, in one text file
# <prefix>/licences/licence-<package>.txt, which the build puts beside the exe. Kept per source version
# in the cache; a library's build is not needed for it (a cached build has none of its sources).
licence_files() {
    case $1 in
        zlib) echo "LICENSE README" ;;
        jpeg) echo "LICENSE.md README.ijg" ;;
        png) echo "LICENSE" ;;
        gif | lcms2 | dav1d | de265 | heif) echo "COPYING" ;;
        webp) echo "COPYING PATENTS" ;;
        hwy | brotli) echo "LICENSE" ;;
        jxl) echo "LICENSE PATENTS" ;;
        *) return 1 ;;
    esac
}

provide_licence() {
    local lib=$1 package version plain files
    package=$(recipe_var "$lib" package)
    version=$(recipe_var "$lib" version)
    plain=${version#*:}
    files=$(licence_files "$lib") || die "$lib: no licence files named in tools/codecs.sh (licence_files)"
    local kept=$cache/licences/${package}_$plain.txt
    if [ ! -f "$kept" ]; then
        local srcdir w=$work/licence-$lib
        srcdir=$(fetch_source "$package" "$version" "$lib")
        rm -rf "$w"; mkdir -p "$w"
        dpkg-source -q -x "$srcdir/${package}_$plain.dsc" "$w/src" >"$w/unpack.log" 2>&1 \
            || { cat "$w/unpack.log"; die "$lib: dpkg-source -x failed"; }
        local f text=$w/notice.txt
        {
            echo "The licence notices of $package $plain, from Debian's source package, which Vimora is built with."
            for f in $files debian/copyright; do
                [ -f "$w/src/$f" ] || die "$lib: its source has no $f"
                printf '\n==== %s ====\n\n' "$f"
                cat "$w/src/$f"
            done
        } >"$text"
        mkdir -p "$cache/licences"
        mv -f "$text" "$kept.tmp.$$" && mv -f "$kept.tmp.$$" "$kept"
        rm -rf "$w"
    fi
    mkdir -p "$prefix/licences"
    cp "$kept" "$prefix/licences/licence-$package.txt"
}

provide_licences() {
    [ "$target" = cross ] || return 0
    local lib
    for lib in "${want[@]}"; do
        [ -f "$prefix/licences/licence-$(recipe_var "$lib" package).txt" ] || provide_licence "$lib"
    done
}

if [ -f "$prefix/.keys" ] && [ "$(cat "$prefix/.keys")" = "$keys" ]; then
    provide_licences
    exit 0  # the prefix holds exactly these builds already
fi

start=$SECONDS
rm -rf "$prefix"; mkdir -p "$prefix" "$store"
# Sources first, one after another (one index update at most), for every library to be built.
for lib in "${want[@]}"; do
    [ -d "$store/${key[$lib]}" ] || [ -d "$cache/$target/${key[$lib]}" ] && continue
    fetch_source "$(recipe_var "$lib" package)" "$(recipe_var "$lib" version)" "$lib" >/dev/null
done
[ -n "$apt_ready" ] && echo "codecs: sources fetched and checked in $((SECONDS - start)) s"
# Each library starts once everything it needs is done; a failure stops the rest.
declare -A state  # "" waiting, running, done
declare -A pid_lib
running=0
while :; do
    for lib in "${want[@]}"; do
        [ -z "${state[$lib]:-}" ] || continue
        [ "$running" -lt "$parallel" ] || break
        ready=1
        for d in $(recipe_var "$lib" deps); do [ "${state[$d]:-}" = done ] || ready=0; done
        [ $ready -eq 1 ] || continue
        provide_lib "$lib" &
        pid_lib[$!]=$lib; state[$lib]=running; running=$((running + 1))
    done
    [ $running -gt 0 ] || break
    finished=
    if wait -n -p finished; then
        lib=${pid_lib[$finished]}
        state[$lib]=done
        # Into the prefix one after another: copies side by side race to make the same folders.
        cp -a "$store/${key[$lib]}/." "$prefix/" || exit 1
    else
        echo "codecs: ${pid_lib[$finished]:-a library} failed" >&2
        wait || true
        exit 1
    fi
    running=$((running - 1))
done
# Keep only the store entries in use, so the build folder does not grow with every recipe change.
for lib in "${want[@]}"; do
    for d in "$store/$lib"-*; do
        [ -d "$d" ] && [ "$(basename "$d")" != "${key[$lib]}" ] && rm -rf "$d"
    done
done
provide_licences
echo "$keys" >"$prefix/.keys"
echo "codecs: $target prefix $prefix ready in $((SECONDS - start)) s"
