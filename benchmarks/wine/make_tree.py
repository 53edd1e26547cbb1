#!/usr/bin/env python3
"""Makes the tree the path scan benchmark reads: FILES files of mixed sizes, about TOTAL
MiB in all, spread over folders a few levels deep, their bytes cut from one random block
(each file at its own offset, so no two small ones are alike). The same seed, the same tree.

    make_tree.py FOLDER [FILES] [TOTAL_MIB]
"""
import os
import random
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    total = (int(sys.argv[3]) if len(sys.argv) > 3 else 1024) << 20
    rng = random.Random(20261213)
    block = os.urandom(32 << 20)
    # Most files small, as in a download folder or a stick: one in a hundred large, and the
    # large ones carry what the small ones leave of the total.
    large = max(1, files // 100)
    small = [rng.randint(0, 64 << 10) for _ in range(files - large)]
    rest = max(total - sum(small), large)
    sizes = small + [rest // large] * large
    rng.shuffle(sizes)
    for i, size in enumerate(sizes):
        folder = os.path.join(root, "d%02d" % (i % 40), "e%02d" % (i // 40 % 25))
        os.makedirs(folder, exist_ok=True)
        start = rng.randint(0, len(block) - 1)
        data = (block[start:] + block)[:size] if size > len(block) - start else block[start:start + size]
        if len(data) < size:
            data = (data * (size // max(1, len(data)) + 1))[:size]
        with open(os.path.join(folder, "f%05d.bin" % i), "wb") as out:
            out.write(data)
    print("%d files, %d MiB" % (len(sizes), sum(sizes) >> 20))


if __name__ == "__main__":
    main()
