#!/usr/bin/env bash
# The set-up fetches muParser's Debian source package through a private copy
# of the machine's apt sources with deb-src added (tools/setup.sh
# private_apt_sources). A Debian 12 keeps its sources either in deb822 files
# (sources.list.d/*.sources) or in one-line lists (sources.list, as the
# installer writes it, and sources.list.d/*.list): each is copied with a
# deb-src beside every deb, and apt, reading the copy, finds a source index
# for every suite it finds packages for. Nothing is fetched: apt only lists
# what it would read.
# Usage: setup_sources_test.sh
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$ROOT/tools/setup.sh"
set +e

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0

fail() {
  echo "FAILED: $*"
  failed=$((failed + 1))
}

# Expects the file to hold exactly the text given.
expect_file() {
  local file=$1 expected=$2
  if [ "$(cat "$file" 2>/dev/null)" != "$expected" ]; then
    fail "$file holds:"
    cat "$file" 2>/dev/null
    echo "--- expected:"
    echo "$expected"
  fi
}

# What apt reading the private copy in dest would read, one line per index:
# "Packages <site> <suite>" or "Sources <site> <suite>" (sorted, once each).
apt_indexes() {
  local dest=$1
  mkdir -p "$dest/lists/partial"
  apt-get -o "Dir::Etc::SourceList=$dest/sources.list" -o "Dir::Etc::SourceParts=$dest/sources.list.d" \
    -o "Dir::State::Lists=$dest/lists" -o "Debug::NoLocking=1" \
    indextargets --no-release-info --format '$(CREATED_BY) $(SITE) $(RELEASE)' | sort -u
}

# apt reads the private copy without a warning or an error (a deb-src line
# added beside one already there would be an index configured twice).
expect_apt_silent() {
  local said
  said=$(apt_indexes "$1" 2>&1 >/dev/null)
  [ -z "$said" ] || fail "apt says of $1: $said"
}

# Every suite apt reads packages from has its source index too.
expect_sources_for_every_suite() {
  local dest=$1 indexes
  indexes=$(apt_indexes "$dest")
  if ! grep -q '^Packages ' <<<"$indexes"; then
    fail "apt finds no package index in $dest: $indexes"
    return
  fi
  while read -r kind site suite; do
    grep -qxF "Sources $site $suite" <<<"$indexes" || fail "no source index for $site $suite in $dest"
  done < <(grep '^Packages ' <<<"$indexes")
}

# 1. An installer's one-line sources.list, a one-line list beside it, a
# deb822 file, and files that apt ignores.
etc=$WORK/one-line/etc
mkdir -p "$etc/sources.list.d"
cat >"$etc/sources.list" <<'EOF'
# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_]/ bookworm main

deb http://deb.debian.org/debian/ bookworm main non-free-firmware
deb-src http://deb.debian.org/debian/ bookworm main non-free-firmware

deb http://security.debian.org/debian-security bookworm-security main non-free-firmware

	deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian/ bookworm-updates main
deb http://deb.debian.org/debian/ sid main 
deb-src  http://deb.debian.org/debian/	sid main
EOF
cat >"$etc/sources.list.d/backports.list" <<'EOF'
deb http://deb.debian.org/debian bookworm-backports main
EOF
cat >"$etc/sources.list.d/debian.sources" <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-proposed-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: experimental
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

types: deb
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
echo "deb http://example.invalid/ignored stable main" >"$etc/sources.list.d/other.list.disabled"
dest=$WORK/one-line/private
private_apt_sources "$dest" "$etc"
expect_file "$dest/sources.list" '# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_]/ bookworm main

deb http://deb.debian.org/debian/ bookworm main non-free-firmware
deb-src http://deb.debian.org/debian/ bookworm main non-free-firmware

deb http://security.debian.org/debian-security bookworm-security main non-free-firmware
deb-src http://security.debian.org/debian-security bookworm-security main non-free-firmware

	deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian/ bookworm-updates main
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian/ bookworm-updates main
deb http://deb.debian.org/debian/ sid main 
deb-src  http://deb.debian.org/debian/	sid main'
expect_file "$dest/sources.list.d/backports.list" 'deb http://deb.debian.org/debian bookworm-backports main
deb-src http://deb.debian.org/debian bookworm-backports main'
expect_file "$dest/sources.list.d/debian.sources" 'Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-proposed-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: experimental
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
[ -e "$dest/sources.list.d/other.list.disabled" ] && fail "a file apt ignores was copied"
expect_sources_for_every_suite "$dest"
expect_apt_silent "$dest"
# The copy is written afresh: a list removed since is gone from it.
rm "$etc/sources.list.d/backports.list"
private_apt_sources "$dest" "$etc"
[ -e "$dest/sources.list.d/backports.list" ] && fail "a list removed from the machine stayed in the copy"

# 2. This machine's own apt sources, and the same rewritten as one-line
# lines in a sources.list, as the installer would have written them.
machine=$WORK/machine
mkdir -p "$machine/etc/sources.list.d"
found=0
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  found=1
  cp "$f" "${machine}/etc/${f#/etc/apt/}"
done
[ $found = 1 ] || fail "this machine has no apt sources"
private_apt_sources "$machine/private" "$machine/etc"
expect_sources_for_every_suite "$machine/private"

# Each deb822 stanza of type deb as one line per address and suite.
rewritten=$WORK/rewritten
mkdir -p "$rewritten/etc/sources.list.d"
for f in "$machine"/etc/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
        n = split(uris, u, " "); m = split(suites, s, " ")
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
          print "deb " (signed != "" ? "[signed-by=" signed "] " : "") u[i] " " s[j] " " components
      }
      types = uris = suites = components = signed = ""
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
    /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[ \t]*/, ""); components = $0 }
    /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
    END { flush() }' "$f" >>"$rewritten/etc/sources.list"
done
[ -f "$machine/etc/sources.list" ] && cat "$machine/etc/sources.list" >>"$rewritten/etc/sources.list"
for f in "$machine"/etc/sources.list.d/*.list; do [ -f "$f" ] && cp "$f" "$rewritten/etc/sources.list.d/"; done
if ! grep -q '^deb ' "$rewritten/etc/sources.list" 2>/dev/null; then
  fail "nothing of this machine's sources could be rewritten"
else
  private_apt_sources "$rewritten/private" "$rewritten/etc"
  expect_sources_for_every_suite "$rewritten/private"
  # The same indexes as from the machine's own files.
  [ "$(apt_indexes "$rewritten/private")" = "$(apt_indexes "$machine/private")" ] ||
    fail "the one-line rewrite reads other indexes than the machine's own files"
fi

if [ $failed -gt 0 ]; then
  echo "$failed check(s) failed"
  exit 1
fi
echo "every check passed"
