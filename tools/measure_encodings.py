#!/usr/bin/env python3
"""Measures how many words come back off the encoding test disk.

Builds the disk with make-encoding-disk, then for each document, on an image
holding that document alone (every other file's sectors blanked to DOS
FORMAT's 0xF6), the recall of its words and of its words with accented
letters for: strings -n 4, strings -e l, the filter in bytes mode, and the
filter with the document's code page. Then, on the whole disk, the precision
of each method: the share of the words it writes that are words of some
document, and for a code page also the share that are a document's words
as that page reads them (a Mac Roman letter read in CP437 is misread, not
made up).

  tools/measure_encodings.py BUILD_DIR

A word is what lies between whitespace (space, tab, CR, LF, no-break space).
The byte methods are scored on the document's own bytes (a CP437 word must
come back as its CP437 bytes); the code-page runs on UTF-8. The filter is
scrivlet-cli with the default settings and --encoding.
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
              "wordstar": "cp437", "utf16": "cp1252", "utf8": "cp1252", "doc": "cp1252"}
PY_CODEC = {"cp437": "cp437", "cp850": "cp850", "cp1252": "cp1252", "macroman": "mac_roman",
            "wordstar": "ascii", "utf16": "utf-16-le", "utf8": "utf-8", "doc": "utf-16-le"}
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
    run_filter(build, page, image, path)
    with open(path, "rb") as f:
        outs["code page"] = split_text(f.read()[63:].decode("utf-8"))
    return outs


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

    print("%-22s %-9s %6s  %-28s %-28s %-28s %-28s" % ("document", "encoding", "words", "strings -n 4",
                                                          "strings -e l", "bytes", "code page"))
    print("%-22s %-9s %6s  %s" % ("", "", "", "  all / accented            " * 4))
    all_text = collections.Counter()
    all_bytes = collections.Counter()
    # Each code-page document's words as a reader in each page sees them:
    # what the filter writes for them when the page chosen is not theirs.
    misread = {page: collections.Counter() for page in ("cp437", "cp850", "cp1252", "macroman")}
    for name, encoding, first, count in docs:
        words = original_words(name, encoding)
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
        for method in ("strings -n 4", "strings -e l", "bytes", "code page"):
            found = outs[method]
            if method == "code page":
                target = words
            elif method == "strings -e l":
                target = [w.encode("utf-8") for w in words]  # strings -e l writes the units as ASCII
            else:
                target = raw
            hit, total = recall(target, found)
            ahit, atotal = recall([target[i] for i in accented], found)
            cells.append("%5.3f (%3d) / %5.3f (%3d)" % (hit / total, hit, ahit / atotal if atotal else 1.0, ahit))
        print("%-22s %-9s %6d  %s" % (name, encoding, len(words), "  ".join(cells)))

    print()
    print("Precision on the whole disk (words written that are words of a document):")
    for page in ("cp437", "cp850", "cp1252", "macroman"):
        outs = method_outputs(build, disk, page, tmp)
        for method, found in outs.items():
            if method == "code page":
                method = "code page " + page
                left = collections.Counter(all_text)
            elif page != "cp437":
                continue
            else:
                left = collections.Counter(all_bytes | collections.Counter(w.encode("utf-8") for w in all_text))
            good = 0
            for w in found:
                if left[w] > 0:
                    left[w] -= 1
                    good += 1
            line = "  %-20s %5.3f  (%d of %d words)" % (method, good / len(found) if found else 0, good, len(found))
            if method.startswith("code page"):
                left = collections.Counter(misread[page])
                read = 0
                for w in found:
                    if left[w] > 0:
                        left[w] -= 1
                        read += 1
                line += "; %5.3f are a document's words as %s reads them" % (read / len(found), page)
            print(line)


if __name__ == "__main__":
    main()
