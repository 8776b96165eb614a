"""The README's template recipes that need no compiler: the JSON file,
written by the program under test (natively, or under Wine with the
stand-in git) and read back by Python's JSON reader."""

import json
import os
import unittest

import e2e
import harness

JSON_TEMPLATE = e2e.readme_block("json-template")
DESCRIBE_DIRTY = ["describe", "--tags", "--long", "--dirty", "--always"]


class JsonFile(harness.Tree):
    def sample(self, name, tag, commits_after_tag, modified):
        """A repository holding the template and a tracked file, tagged
        `tag`, with `commits_after_tag` commits after the tag; the tracked
        file edited when `modified`."""
        repo = self.make_repo(name, commits=1, tag=tag)
        with open(os.path.join(repo, b"version.json.in"), "w") as f:
            f.write(JSON_TEMPLATE)
        with open(os.path.join(repo, b"tracked.txt"), "w") as f:
            f.write("committed\n")
        self.git(repo, "add", "tracked.txt")
        for number in range(2, commits_after_tag + 2):
            self.commit(repo, number, record=False)
        if modified:
            with open(os.path.join(repo, b"tracked.txt"), "w") as f:
                f.write("edited\n")
        if harness.ON_WINDOWS:
            self.record_git_answers(repo, DESCRIBE_DIRTY)
        return repo

    def test_any_json_reader_takes_the_file_whatever_the_tag_holds(self):
        # (name, tag, commits after it, modified, major, minor, patch)
        cases = [("release", "v2.7.3", 4, False, 2, 7, 3),
                 ("quoted", 'v1.0"beta\u00e9', 1, True, 1, 0, 0),
                 ("script", 'v3"},{"x', 2, False, 3, 0, 0)]
        repos = {name: self.sample(name, tag, commits, modified)
                 for name, tag, commits, modified, *_ in cases}
        status, _, err = self.run_verstamp(["--dirty", "--template", "version.json.in",
                                            self.root])
        self.assertEqual(status, 0, err)
        for name, tag, commits, modified, major, minor, patch in cases:
            with self.subTest(name=name):
                repo = repos[name]
                version = self.git(repo, "describe", "--tags", "--long", "--dirty")
                with open(os.path.join(repo, b"version.json"), encoding="utf-8") as f:
                    data = json.load(f)
                self.assertEqual(data, {
                    "version": version, "tag": tag, "major": major, "minor": minor,
                    "patch": patch, "commits": commits,
                    "commit": self.git(repo, "rev-parse", "HEAD"),
                    "commit_time": int(self.git(repo, "log", "-1", "--format=%ct")),
                    "tagged": 1, "dirty": int(modified)})


if __name__ == "__main__":
    unittest.main()
