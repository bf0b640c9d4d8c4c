#!/usr/bin/env python3
"""The include-graph check against small trees that break it, and one that does not."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_include_graph as graph  # noqa: E402

# Put together here, so that this file holds no include the real check follows.
INCLUDE = "#" + "include"


def includes(*headers):
    return "".join(f'{INCLUDE} "{h}"\n' for h in headers)


class IncludeGraph(unittest.TestCase):
    def tree(self, files):
        base = os.environ.get("KIV_TEST_TMP")
        if base:
            os.makedirs(base, exist_ok=True)
        folder = tempfile.TemporaryDirectory(dir=base)
        self.addCleanup(folder.cleanup)
        for path, text in files.items():
            full = os.path.join(folder.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return folder.name

    def problems(self, files):
        return graph.check(self.tree(files))[0]

    def test_a_sound_tree_passes(self):
        root = self.tree({
            "core/src/base/utf.h": "",
            "core/src/base/utf.cc": includes("core/src/base/utf.h"),
            "core/src/session/session.h": includes("core/src/base/utf.h", "<vector>"),
            # A header and its source are one unit, not a circle.
            "core/src/session/session.cc": includes("core/src/session/session.h"),
            # Test support may be included from any layer's tests.
            "core/src/testing/scratch.h": includes("core/src/session/session.h"),
            "core/src/base/utf_test.cc": includes("core/src/base/utf.h", "core/src/testing/scratch.h"),
            "ui/src/canvas.h": "",
            "ui/src/cairo/renderer.cc": includes("ui/src/canvas.h"),
            "ui/tools/draw.cc": includes("ui/src/cairo/renderer.h", "ui/src/canvas.h"),
            "ui/src/cairo/renderer.h": "",
            "osk/src/x11/port.cc": includes("ui/src/cairo/renderer.h", "osk/src/cairo/picture.h"),
            "osk/src/cairo/picture.h": "",
            # Files outside the tree's sources are not looked at.
            "build/release/core/src/base/gen.cc": includes("tools/kiv.h"),
            "app/ui/node_modules/x/index.js": "import './index.js';\n",
            "tools/kiv.h": "",
            "app/ui/src/a.js": "import { b } from './b.js';\n// import { a } from './a.js';\n",
            "app/ui/src/b.js": "/* import { a } from './a.js'; */\nexport const b = 1;\n",
        })
        out = io.StringIO()
        with redirect_stdout(out):
            self.assertEqual(graph.main(["check", root]), 0)
        self.assertNotIn("include graph", out.getvalue())

    def test_upward_includes_are_named(self):
        problems = self.problems({
            "core/src/base/utf.cc": includes("core/src/session/session.h"),
            "core/src/session/session.h": "",
            # A folder may not include its own platform folder.
            "ui/src/canvas.cc": includes("ui/src/cairo/renderer.h"),
            "ui/src/cairo/renderer.h": "",
            "candidate/src/window.cc": includes("osk/src/board.h"),
            "osk/src/board.h": "",
            "core/src/suggest/quality.cc": includes("tools/langbuild/report.h"),
            "tools/langbuild/report.h": "",
        })
        self.assertEqual(sorted(problems), [
            "upward: candidate/src/window.cc includes osk/src/board.h "
            "(osk/src is above candidate/src)",
            "upward: core/src/base/utf.cc includes core/src/session/session.h "
            "(core/src/session is above core/src/base)",
            "upward: core/src/suggest/quality.cc includes tools/langbuild/report.h "
            "(tools/langbuild is above core/src/suggest)",
            "upward: ui/src/canvas.cc includes ui/src/cairo/renderer.h "
            "(ui/src/cairo is above ui/src)",
        ])

    def test_file_circles_are_named_by_one_round(self):
        problems = self.problems({
            # style.h -> strip.h, strip.cc -> style.h: the units meet.
            "candidate/src/style.h": "",
            "candidate/src/style.cc": includes("candidate/src/style.h", "candidate/src/strip.h"),
            "candidate/src/strip.h": includes("candidate/src/style.h"),
            # Three units in one round.
            "osk/src/a.h": includes("osk/src/b.h"),
            "osk/src/b.h": "",
            "osk/src/b.cc": includes("osk/src/c.h"),
            "osk/src/c.h": includes("osk/src/a.h"),
        })
        self.assertEqual(sorted(problems), [
            "circle: candidate/src/strip -> candidate/src/style -> candidate/src/strip",
            "circle: osk/src/a -> osk/src/b -> osk/src/c -> osk/src/a",
        ])

    def test_page_circles_follow_every_import_form(self):
        problems = self.problems({
            "app/ui/src/shell/main.js": "import {\n  routes,\n} from './nav.js';\n",
            "app/ui/src/shell/nav.js": "export { start } from '../pages/start.js';\n",
            "app/ui/src/pages/start.js": "const main = () => import('../shell/main.js');\n",
            "app/ui/src/shell/state.js": "import '../pages/start.js';\nimport x from 'bare-module';\n",
        })
        self.assertEqual(problems, [
            "page circle: app/ui/src/pages/start.js -> app/ui/src/shell/main.js -> "
            "app/ui/src/shell/nav.js -> app/ui/src/pages/start.js",
        ])

    def test_the_allow_list_holds_a_circle_only_within_its_entry(self):
        entries = [{"tsf/src/key_test", "tsf/src/text_service"},
                   {"tsf/src/dictation_service", "tsf/src/refresh"}]
        saved = graph.ALLOWED_CIRCLES
        graph.ALLOWED_CIRCLES = entries
        self.addCleanup(setattr, graph, "ALLOWED_CIRCLES", saved)
        allowed = {
            "tsf/src/key_test.h": includes("tsf/src/text_service.h"),
            "tsf/src/text_service.cc": includes("tsf/src/key_test.h"),
            "tsf/src/text_service.h": "",
        }
        problems, stale = graph.check(self.tree(allowed))
        self.assertEqual(problems, [])
        self.assertNotIn("tsf/src/key_test", stale)
        self.assertIn("tsf/src/dictation_service", stale)
        # A third unit joining the circle is not covered by the entry.
        grown = dict(allowed)
        grown["tsf/src/text_service.h"] = includes("tsf/src/module.h")
        grown["tsf/src/module.h"] = includes("tsf/src/key_test.h")
        self.assertEqual(self.problems(grown), [
            "circle: tsf/src/key_test -> tsf/src/text_service -> tsf/src/key_test"
            " (the circle also holds tsf/src/module)",
        ])

    def test_a_broken_tree_fails_with_its_problems(self):
        root = self.tree({
            "core/src/base/utf.cc": includes("core/src/capi/kiv.h"),
            "core/src/capi/kiv.h": "",
        })
        out = io.StringIO()
        with redirect_stdout(out):
            self.assertEqual(graph.main(["check", root]), 1)
        self.assertIn("upward: core/src/base/utf.cc includes core/src/capi/kiv.h", out.getvalue())


if __name__ == "__main__":
    unittest.main()
