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


def keyed_runner(tool):
    """A runner of `tool` that reads the tests' key, with `env` over it."""
    key = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "test.key")

    def run(*args, env=None):
        return run_tool(tool, *args, env={"VELMORA_KEY_FILE": key, **(env or {})})

    return run


def write_twice_and_print(run, description, out, name):
    """Writes `description` into `out` twice, checking that both writes give
    the same bytes; answers what `print` shows of it and the bytes."""
    first = run("write", description, out)
    check(name + " writes", first.returncode == 0, first.stderr.decode())
    written = read(out)
    run("write", description, out)
    check("a second write gives the same bytes", read(out) == written)
    shown = run("print", out)
    check(name + " prints", shown.returncode == 0, shown.stderr.decode())
    return shown.stdout.decode(), written


def one_line_error(tool_name, name, result):
    """Checks that the run failed with exit status 1 and one line on stderr
    that starts with the tool's name."""
    err = result.stderr.decode()
    check(name + " fails", result.returncode == 1, err)
    check(name + " says one line", err.count("\n") == 1 and err.startswith(tool_name + ": "), err)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def finish():
    """Says how many checks passed and failed, and exits non-zero on a failure."""
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
