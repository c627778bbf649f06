#!/usr/bin/env python3
"""Measures how many words come back off the encoding test disk.

Builds the disk with make-encoding-disk, then for each document, on an image
holding that document alone (every other file's sectors blanked to DOS
FORMAT's 0xF6), the recall of its words and of its words with accented
letters for: strings -n 4, strings -e l, the filter in bytes mode, the
filter with the document's code page, and the filter with --encoding=auto.
Then, from one auto run on the whole disk, the same recall per document:
at least (a word is counted for a document only as often as the output holds
it beyond what the other documents need) and at most (each document may take
every copy). Last, on the whole disk, the precision of each method: the share
of the words it writes that are words of some document, and for a code page
also the share that are a document's words as that page reads them (a Mac
Roman letter read in CP437 is misread, not made up).

  tools/measure_encodings.py BUILD_DIR

A word is what lies between whitespace (space, tab, CR, LF, no-break space).
The byte methods are scored on the document's own bytes (a CP437 word must
come back as its CP437 bytes); the code-page and auto runs on UTF-8. The
filter is scrivlet-cli with the default settings and --encoding.
"""
import collections
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = os.path.join(ROOT, "tools", "encoding_disk")
# The code page each document is read with in the "right code page" run.
RIGHT_PAGE = {"cp437": "cp437", "cp850": "cp850", "cp1252": "cp1252", "macroman": "macroman",
              "iso8859-15": "iso8859-15", "wordstar": "cp437", "utf16": "cp1252", "utf8": "cp1252",
              "doc": "cp1252"}
PY_CODEC = {"cp437": "cp437", "cp850": "cp850", "cp1252": "cp1252", "macroman": "mac_roman",
            "iso8859-15": "iso8859_15", "wordstar": "ascii", "utf16": "utf-16-le", "utf8": "utf-8",
            "doc": "utf-16-le"}
CODE_PAGES = ("cp437", "cp850", "cp1252", "macroman", "iso8859-15")
SPACES = b" \t\r\n"


def split_bytes(data):
    """Words of a byte string, split at ASCII whitespace."""
    return data.split() if data else []


def split_text(text):
    return text.replace("\u00a0", " ").split()


def original_words(name, encoding):
    """The document's words as text."""
    if encoding == "doc":
        text = subprocess.run(["antiword", "-w", "0", os.path.join(DOCS, name)], check=True,
                              capture_output=True).stdout.decode("utf-8")
        return split_text(text.replace("|", " "))
    with open(os.path.join(DOCS, name), encoding="utf-8") as f:
        return split_text(f.read())


def recall(words, found):
    """Share of `words` (a list) found in the multiset `found`."""
    left = collections.Counter(found)
    hit = 0
    for w in words:
        if left[w] > 0:
            left[w] -= 1
            hit += 1
    return hit, len(words)


def run_filter(build, encoding, image, out):
    cli = os.path.join(build, "scrivlet-cli")
    if not os.path.exists(cli):
        cli = os.path.join(build, "cli", "scrivlet-cli")
    subprocess.run([cli, "--quiet", "--encoding=" + encoding, image, out], check=True, capture_output=True)


def method_outputs(build, image, page, tmp):
    """Words each method writes for `image`: bytes for the byte methods, text for the code page."""
    outs = {}
    outs["strings -n 4"] = split_bytes(subprocess.run(["strings", "-n", "4", image], capture_output=True).stdout)
    outs["strings -e l"] = split_bytes(subprocess.run(["strings", "-e", "l", image], capture_output=True).stdout)
    path = os.path.join(tmp, "out.txt")
    run_filter(build, "bytes", image, path)
    with open(path, "rb") as f:
        outs["bytes"] = split_bytes(f.read()[63:])
    for method, encoding in (("code page", page), ("auto", "auto")):
        run_filter(build, encoding, image, path)
        with open(path, "rb") as f:
            outs[method] = split_text(f.read()[63:].decode("utf-8"))
    return outs


def share_bounds(words, found, others):
    """Recall of `words` in `found`, at least and at most, where `others`
    (a Counter of the other documents' words) may claim the same words."""
    have = collections.Counter(found)
    need = collections.Counter(words)
    least = sum(min(n, max(0, have[w] - others[w])) for w, n in need.items())
    most = sum(min(n, have[w]) for w, n in need.items())
    return least, most


def cell(hit, total, ahit, atotal):
    return "%5.3f (%3d) / %5.3f (%3d)" % (hit / total, hit, ahit / atotal if atotal else 1.0, ahit)


def precision(found, known):
    """Share of the words in `found` that the multiset `known` holds."""
    left = collections.Counter(known)
    good = 0
    for w in found:
        if left[w] > 0:
            left[w] -= 1
            good += 1
    return good


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    tmp = tempfile.mkdtemp()
    disk = os.path.join(tmp, "disk.img")
    manifest = os.path.join(tmp, "disk.manifest")
    subprocess.run([os.path.join(build, "tools", "make-encoding-disk"), DOCS, disk, manifest], check=True)
    with open(disk, "rb") as f:
        image = f.read()
    files = [line.split() for line in open(manifest)]
    docs = [(n, e, int(s), int(c)) for n, e, s, c in files if e != "binary"]
    methods = ("strings -n 4", "strings -e l", "bytes", "code page", "auto")

    print("Each document alone on the disk:")
    print("%-24s %-10s %5s  %s" % ("document", "encoding", "words", "".join("%-30s" % m for m in methods)))
    print("%-24s %-10s %5s  %s" % ("", "", "", "  all / accented              " * len(methods)))
    all_text = collections.Counter()
    all_bytes = collections.Counter()
    texts = {}
    # Each code-page document's words as a reader in each page sees them:
    # what the filter writes for them when the page chosen is not theirs.
    misread = {page: collections.Counter() for page in CODE_PAGES}
    for name, encoding, first, count in docs:
        words = original_words(name, encoding)
        texts[name] = words
        all_text.update(words)
        raw = [w.encode(PY_CODEC[encoding], errors="replace") for w in words]
        all_bytes.update(raw)
        for page in misread:
            if encoding in misread:
                misread[page].update(w.decode(PY_CODEC[page], errors="replace") for w in raw)
            else:
                misread[page].update(words)
        accented = [i for i, w in enumerate(words) if any(ord(ch) > 0x7F for ch in w)]
        alone = bytearray(b"\xf6" * len(image))
        alone[:33 * 512] = image[:33 * 512]
        alone[first * 512:(first + count) * 512] = image[first * 512:(first + count) * 512]
        path = os.path.join(tmp, "alone.img")
        with open(path, "wb") as f:
            f.write(alone)
        outs = method_outputs(build, path, RIGHT_PAGE[encoding], tmp)
        cells = []
        for method in methods:
            found = outs[method]
            if method in ("code page", "auto"):
                target = words
            elif method == "strings -e l":
                target = [w.encode("utf-8") for w in words]  # strings -e l writes the units as ASCII
            else:
                target = raw
            hit, total = recall(target, found)
            ahit, atotal = recall([target[i] for i in accented], found)
            cells.append(cell(hit, total, ahit, atotal))
        print("%-24s %-10s %5d  %s" % (name, encoding, len(words), "  ".join(cells)))

    print()
    print("One auto run on the whole disk, per document: all / accented words, at least .. at most:")
    auto = method_outputs(build, disk, "cp437", tmp)["auto"]
    for name, encoding, _, _ in docs:
        words = texts[name]
        accented = [w for w in words if any(ord(ch) > 0x7F for ch in w)]
        others = all_text - collections.Counter(words)
        lo, hi = share_bounds(words, auto, others)
        alo, ahi = share_bounds(accented, auto, others)
        print("  %-24s %-10s %5.3f .. %5.3f  /  %5.3f .. %5.3f  (%d words, %d accented)" % (
            name, encoding, lo / len(words), hi / len(words), alo / len(accented) if accented else 1.0,
            ahi / len(accented) if accented else 1.0, len(words), len(accented)))

    print()
    print("Precision on the whole disk (words written that are words of a document):")
    known_bytes = all_bytes | collections.Counter(w.encode("utf-8") for w in all_text)
    for page in CODE_PAGES:
        outs = method_outputs(build, disk, page, tmp)
        if page == CODE_PAGES[0]:
            for method in ("strings -n 4", "strings -e l", "bytes"):
                found = outs[method]
                good = precision(found, known_bytes)
                print("  %-20s %5.3f  (%d of %d words)" % (method, good / len(found), good, len(found)))
            found = outs["auto"]
            good = precision(found, all_text)
            print("  %-20s %5.3f  (%d of %d words)" % ("auto", good / len(found), good, len(found)))
        found = outs["code page"]
        good = precision(found, all_text)
        read = precision(found, misread[page])
        print("  %-20s %5.3f  (%d of %d words); %5.3f are a document's words as %s reads them" % (
            "code page " + page, good / len(found), good, len(found), read / len(found), page))


if __name__ == "__main__":
    main()
