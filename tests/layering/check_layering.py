#!/usr/bin/env python3
"""Fails on an include that goes up the layering of the libraries under src/.

The README's layout table lists the libraries in layering order: each may include only
itself and those listed before it. Besides, the system's own headers (windows.h and the
rest of the Windows SDK) are included only in src/platform/win32/ and src/ui/, and the
libraries above the platform reach it through its interfaces, never through its Win32
implementation or the fake.

Usage: check_layering.py ROOT   (ROOT holds README.md and src/)
Prints FILE:LINE: what is wrong, one line each; exit 1 when there is any, 2 when the table
cannot be read.
"""

import pathlib
import re
import sys

TABLE_ROW = re.compile(r"^\|\s*`(src/[^`]+?)/?`")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc"}
# The Windows SDK headers the code uses, and those it might; compared without case.
WINDOWS_HEADERS = {
    "windows.h", "windowsx.h", "winbase.h", "winuser.h", "wingdi.h", "winreg.h", "winsvc.h",
    "winver.h", "winioctl.h", "winnt.h", "winerror.h", "winsock.h", "winsock2.h",
    "ws2tcpip.h", "wininet.h", "winhttp.h", "commctrl.h", "commdlg.h", "shellapi.h",
    "shlobj.h", "shlwapi.h", "shtypes.h", "objbase.h", "ole2.h", "sddl.h", "aclapi.h",
    "tlhelp32.h", "psapi.h", "accctrl.h", "wincrypt.h", "uxtheme.h",
}
# Where the system's headers may be included.
WINDOWS_FOLDERS = ("src/platform/win32", "src/ui")
# The platform's implementations, which only the program entry's library (and the tests and
# tools, outside src/) may name.
IMPLEMENTATIONS = ("src/platform/win32", "src/platform/fake")


def read_layers(readme):
    """The src/ folders of the layout table, in the table's order."""
    layers = []
    for line in readme.read_text(encoding="utf-8").splitlines():
        m = TABLE_ROW.match(line)
        if m and m.group(1) not in layers:
            layers.append(m.group(1))
    return layers


def layer_of(path, layers):
    """The deepest listed folder holding `path` (a path relative to the root), or None."""
    best = None
    for folder in layers:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check(root):
    root = pathlib.Path(root)
    layers = read_layers(root / "README.md")
    if not layers:
        print(f"{root / 'README.md'}: no table of the src/ libraries found")
        return None
    rank = {folder: i for i, folder in enumerate(layers)}
    faults = []
    for file in sorted((root / "src").rglob("*")):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        relative = file.relative_to(root).as_posix()
        own = layer_of(relative, layers)
        if own is None:
            continue
        text = file.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            where = f"{relative}:{number}"
            bracket, name = m.groups()
            if bracket == "<":
                if name.lower() in WINDOWS_HEADERS and not own.startswith(WINDOWS_FOLDERS):
                    faults.append(f"{where}: {own}/ includes <{name}>; only "
                                  f"{' and '.join(f + '/' for f in WINDOWS_FOLDERS)} may")
                continue
            target = layer_of("src/" + name, layers)
            if target is None or target == own:
                continue
            if rank[target] > rank[own]:
                faults.append(f'{where}: {own}/ includes "{name}" of {target}/, '
                              f"which the README lists above it")
            elif target.startswith(IMPLEMENTATIONS) and own != "src/ui" \
                    and not own.startswith("src/platform"):
                faults.append(f'{where}: {own}/ includes "{name}" of {target}/; the logic '
                              f"reaches the platform through its interfaces")
    return faults


def main(argv):
    if len(argv) != 2:
        print("usage: check_layering.py ROOT", file=sys.stderr)
        return 2
    faults = check(argv[1])
    if faults is None:
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
