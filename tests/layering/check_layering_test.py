#!/usr/bin/env python3
"""The layering check on small trees of its own: it passes a clean tree and names each
planted fault by file and line."""

import contextlib
import io
import pathlib
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layering  # noqa: E402

README = """# Fixture

| Folder | What is there |
|---|---|
| `src/common/` | the bottom |
| `src/platform/` | interfaces |
| `src/platform/win32/` | the Win32 implementation |
| `src/platform/fake/` | the fake |
| `src/scan/` | logic |
| `tools/` | not a library |
| `src/runs/` | logic above the scan |
| `src/ui/` | the windows |
"""

# Files every tree has: each includes only what it may.
CLEAN = {
    "src/common/views.h": "#pragma once\n#include <string>\n",
    "src/platform/files.h": '#include "common/views.h"\n',
    "src/platform/win32/files_win32.cpp": '#include <windows.h>\n#include "platform/files.h"\n',
    "src/platform/fake/fake_files.cpp": '#include "platform/files.h"\n',
    "src/scan/walker.cpp": '#include "platform/files.h"\n#include "scan/walker.h"\n',
    "src/scan/walker.h": "#pragma once\n",
    "src/runs/quick_scan.cpp": '#include "scan/walker.h"\n  # include "common/views.h"\n',
    "src/ui/window.cpp": '#include <Windows.h>\n#include "runs/quick_scan.h"\n'
                         '#include "platform/win32/wide.h"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "README.md").write_text(README)
        for name, text in {**CLEAN, **files}.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_layering.main(["check_layering.py", folder])
        return status, out.getvalue().splitlines()


class LayeringCheck(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        self.assertEqual(run({}), (0, []))

    def test_each_planted_fault_is_named_by_file_and_line(self):
        cases = [
            # (file, text, the start of the line it must print)
            ("src/scan/alerts.cpp", '#include "scan/walker.h"\n#include "runs/quick_scan.h"\n',
             'src/scan/alerts.cpp:2: src/scan/ includes "runs/quick_scan.h" of src/runs/'),
            ("src/scan/alerts.cpp", '#include "ui/window.h"\n',
             'src/scan/alerts.cpp:1: src/scan/ includes "ui/window.h" of src/ui/'),
            ("src/common/tasks.h", '#include "platform/files.h"\n',
             'src/common/tasks.h:1: src/common/ includes "platform/files.h"'),
            ("src/runs/fix.cpp", "\n\n#include <windows.h>\n",
             "src/runs/fix.cpp:3: src/runs/ includes <windows.h>"),
            ("src/platform/text.cpp", "#include <WinSvc.h>\n",
             "src/platform/text.cpp:1: src/platform/ includes <WinSvc.h>"),
            ("src/runs/fix.cpp", '#include "platform/win32/wide.h"\n',
             'src/runs/fix.cpp:1: src/runs/ includes "platform/win32/wide.h" of '
             "src/platform/win32/"),
            ("src/scan/walker_test.h", '#include "platform/fake/fake_files.h"\n',
             'src/scan/walker_test.h:1: src/scan/ includes "platform/fake/fake_files.h"'),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name, text=text):
                status, lines = run({name: text})
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(expected), lines[0])

    def test_a_readme_without_the_table_is_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            (pathlib.Path(folder) / "README.md").write_text("# Nothing here\n")
            with contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(check_layering.main(["check_layering.py", folder]), 2)


if __name__ == "__main__":
    unittest.main()
