#!/usr/bin/env python3
"""Writes plain-text file listings (the input of mkhost) from Debian's package
descriptions.

Every package becomes one file entry: an 8.3 name made from the package name
and the synopsis (from `apt-cache dumpavail`) as its description. Every line
of the package's long description (from the English translation index) becomes
one continuation line; the paragraph separators (" .") are dropped. Lines are
cut to the 45 characters a listing record holds, so each line is one record.

Packages are grouped into areas by their Debian section (the area name is the
section, upper-cased, letters and digits only, at most 8 characters) and, in
package-name order, cut into listings of at most --records records each,
without splitting an entry from its continuation lines. Listings are named
QL000001, QL000002, ... With --scale N the whole set is written N times (the
same areas, N times as many listings). With --single, everything (N times
over) goes into one listing of one area, to show that memory does not grow
with the size of a listing.

Output: OUT/<AREA>/<LISTING>.txt, the tree that `mkhost -t OUT` reads.
Bytes pass unchanged (the files are read as Latin-1 so that one character is
one byte).
"""

import argparse
import os
import re
import sys

WIDTH = 45


def stanzas(path):
    """Yields the fields of each stanza of a Debian control file; a field's
    continuation lines are kept as a list."""
    fields, last = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                if fields:
                    yield fields
                fields, last = {}, None
            elif line[0] in " \t":
                if last is not None:
                    fields.setdefault(last + "+", []).append(line[1:])
            else:
                name, _, value = line.partition(":")
                last = name
                fields[name] = value.strip()
    if fields:
        yield fields


def read_translations(path):
    long = {}
    for s in stanzas(path):
        lines = [l for l in s.get("Description-en+", []) if l.strip() != "."]
        long[(s.get("Package"), s.get("Description-md5"))] = lines
    return long


def dos_name(package):
    base = re.sub(r"[^a-z0-9_-]", "", package.lower())[:8] or "PKG"
    return base.upper() + ".DEB"


def area_name(section, taken):
    section = section.split("/")[-1] or "misc"
    base = re.sub(r"[^A-Za-z0-9]", "", section).upper()[:8] or "MISC"
    name = taken.get(section)
    if name is None:
        name, n = base, 1
        while name in taken.values():
            n += 1
            name = base[: 8 - len(str(n))] + str(n)
        taken[section] = name
    return name


def cut(text):
    return text.strip().replace("\t", " ")[:WIDTH].rstrip()


def entries(dumpavail, translations):
    """(area, package, [lines]) for every package, first version only."""
    seen, areas, out = set(), {}, []
    for s in stanzas(dumpavail):
        package = s.get("Package")
        if not package or package in seen:
            continue
        seen.add(package)
        area = area_name(s.get("Section", "misc"), areas)
        synopsis = cut(s.get("Description", ""))
        lines = [(dos_name(package) + " " + synopsis).rstrip()]
        long = translations.get((package, s.get("Description-md5")), [])
        lines += ["  " + cut(l) for l in long if cut(l)]
        out.append((area, package, lines))
    out.sort()
    return out


def listings(packages, records_per_listing):
    """[(area, [lines])]: each area's packages cut into listings."""
    result, current, area = [], [], None
    for pkg_area, _, lines in packages:
        if pkg_area != area or (current and len(current) + len(lines) > records_per_listing):
            if current:
                result.append((area, current))
            current, area = [], pkg_area
        current += lines
    if current:
        result.append((area, current))
    return result


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("dumpavail")
    p.add_argument("translation")
    p.add_argument("out")
    p.add_argument("--records", type=int, default=1700)
    p.add_argument("--scale", type=int, default=1)
    p.add_argument("--single", action="store_true")
    a = p.parse_args()

    packages = entries(a.dumpavail, read_translations(a.translation))
    if a.single:
        parts = [("BIG", [l for _, _, lines in packages for l in lines] * a.scale)]
        copies = 1
    else:
        parts = listings(packages, a.records)
        copies = a.scale
    number, records = 0, 0
    for _ in range(copies):
        for area, lines in parts:
            number += 1
            folder = os.path.join(a.out, area)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "QL%06d.txt" % number), "w", encoding="latin-1") as f:
                f.write("\n".join(lines) + "\n")
            records += len(lines)
    areas = len({area for area, _ in parts})
    print("%d packages, %d areas, %d listings, %d records" % (len(packages), areas, number, records),
          file=sys.stderr)


if __name__ == "__main__":
    main()
