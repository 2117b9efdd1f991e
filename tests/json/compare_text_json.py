#!/usr/bin/env python3
"""Runs zarls, picprobe and picscrub on the samples and on damaged GIFs made
here, once with --json and once for the text report, and checks that every JSON
line parses and that its figures are those of the text of the same run.
usage: compare_text_json.py <bin-directory> <directory of samples and fixtures>
The directory must hold gif87.gif and gif89.gif, from which the damaged GIFs
are made."""
import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

BIN, SAMPLES = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(program, args, cwd):
    result = subprocess.run([os.path.join(BIN, program)] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


def json_lines(out, what):
    objects = []
    for line in out.split(b"\n")[:-1]:
        try:
            objects.append(json.loads(line))
        except ValueError as error:
            failures.append("%s: line does not parse (%s): %r" % (what, error, line))
    check(out.endswith(b"\n") or not out, what + ": output ends in the middle of a line")
    return objects


def path_of(obj):
    if "path_bytes" in obj:
        return base64.b64decode(obj["path_bytes"])
    return obj["path"].encode()


def deep_tiff():
    entries = ((256, 2), (257, 2), (258, 65535), (277, 65535))  # width, height, bits, samples
    ifd = struct.pack("<H", len(entries))
    ifd += b"".join(struct.pack("<HHIHH", tag, 3, 1, value, 0) for tag, value in entries)
    return b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0)


def make_fixtures(folder):
    """Damaged and unusual GIFs made from a sample: what the corpus holds."""
    good = open(os.path.join(SAMPLES, "gif87.gif"), "rb").read()
    good89 = open(os.path.join(SAMPLES, "gif89.gif"), "rb").read()
    fixtures = {
        "leading.gif": b"MACBINARYJUNK" + good,
        "trailing.gif": good + b"after the end",
        "between.gif": good[:-1] + b"\x00\x07xx" + good[-1:],
        "cut.gif": good[: len(good) // 2],
        # GIF87a with fields only GIF89a allows: the aspect ratio and the
        # sorted flag of the global table.
        "fields87.gif": good[:10] + bytes([good[10] | 0x08, good[11], 49]) + good[13:],
        "aspect89.gif": good89[:12] + bytes([49]) + good89[13:],
        "empty.gif": b"",
        # A TIFF of 65535 samples of 65535 bits: colour bits beyond 31 bits.
        "deep.tif": deep_tiff(),
    }
    for name, data in fixtures.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    # A name that is not UTF-8 and holds a quote and a newline.
    odd = b'odd "name"\n\xff.gif'
    with open(os.path.join(folder.encode(), odd), "wb") as out:
        out.write(good)
    return odd


# --- zarls -------------------------------------------------------------------

LINE = re.compile(r"\s*(\d+)\s+(-?\d+) x\s+(-?\d+)(?: @ (\d+|---)|, (\d) @\s*(\d+)|,\s*(\d+) bit)(.*)$")
# The later Windows bitmaps show five flag letters, the other kinds at most four.
FIVE_FLAGS = ("WINBMPV2", "WINBMPV3", "WINBMPV4", "WINBMPV5")
# Tail fields of one number: the key in JSON and the pattern in the text.
TAIL_NUMBERS = (("maxval", r"MaxVal =\s*(\d+)"), ("targa_type", r"T(\d+)\s+A\d"),
                ("attribute_bits", r"T\d+\s+A(\d)"), ("map_length", r"ML=(\d+)"),
                ("x_resolution", r"CX\s*(\d+)"), ("y_resolution", r"CY\s*(\d+)"),
                ("x_resolution", r"(?<!C)X\s*(-?\d+),Y"), ("y_resolution", r"(?<!C)X\s*-?\d+,Y\s*(-?\d+)"),
                ("colors_important", r"\bI-?\s*(\d+)"), ("samples", r"\bS(\d+)x\d+"),
                ("bits_per_sample", r"\bS\d+x(\d+)"), ("palette_entries", r"PL=(\d+)"),
                ("frames", r"FR=(\d+)"), ("images", r"IM=(\d+)"))
DENSITY_UNITS = {"dpi": 1, "dpcm": 2}


def flag_width(line):
    return 5 if line[:8].strip() in FIVE_FLAGS else 4


def parse_listing(line, name):
    width = flag_width(line)
    rest = line[9 + width:]
    match = LINE.match(rest)
    if not match:
        return None
    length, width_px, height, colors, comps, prec, bits, tail = match.groups()
    # The name ends the line; only the fields before it are read.
    tail = tail[: len(tail) - len(name)]
    figures = {"subformat": line[:8].strip(), "flags": line[9:9 + width].rstrip(), "length": int(length),
               "width": int(width_px), "height": int(height)}
    if colors is not None:
        figures["colors"] = None if colors == "---" else int(colors)
    elif bits is not None:
        figures["bits_per_pixel"] = int(bits)
    else:
        figures["components"], figures["precision"] = int(comps), int(prec)
    c = re.search(r"C~(-?\d+|--)", tail)
    figures["compression_percent"] = None if not c or c.group(1) == "--" else int(c.group(1))
    for key, pattern in TAIL_NUMBERS:
        found = re.search(pattern, tail)
        if found:
            figures[key] = int(found.group(1))
    found = re.search(r"AS(none|\d\d/64)", tail)
    if found:
        figures["aspect"] = None if found.group(1) == "none" else found.group(1)
    # JPEG: a density with its unit, or the aspect alone.
    found = re.search(r"(\d+) x\s*(\d+) (dpi|dpcm)", tail) or re.search(r"AS\s*(\d+)/\s*(\d+)()", tail)
    if found and comps is not None:
        figures["x_density"], figures["y_density"] = int(found.group(1)), int(found.group(2))
        figures["density_units"] = DENSITY_UNITS.get(found.group(3), 0)
    found = re.search(r"'(.*)'", tail)
    if found:
        figures["name"] = found.group(1)
    return figures


def compare_zarls(folder):
    status_text, out_text, err_text = run("zarls", ["-w300", "-n", "-v", "."], folder)
    status_json, out_json, err_json = run("zarls", ["-w300", "-n", "-v", "--json", "."], folder)
    check(status_text == status_json, "zarls: exit status %d with text, %d with --json" % (status_text, status_json))
    objects = [o for o in json_lines(out_json, "zarls") if "error" not in o]
    lines = [l for l in out_text.decode("latin-1").split("\n") if l.strip()]
    # Listed names stand at the end of the text line; an odd name spans lines.
    listed = [o for o in objects if b"\n" not in path_of(o)]
    simple = [l for l in lines if LINE.match(l[9 + flag_width(l):])]
    check(len(simple) >= len(listed), "zarls: %d text lines for %d objects" % (len(simple), len(listed)))
    for obj in listed:
        name = path_of(obj).decode("latin-1")
        line = next((l for l in simple if l.endswith(" " + name)), None)
        if line is None:
            failures.append("zarls: no text line for %s" % name)
            continue
        figures = parse_listing(line, name)
        for key, value in figures.items():
            have = obj["fields"].get(key, obj.get(key, "missing")) if key not in obj else obj[key]
            check(have == value, "zarls %s: %s is %r in JSON, %r in text" % (name, key, have, value))
    check(b"{" not in err_json, "zarls: JSON on standard error")
    for obj in objects:
        check(isinstance(obj["length"], int) and isinstance(obj["width"], int), "zarls: numbers as numbers")
    status, out, err = run("zarls", ["--json", "-f", "."], folder)
    check(status == 3 and out == b"" and b"--json and -f cannot be used together" in err,
          "zarls --json -f is not refused: %d %r %r" % (status, out, err))
    return objects


# --- picprobe ----------------------------------------------------------------

def text_reports(out):
    reports = re.split(rb"\nProcessing (.*?)\.\.\.\n", out)
    return {reports[i]: reports[i + 1].decode("latin-1") for i in range(1, len(reports) - 1, 2)}


def compare_picprobe(folder, names):
    for name, fast in ((n, f) for n in names for f in ([], ["-f"])):
        status_text, out_text, _ = run("picprobe", ["-p", "-d2"] + fast + [name], folder)
        status_json, out_json, _ = run("picprobe", ["--json"] + fast + [name], folder)
        what = "picprobe %s %r" % (" ".join(fast), name)
        check(status_text == status_json, "%s: exit status %d with text, %d with --json" % (what, status_text, status_json))
        objects = json_lines(out_json, what)
        check(len(objects) == 1, what + ": one object")
        if not objects:
            continue
        obj = objects[0]
        check(path_of(obj) == name, what + ": path")
        check(obj["status"] == status_json, what + ": status member")
        text = out_text.decode("latin-1")
        images = [b for b in obj["blocks"] if b["kind"] == "image"]
        totals = re.findall(r"totals: (\d+) codes packed into (\d+) bytes in (\d+) blocks\n"
                            r"\s+(\d+) pixels extracted\n(?:.*\n)*?\s+code table cleared (\d+) times\n"
                            r"\s+compressed data is (\d+|--)% .*\n\s+(\d+) colors referenced \((\d+|--) unique\)",
                            text)
        check(len(totals) == len([i for i in images if "unique_colors" in i]), what + ": image totals")
        for image, figures in zip(images, totals):
            codes, size, blocks, pixels, clears, percent, referenced, unique = figures
            expected = {"codes": int(codes), "bytes": int(size), "sub_blocks": int(blocks),
                        "pixels": int(pixels), "clears": int(clears),
                        "compression_percent": None if percent == "--" else int(percent),
                        "colors_referenced": int(referenced),
                        "unique_colors": None if unique == "--" else int(unique)}
            for key, value in expected.items():
                check(image.get(key) == value, "%s: %s is %r in JSON, %r in text" % (what, key, image.get(key), value))
        def same(kind_names, key, values, convert=int):
            blocks = [b for b in obj["blocks"] if b["kind"] in kind_names]
            got = [b.get(key) for b in blocks][: len(values)]
            want = [convert(v) for v in values]
            check(got == want, "%s: %s of %s is %r in JSON, %r in text" % (what, key, kind_names, got, want))

        same(("comment", "plain_text"), "text_length", re.findall(r"START TEXT \((\d+) characters\)", text))
        same(("application",), "data_length", re.findall(r"(\d+) bytes of application data", text))
        generic = re.findall(r"totals: (\d+) bytes of data in (\d+) blocks", text)
        same(("extension",), "bytes", [g[0] for g in generic])
        same(("extension",), "sub_blocks", [g[1] for g in generic])
        same(("graphic_control",), "disposal", re.findall(r"Disposal method: (\d)", text))
        delays = re.findall(r"(No delay time specified|Delay time (\d+)\.(\d\d) seconds)", text)
        same(("graphic_control",), "delay_hundredths", [0 if d[1] == "" else int(d[1]) * 100 + int(d[2]) for d in delays])
        placed = re.findall(r"size +(\d+) x +(\d+)   corner +(\d+), +(\d+)", text)
        for index, key in enumerate(("width", "height", "left", "top")):
            same(("image",), key, [p[index] for p in placed])
        table = re.search(r"GLOBAL COLOR TABLE:\n.*\n\s+(\d+) unique colors", text)
        if table:
            check(obj["global_table"].get("unique_colors") == int(table.group(1)), what + ": global table colours")
        shown = re.findall(r"^\s*(NITPICK|FASCINATING|VIOLATION|ANOMALY)\b", text, re.M)
        check(sorted(shown) == sorted(f["grade"] for f in obj["findings"]),
              "%s: findings %r in text, %r in JSON" % (what, shown, [f["grade"] for f in obj["findings"]]))
        trailing = re.search(r"STRIP: (\d+) trailing junk bytes", text)
        if obj["trailing_junk"] is not None:
            check(obj["trailing_junk"] == (int(trailing.group(1)) if trailing else 0), what + ": trailing junk")
        leading = re.search(r"STRIP: Skipped (\d+) leading junk bytes", text)
        check(obj["leading_junk"] == (int(leading.group(1)) if leading else 0), what + ": leading junk")


# --- picscrub ----------------------------------------------------------------

def compare_picscrub(folder, names):
    for name in names:
        for options in ([], ["-m"], ["-n"]):
            what = "picscrub %s %r" % (" ".join(options), name)
            with tempfile.TemporaryDirectory() as text_dir, tempfile.TemporaryDirectory() as json_dir:
                for where in (text_dir, json_dir):
                    shutil.copy(os.path.join(folder.encode(), name), os.path.join(where.encode(), name))
                status_text, out_text, _ = run("picscrub", options + [name], text_dir)
                status_json, out_json, _ = run("picscrub", options + ["--json", name], json_dir)
                check(status_text == status_json, "%s: exit status %d with text, %d with --json" % (what, status_text, status_json))
                after_text = open(os.path.join(text_dir.encode(), name), "rb").read()
                after_json = open(os.path.join(json_dir.encode(), name), "rb").read()
                check(after_text == after_json, what + ": the file differs after the two runs")
                objects = json_lines(out_json, what)
                check(len(objects) == 1, what + ": one object")
                if not objects:
                    continue
                obj = objects[0]
                text = out_text.decode("latin-1")
                check(path_of(obj) == name, what + ": path")
                sizes = re.search(r"New size: +(\d+) +Bytes removed: +(\d+)", text)
                if sizes:
                    check(obj["new_size"] == int(sizes.group(1)), what + ": new size")
                    check(obj["old_size"] - obj["new_size"] == int(sizes.group(2)), what + ": bytes removed")
                    check(obj["changed"] == (status_json == 0), what + ": changed")
                    check(obj["leading_junk"] + obj["garbage_between_blocks"] + obj["trailing_junk"]
                          == int(sizes.group(2)), what + ": junk adds up")
                else:
                    check(not obj["changed"], what + ": unchanged")
                if "No work to be done" in text:
                    check(obj["new_size"] == obj["old_size"] == len(after_json), what + ": sizes of an unchanged file")
                garbage = sum(int(n) for n in re.findall(r"FYI: (\d+) garbage characters skipped", text))
                check(obj["garbage_between_blocks"] == garbage, what + ": garbage between blocks")
                leading = re.search(r"FYI: Skipped (\d+) leading junk bytes", text)
                check(obj["leading_junk"] == (int(leading.group(1)) if leading else 0), what + ": leading junk")
                corrections = len(re.findall(r"FYI: Ignoring illegal", text))
                check(len(obj["corrections"]) == corrections, "%s: %d corrections in text, %r in JSON" % (what, corrections, obj["corrections"]))


def main():
    with tempfile.TemporaryDirectory() as folder:
        for entry in os.listdir(SAMPLES):
            if not entry.endswith((".txt", ".md", ".sh")):
                shutil.copy(os.path.join(SAMPLES, entry), folder)
        odd = make_fixtures(folder)
        objects = compare_zarls(folder)
        check(any(path_of(o) == b"./" + odd and "path_bytes" in o for o in objects),
              "zarls: the odd name is not given back byte for byte")
        gifs = sorted(n for n in os.listdir(folder.encode()) if n.endswith(b".gif"))
        compare_picprobe(folder, gifs + [b"win_1.bmp"])
        compare_picscrub(folder, gifs + [b"win_1.bmp"])
    for failure in failures:
        print("FAIL:", failure)
    print("%d failures" % len(failures))
    return 1 if failures else 0


sys.exit(main())
