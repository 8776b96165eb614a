"""The man page: it renders without a warning, and it documents exactly the
options that the program's --help shows, read from the built program, so
that an option added to one cannot be missing from the other."""

import re
import shutil
import subprocess
import unittest

import e2e

# An option as --help and the man page spell them: -h, --include-root, or
# the bare "--" that ends the options.
OPTION = re.compile(r"(?<![\w-])(?:-[A-Za-z0-9]|--[A-Za-z0-9][\w-]*|--(?=\s|,|$))")


def option_names(heading):
    """The options named in one entry's heading ("-j N, --jobs N" gives -j
    and --jobs)."""
    return set(OPTION.findall(heading))


def help_options(text):
    """The options of --help: its lines that begin, after the indent, with a
    dash; the heading is what comes before the description's wide gap."""
    options = set()
    for line in text.splitlines():
        if re.match(r"\s+-", line):
            options |= option_names(re.split(r"\s{2,}", line.strip())[0])
    return options


def render(*options):
    return subprocess.run(["groff", "-man", *options, e2e.MAN_PAGE], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)


def man_page_options():
    """The options that the rendered OPTIONS section has an entry for: its
    entries' tags stand at the section's indent, their text further in (or,
    for a tag shorter than that, on the same line after a gap)."""
    text = render("-Tascii", "-P-cbou").stdout.decode()
    section = re.search(r"^OPTIONS\n(.*?)^\S", text, re.S | re.M)[1]
    options = set()
    for line in section.splitlines():
        match = re.match(r" {7}(-\S.*)", line)
        if match:
            options |= option_names(re.split(r"\s{2,}", match[1])[0])
    return options


class ManPage(unittest.TestCase):
    def test_groff_renders_it_without_a_warning(self):
        result = render("-ww", "-Tutf8", "-z")
        self.assertEqual((result.returncode, result.stderr.decode()), (0, ""))

    @unittest.skipUnless(shutil.which("mandoc"), "mandoc is not installed")
    def test_mandoc_finds_nothing_to_complain_about(self):
        result = subprocess.run(["mandoc", "-T", "lint", "-W", "style", e2e.MAN_PAGE],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual((result.returncode, result.stdout.decode()), (0, ""))

    def test_it_documents_every_option_of_help_and_no_other(self):
        shown = help_options(e2e.run([e2e.VERSTAMP, "--help"]))
        # What the parser must find in today's --help, or it reads nothing.
        self.assertTrue({"-h", "--help", "--"} <= shown, shown)
        self.assertEqual(man_page_options(), shown)

    def test_its_title_names_the_program_s_version(self):
        with open(e2e.MAN_PAGE) as f:
            title = f.readline()
        shown = e2e.run([e2e.VERSTAMP, "--version"]).strip()
        self.assertRegex(title, r'^\.TH VERSTAMP 1 \d{4}-\d{2}-\d{2} "' + re.escape(shown) + '" ')


class OptionReading(unittest.TestCase):
    """The readers above, on headings of every form that --help uses, and on
    ones it will: an option that takes an argument."""

    def test_headings(self):
        cases = {
            "  -h, --help             show this help and exit": {"-h", "--help"},
            "      --include-root     stamp ROOT too": {"--include-root"},
            "      --rebuild-on-change": {"--rebuild-on-change"},
            "  --                     end of options": {"--"},
            "  -j N, --jobs N         run N git queries at once": {"-j", "--jobs"},
            "      --git-timeout SECONDS  give up on git": {"--git-timeout"},
            "usage: verstamp [OPTION]... ROOT": set(),
            "back-dated to the creation time of the tree's directory.": set(),
        }
        for line, expected in cases.items():
            with self.subTest(line=line):
                self.assertEqual(help_options(line), expected)


if __name__ == "__main__":
    unittest.main()
