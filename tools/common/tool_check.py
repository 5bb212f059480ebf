"""What the tools' tests share: counting checks, running a tool with extra
environment, reading a file whole."""
import os
import subprocess
import sys

passed = failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL %s %s" % (name, detail))


def run_tool(tool, *args, env=None):
    """The tool's run, its output captured, with `env` over our environment."""
    full = dict(os.environ)
    full.update(env or {})
    return subprocess.run([tool] + list(args), capture_output=True, env=full)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def key_runner(tool, root):
    """A run of the tool with the project's test key as VELMORA_KEY_FILE."""
    key = os.path.join(root, "tests", "data", "test.key")

    def run(*args, env=None):
        return run_tool(tool, *args, env={"VELMORA_KEY_FILE": key, **(env or {})})
    return run


def check_one_line_error(tool_name, name, result):
    """The run failed with exit code 1 and one line on stderr naming the tool."""
    err = result.stderr.decode()
    check(name + " fails", result.returncode == 1, err)
    check(name + " says one line", err.count("\n") == 1 and err.startswith(tool_name + ": "), err)


def finish():
    """Says how many checks passed and failed, and exits non-zero on a failure."""
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
