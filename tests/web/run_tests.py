"""The page's tests: every tests/web/test_*.py, against one served folder and one Chromium.

    python3 tests/web/run_tests.py BUILD_WEB_DIR NATIVE_TARVEL [unittest arguments]

The native program is run for the reference outputs; the page is served from BUILD_WEB_DIR on
127.0.0.1. Everything started here is stopped at the end."""

import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import page_fixture  # noqa: E402

if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    page_fixture.start(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    try:
        rest = sys.argv[3:]
        if rest:
            suite = unittest.defaultTestLoader.loadTestsFromNames(rest)
        else:
            suite = unittest.defaultTestLoader.discover(here, pattern="test_*.py", top_level_dir=here)
        ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    finally:
        page_fixture.stop()
    sys.exit(0 if ok else 1)
