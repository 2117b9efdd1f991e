# Sourced by the lister benchmarks: sample images from an independent encoder
# (ImageMagick's convert) and folders of copies of them. Needs convert and
# python3.

# make_samples DIR EXT...: one 64x48 gradient image in DIR per extension,
# named sample.EXT.
make_samples() {
  samples_dir=$1
  shift
  for ext in "$@"; do
    convert -size 64x48 gradient:red-blue "$samples_dir/sample.$ext"
  done
}

# fill_copies SAMPLES FOLDER COUNT DIGITS [EXT...]: COUNT files in FOLDER (made
# when missing), copies of the samples in SAMPLES in the order of their names,
# each named f<number>.<ext> with the number in DIGITS digits; samples whose
# extension is one of the EXTs (".png") are left out.
fill_copies() {
  python3 - "$@" <<'PY'
import os, sys
samples_dir, folder = sys.argv[1], sys.argv[2]
count, digits, left_out = int(sys.argv[3]), int(sys.argv[4]), set(sys.argv[5:])
data = []
for sample in sorted(os.listdir(samples_dir)):
    ext = os.path.splitext(sample)[1]
    if ext not in left_out:
        data.append((ext, open(os.path.join(samples_dir, sample), "rb").read()))
os.makedirs(folder, exist_ok=True)
for i in range(count):
    ext, bytes_ = data[i % len(data)]
    with open(os.path.join(folder, "f%0*d%s" % (digits, i, ext)), "wb") as out:
        out.write(bytes_)
PY
}
