#!/usr/bin/env python3
"""The layer check against the build's own layer table, on small source trees
written for each case.

Usage: check_layer_includes_test.py <layer table>
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layer_includes.py")
TABLE = None  # set from the command line


def run_check(files: dict[str, str]) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return subprocess.run([sys.executable, str(CHECK), str(TABLE), str(root)],
                              capture_output=True, text=True)


class LayerCheckTest(unittest.TestCase):
    def test_includes_across_the_audio_layers(self):
        cases = [
            # (file, included header, refused)
            ("Common/Korva/Audio/DSP/CFilter.cpp", "Korva/Audio/Plugin/CAudioPluginInternals.h", True),
            ("Common/Korva/Audio/DSP/Algorithm/Window.h", "Korva/Audio/Plugin/ProcessingSettings.h", True),
            ("Common/Korva/Audio/MIDI/CClock.cpp", "Korva/Audio/DSP/FilterProcessRecord.h", True),
            ("Common/Korva/Audio/MIDI/CClock.cpp", "Korva/Audio/Plugin/CMIDIController.h", True),
            ("Common/Korva/Audio/DSP/CFilter.cpp", "Korva/Audio/MIDI/CMIDIEvent.h", False),
            ("Common/Korva/Audio/Plugin/CCore.cpp", "Korva/Audio/DSP/IFilter.h", False),
            # The built-in effects stand above the framework.
            ("Common/Korva/Audio/DSP/Filters/CGain.cpp", "Korva/Audio/Plugin/CAudioPluginInternals.h", False),
            ("Common/Korva/Audio/DSP/Filters/CGain.cpp", "Korva/Audio/IO/CAudioData.h", False),
            ("Common/Korva/Audio/Plugin/CCore.cpp", "Korva/Audio/DSP/Filters/CGain.h", True),
            ("Common/Korva/System/CThread.cpp", "Korva/Audio/DSP/IFilter.h", True),
        ]
        for source, header, refused in cases:
            with self.subTest(source=source, header=header):
                result = run_check({source: f'#include "{header}"\n'})
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)
                if refused:
                    self.assertIn(f"{source}:1: includes higher layer header {header}", result.stdout)

    def test_every_file_of_a_tree_is_read(self):
        result = run_check({
            "Common/Korva/Audio/DSP/CGood.cpp": '#include "Korva/Audio/MIDI/IMIDITarget.h"\n',
            "Common/Korva/Audio/DSP/CBad.h": '// a filter\n#include <vector>\n  #  include "Korva/Audio/Plugin/IPreset.h"\n',
        })
        self.assertEqual(result.returncode, 1)
        self.assertIn("CBad.h:3:", result.stdout)
        self.assertNotIn("CGood.cpp", result.stdout)

    def test_a_table_without_layers_is_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            empty = pathlib.Path(folder) / "layers.txt"
            empty.write_text("# nothing\n")
            result = subprocess.run([sys.executable, str(CHECK), str(empty), folder], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    TABLE = pathlib.Path(sys.argv.pop(1))
    unittest.main()
